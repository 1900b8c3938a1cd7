/*
 * Holds the widgets of one map card and a copy of the map it stands for. The selection itself
 * lives in the dialog; the card merely displays it and passes clicks on.
 */
#pragma once
// A map of the battle dialog's sliding strip.
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/ui/Graphic.h"
#include "game/battle/MatchDataController.h"

namespace game {

class ListMapItem : public engine::Component {
    VEX_COMPONENT(ListMapItem, engine::Component)

public:
    static constexpr const char* kTemplate = "ListMapItem";

    static void RegisterOps(engine::OpRegistrar<ListMapItem>& ops) { ops.Add("OnClick", &ListMapItem::OnClick); }

    engine::Ref<engine::Text> mapName;
    engine::Ref<engine::Image> image;
    engine::Ref<engine::Image> tickIcon;
    // Applied to all three axes of the whole card, so the name and tick grow with the picture.
    float selectedScale = 1.15f;
    MatchDataController::MapBaseData mapData;

    void Set(const MatchDataController::MapBaseData& data);
    void SetSelected(bool isSelected);
    void OnClick();
};

}  // namespace game
