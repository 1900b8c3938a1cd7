#pragma once
// Small pieces the character and gemstone screens share: the shown form of a number, terms,
// switching parts by reference and emptying a list before it is filled again.
#include <string>

#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/ui/Ui.h"

namespace game::menu::screens {

// A float as the player reads it: the shortest text that reads back as the same value, without
// a trailing ".0" (206.1 -> "206.1", 2 -> "2").
std::string NumberText(float value);
std::string Term(const std::string& key);
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to);

void SetActive(const engine::Ref<engine::GameObject>& go, bool active);
template <class T>
void SetActive(const engine::Ref<T>& c, bool active) {
    if (auto* p = c.Get()) p->GetGameObject().SetActive(active);
}
void SetText(const engine::Ref<engine::Text>& text, const std::string& value);
// Every child is switched off at once (so layouts and searches no longer see it) and destroyed
// at the end of the frame.
void ClearChildren(engine::GameObject* parent);
// A copy of the template `name` under `parent` at `scale` (-1: the template's own); none, and an
// error line, when the template is missing.
engine::GameObject* AddChild(engine::GameObject* parent, const std::string& name, float scale = -1);

}  // namespace game::menu::screens
