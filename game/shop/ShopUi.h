#pragma once
// Small building blocks the shop's templates and rows share: named UI children, labels,
// pictures and buttons bound to a named operation, and text and term lookups.
#include <string>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/ui/Ui.h"

namespace game::shop {

engine::GameObject* UiObject(engine::GameObject& parent, const std::string& name, engine::Vec2 size = {100, 40},
                             engine::Vec2 position = {0, 0});
engine::Text* AddText(engine::GameObject& parent, const std::string& name, int fontSize, engine::Vec2 size,
                      engine::Vec2 position = {0, 0});
engine::Image* AddImage(engine::GameObject& parent, const std::string& name, engine::Vec2 size,
                        engine::Vec2 position = {0, 0});
// A button with an image and a label child "Text" showing the term `label` (the close glyph "X"
// as it is); a click calls `operation` on `target` (none when empty).
engine::GameObject* AddButton(engine::GameObject& parent, engine::GameObject& target, const std::string& name,
                              const std::string& label, const std::string& operation, engine::Vec2 size = {200, 70},
                              engine::Vec2 position = {0, 0});
// A text showing `term` in the player's language, again whenever the language changes.
engine::Text* AddTermText(engine::GameObject& parent, const std::string& name, int fontSize, engine::Vec2 size,
                          engine::Vec2 position, const std::string& term);
// The parts of every dialog: a backdrop "BlackPanel" and the content "Main", both hidden until shown.
engine::GameObject* AddDialogFrame(engine::GameObject& root, engine::Vec2 mainSize);

// The Text on `go` or under it.
engine::Text* TextOf(engine::GameObject* go);
void SetText(engine::GameObject* go, const std::string& text);
// The term in the player's language.
std::string Term(const std::string& key);
// Every occurrence of `from` in `text` replaced by `to`.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to);

}  // namespace game::shop
