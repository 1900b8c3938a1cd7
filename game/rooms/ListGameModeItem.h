/*
 * Ties the widgets of one mode row to the mode they stand for. The row decides nothing itself: a
 * click reports the mode's ID and SetSelected only shows the result.
 */
#pragma once
// A row of the battle dialog's mode list.
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/ui/Graphic.h"
#include "game/battle/MatchDataController.h"

namespace game {

class ListGameModeItem : public engine::Component {
    VEX_COMPONENT(ListGameModeItem, engine::Component)

public:
    static constexpr const char* kTemplate = "ListGameModeItem";

    // The row's button calls this by its name, so the string must stay the same in both places.
    static void RegisterOps(engine::OpRegistrar<ListGameModeItem>& ops) { ops.Add("OnClick", &ListGameModeItem::OnClick); }

    engine::Ref<engine::GameObject> activeIcon;
    engine::Ref<engine::Text> gameModeName;
    MatchDataController::GameModeBaseData gameModeData;

    void Set(const MatchDataController::GameModeBaseData& data);
    void SetSelected(bool isSelected);
    void OnClick();
};

}  // namespace game
