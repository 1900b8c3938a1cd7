/*
 * A reward row for one check-in day, extending the plain row with a day number and claimed state.
 */
#pragma once
#include <string>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "game/rewards/RewardDataController.h"
#include "game/rewards/RewardItem.h"

namespace game::rewards {

class RewardItemInDailyLogin : public RewardItem {
    VEX_COMPONENT(RewardItemInDailyLogin, RewardItem)
public:
    static void RegisterOps(engine::OpRegistrar<RewardItemInDailyLogin>&) {}

    engine::Ref<engine::GameObject> bgClaimed;
    engine::Ref<engine::GameObject> bgIsCanClaim;
    engine::Ref<engine::GameObject> txtDay;
    engine::Ref<engine::GameObject> tickIcon;

    // An overload, not an override: the three-argument Set leaves day and tick untouched. The
    // using line keeps that inherited form visible.
    void Set(const RewardDataController::RewardData& rewardData, int day, bool isClaimed, bool isCanClaim);
    using RewardItem::Set;
};

}  // namespace game::rewards
