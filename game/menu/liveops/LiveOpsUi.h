#pragma once
// Building blocks the quest, achievement, chest and gift center screens share: bars, scrolling
// columns of rows, the quest icon rule and guarded fills.
#include <string>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/ui/Ui.h"

namespace game::menu {

// A dark back with its filled child "Fill"; returns the fill.
engine::Image* AddFillBar(engine::GameObject& parent, const std::string& name, engine::Vec2 size, engine::Vec2 at,
                          engine::Color fill);
// A column of rows that scrolls: the viewport `name` (masked) and its "Content" with a
// vertical layout; returns the content, the rows' parent.
engine::GameObject* AddScrollColumn(engine::GameObject& parent, const std::string& name, engine::Vec2 size,
                                    engine::Vec2 at, float spacing);
// Sizes a column's content to `rows` rows of `rowHeight`, so the list scrolls over all of them.
void FitColumn(engine::GameObject* content, int rows, float rowHeight, float spacing);
// "Quest" + the identifier without its first word + "_Icon" ("DailyQuest_UsingItem_Bomb" gives
// "Quest_UsingItem_Bomb_Icon"); quests and achievements of one kind share it.
std::string QuestIconSprite(const std::string& id);
// value / maximum within 0..1; a maximum of 0 or less counts as full.
float Fraction(int value, int maximum);
void SetActive(const engine::Ref<engine::GameObject>& go, bool active);
void SetLabel(const engine::Ref<engine::Text>& text, const std::string& value);
void SetInteractable(const engine::Ref<engine::GameObject>& button, bool interactable);

}  // namespace game::menu
