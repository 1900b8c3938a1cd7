#pragma once
// One row of the daily quests: icon, name, progress, points and rewards, and the one button of
// its state: Go while in progress, Claim once complete, Complete once claimed.
#include <string>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/ui/Ui.h"
#include "game/liveops/DailyQuestDataController.h"

namespace game::menu {

class DailyQuestItem : public engine::Component {
    VEX_COMPONENT(DailyQuestItem, engine::Component)
public:
    static void RegisterOps(engine::OpRegistrar<DailyQuestItem>& ops);

    static constexpr const char* kTemplate = "DailyQuestItem";
    static constexpr float kHeight = 110;

    struct AssignObjects {
        engine::Ref<engine::Text> point;
        engine::Ref<engine::Image> icon;
        engine::Ref<engine::Text> name, description;
        engine::Ref<engine::Image> progressBar;
        engine::Ref<engine::Text> progressValue;
        engine::Ref<engine::GameObject> listRewardRoot;
        engine::Ref<engine::GameObject> goButton, claimButton, completeButton;
        std::string rewardItem = "RewardItem";
    };

    AssignObjects assignObjects;
    std::string dailyQuestID;
    liveops::DailyQuestDataController::DailyQuestData dailyQuestData;

    // Fills the row; an empty identifier refreshes it for the one it shows.
    void Set(const std::string& id = "");
    void ClaimQuestReward();
    void GoButton();

    static void RegisterTemplate(engine::Resources& resources);
};

}  // namespace game::menu
