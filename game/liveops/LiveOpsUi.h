#pragma once
// Building blocks of the live-ops screens' templates: named UI children, labels (plain, or a
// term in the player's language), pictures and buttons bound to a named operation.
#include <string>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/ui/Ui.h"

namespace game::liveops::ui {

engine::GameObject* Object(engine::GameObject& parent, const std::string& name, engine::Vec2 size,
                           engine::Vec2 position = {0, 0});
engine::Text* Label(engine::GameObject& parent, const std::string& name, int fontSize, engine::Vec2 size,
                    engine::Vec2 position = {0, 0});
// A label showing `term` in the player's language, again after every language switch.
engine::Text* TermLabel(engine::GameObject& parent, const std::string& name, int fontSize, engine::Vec2 size,
                        engine::Vec2 position, const std::string& term);
engine::Image* Picture(engine::GameObject& parent, const std::string& name, engine::Vec2 size,
                       engine::Vec2 position = {0, 0}, engine::Color color = {1, 1, 1, 1});
// A button (the game's ButtonController) with a picture and a label child "Text" showing `term`
// ("" for none, "X" as it is); a click calls `operation` on `target`.
engine::GameObject* Button(engine::GameObject& parent, engine::GameObject& target, const std::string& name,
                           const std::string& term, const std::string& operation, engine::Vec2 size,
                           engine::Vec2 position, engine::Color color = {0.2f, 0.55f, 0.9f, 1});
// A dialog's backdrop "BlackPanel" and its content "Main", both hidden until shown.
engine::GameObject* DialogFrame(engine::GameObject& root, engine::Vec2 mainSize);

void SetActive(const engine::Ref<engine::GameObject>& go, bool on);
void SetText(engine::Text* text, const std::string& value);

}  // namespace game::liveops::ui
