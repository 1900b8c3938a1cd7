#pragma once
// One row of the achievements: icon, name, the current step's progress and rewards, and the
// claim button, enabled once the step is complete.
#include <string>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/ui/Ui.h"
#include "game/liveops/AchievementDataController.h"

namespace game::menu {

class AchievementItemItem : public engine::Component {
    VEX_COMPONENT(AchievementItemItem, engine::Component)
public:
    static void RegisterOps(engine::OpRegistrar<AchievementItemItem>& ops);

    static constexpr const char* kTemplate = "AchievementItemItem";
    static constexpr float kHeight = 110;

    struct AssignObjects {
        engine::Ref<engine::Image> bg, icon;
        engine::Ref<engine::Text> name, description;
        engine::Ref<engine::Image> progressBar;
        engine::Ref<engine::Text> progressValue;
        engine::Ref<engine::GameObject> listRewardRoot;
        engine::Ref<engine::GameObject> button;
        engine::Ref<engine::GameObject> completeAlert;
        std::string rewardItem = "RewardItem";
    };

    AssignObjects assignObjects;
    std::string achievementItemID;
    liveops::AchievementDataController::AchievementItemData data;

    // Fills the row; an empty identifier refreshes it for the one it shows.
    void Set(const std::string& id = "");
    void ClaimQuestReward();

    static void RegisterTemplate(engine::Resources& resources);
};

}  // namespace game::menu
