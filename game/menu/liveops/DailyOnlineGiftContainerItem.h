/*
 * Declares the row for one online-time gift: the widget references, the gift shown and the state
 * derived from it. A row is created from its template and then given a gift through Set; its claim
 * button reaches ClaimGift through the operation name registered in RegisterOps.
 */
#pragma once
// One online-time gift of the gift center: the minutes it needs, its rewards, and whether it
// is not reached yet, claimable or claimed today.
#include <string>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/ui/Ui.h"
#include "game/liveops/GiftCenterDataController.h"

namespace game::menu {

class DailyOnlineGiftContainerItem : public engine::Component {
    VEX_COMPONENT(DailyOnlineGiftContainerItem, engine::Component)
public:
    static void RegisterOps(engine::OpRegistrar<DailyOnlineGiftContainerItem>& ops);

    static constexpr const char* kTemplate = "DailyOnlineGiftContainerItem";

    struct AssignObjects {
        engine::Ref<engine::Image> bg;
        engine::Ref<engine::Text> onlineTimeRequire;
        std::string rewardItem = "RewardItem";
        engine::Ref<engine::GameObject> rewardRoot;
        engine::Ref<engine::GameObject> claimButton, claimedButton, notReachButton;
    };

    AssignObjects assignObjects;
    engine::Color enableColor{0.25f, 0.45f, 0.3f, 1};
    // Held by value, so the row can redraw and claim without going back to the list the gift came
    // from.
    liveops::GiftCenterDataController::DailyOnlineBaseData::Gift giftData;
    bool isCalimed = false;
    // Recomputed by each Set: true only when the minutes are reached and the gift is unclaimed.
    // ClaimGift does not rely on it and asks the controller again.
    bool isCanClaim = false;

    void Awake() override;
    void Set(const liveops::GiftCenterDataController::DailyOnlineBaseData::Gift& gift, bool isClaimed);
    void ClaimGift();

    static void RegisterTemplate(engine::Resources& resources);
};

}  // namespace game::menu
