#pragma once
// Small builders for screens made in code: a placed child and a plain label.
#include <string>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/ui/Graphic.h"

namespace engine {
class GameObject;
}

namespace game::ui {

// A child of `parent` anchored at one point of it, with its pivot, size and position from there.
engine::GameObject* Box(engine::GameObject& parent, const char* name, engine::Vec2 anchor, engine::Vec2 pivot,
                        engine::Vec2 size, engine::Vec2 at);

// A label on `go` that lets clicks through and reads its text literally: player and room names
// never act as markup.
engine::Text* Label(engine::GameObject& go, int size, engine::TextAnchor align = engine::TextAnchor::MiddleCenter);

// Shows `text` on the "Text" child of `alert` for `seconds` of real time. A new message drops the
// pending hide of the earlier one, so it keeps its full time; `hide` (a field of `owner`, whose
// delay it is) holds that pending hide.
void ShowTimedAlert(engine::Component& owner, engine::GameObject* alert, const std::string& text, float seconds,
                    engine::TaskId& hide);

}  // namespace game::ui
