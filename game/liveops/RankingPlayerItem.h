#pragma once
// One row of the ranking dialog: position, flag, name, achievement rank, level and the board's
// value of one player.
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/ui/Ui.h"
#include "game/liveops/RankingDataController.h"

namespace game::liveops {

class RankingPlayerItem : public engine::Component {
    VEX_COMPONENT(RankingPlayerItem, engine::Component)
public:
    static void RegisterOps(engine::OpRegistrar<RankingPlayerItem>&) {}
    static constexpr const char* kTemplate = "RankingPlayerItem";

    struct AssignObjects {
        engine::Ref<engine::Text> rankIndex;
        engine::Ref<engine::Text> playerName;
        engine::Ref<engine::Text> value;
        engine::Ref<engine::Text> level;
        engine::Ref<engine::Image> achievementRank;
        engine::Ref<engine::Image> country;
    };

    // Fills the row for a board: the board's value, and "#" and the position while it is 1 or
    // more, "N/A" otherwise.
    void Set(const RankingDataController::PublisherData& data, RankingDataController::RankingType rankingType);

    AssignObjects assignObjects;
    RankingDataController::PublisherData data;

    static void RegisterTemplate(engine::Resources& resources);
};

}  // namespace game::liveops
