#pragma once
// The gift center's login panel: one row per day of the check-in streak, ticked once claimed,
// today's row marked, and the check-in button.
#include <optional>
#include <string>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "game/rewards/RewardDataController.h"

namespace game::menu {

class DailyLoginGiftPanel : public engine::Component {
    VEX_COMPONENT(DailyLoginGiftPanel, engine::Component)
public:
    static void RegisterOps(engine::OpRegistrar<DailyLoginGiftPanel>& ops) {
        ops.Add("Set", &DailyLoginGiftPanel::Set);
        ops.Add("CheckIn", &DailyLoginGiftPanel::CheckIn);
    }

    static constexpr const char* kRowTemplate = "RewardItemInDailyLogin";

    struct AssignObjects {
        engine::Ref<engine::GameObject> listRewardRoot;
        std::string rewardItem = kRowTemplate;
        engine::Ref<engine::GameObject> checkInButton, checkedInButton;
    };
    AssignObjects assignObjects;
    bool isCanClaimToday = false;
    std::optional<rewards::RewardDataController::RewardData> rewardToday;

    void OnEnable() override;
    void Set();
    void CheckDailyLogin();
    void CheckCanCheckInToday();
    int GetTimesClaimedDailyLoginReward() const;
    void CheckIn();

    static void Build(engine::GameObject& panel);
    // The row of one day: the reward, its day number and a tick once claimed.
    static void RegisterRowTemplate(engine::Resources& resources);

private:
    bool filled = false;
};

}  // namespace game::menu
