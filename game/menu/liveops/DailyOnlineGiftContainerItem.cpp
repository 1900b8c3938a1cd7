/*
 * Runs one row of the online-time gifts: it keeps a copy of its gift, turns today's online minutes
 * and the claim record into one of three button states, and rebuilds the reward icons. Set does
 * all the drawing, and the online-time listener and ClaimGift both come back to it. A claim is
 * marked in the data controller first and paid only if that mark is accepted, with both steps
 * inside one grouped backend write. The template builder creates the widgets and stores the
 * references that Set later fills.
 */
#include "game/menu/liveops/DailyOnlineGiftContainerItem.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "game/backend/PlayFabManager.h"
#include "game/foundation/Extension.h"
#include "game/menu/liveops/LiveOpsUi.h"
#include "game/rewards/RewardItem.h"
#include "game/shop/ShopUi.h"

namespace game::menu {

using liveops::GiftCenterDataController;

void DailyOnlineGiftContainerItem::RegisterOps(engine::OpRegistrar<DailyOnlineGiftContainerItem>& ops) {
    ops.Add("ClaimGift", &DailyOnlineGiftContainerItem::ClaimGift);
}

void DailyOnlineGiftContainerItem::Awake() {
    // The online-time counter's periodic save: minutes passed, or a new day emptied the claims.
    GiftCenterDataController::ListenOnlineTime(*this, [this] {
        // The row passes its own giftData, so inside Set the parameter and the field are the same
        // object; only the claim flag and the minutes can be new.
        Set(giftData, GiftCenterDataController::Instance()->IsDailyOnlineGiftClaimed(giftData.GiftID));
    });
}

// The three buttons lie on the same spot, so all are hidden first and exactly one is visible at
// the end. For a gift of 10 minutes, 9 minutes online shows the not-reached button, 10 shows the
// claim button, and a claimed gift shows the claimed button whatever the minutes are.
void DailyOnlineGiftContainerItem::Set(const GiftCenterDataController::DailyOnlineBaseData::Gift& gift,
                                       bool isClaimed) {
    giftData = gift;
    isCalimed = isClaimed;
    SetLabel(assignObjects.onlineTimeRequire, std::to_string(gift.Time) + "m");
    SetActive(assignObjects.claimButton, false);
    SetActive(assignObjects.claimedButton, false);
    SetActive(assignObjects.notReachButton, false);
    // The comparison is strict, so the gift opens at exactly its minute and not one later.
    if (GiftCenterDataController::OnlineMinutesToday() < gift.Time) {
        SetActive(assignObjects.notReachButton, true);
        isCanClaim = false;
    } else {
        if (auto* bg = assignObjects.bg.Get()) bg->SetColor(enableColor);
        SetActive(assignObjects.claimButton, true);
        isCanClaim = true;
    }
    // This runs after the time check because a claim overrides it: both other buttons go off again
    // and isCanClaim drops back to false.
    if (isClaimed) {
        SetActive(assignObjects.claimedButton, true);
        SetActive(assignObjects.claimButton, false);
        SetActive(assignObjects.notReachButton, false);
        isCanClaim = false;
    }
    if (engine::GameObject* root = assignObjects.rewardRoot.Get()) {
        // Set runs many times on the same row, so the old icons are cleared first; otherwise each
        // refresh would append another set of rewards.
        Extension::ClearAllChilds(root);
        for (const auto& reward : gift.listReward)
            if (engine::GameObject* row = Extension::AddChild(root, assignObjects.rewardItem))
                if (auto* item = row->GetComponent<rewards::RewardItem>()) item->Set(reward, true, true);
    }
}

// Order matters here: open the grouped write, take the restorer, mark the gift, then pay. A
// refused mark returns before any payout, after redrawing the row from the controller's record.
void DailyOnlineGiftContainerItem::ClaimGift() {
    auto* gifts = GiftCenterDataController::Instance();
    // The mark and the payout go as one request.
    PlayFabManager::OneWrite together;
    // Taken before the mark, so that it stands for the state without the claim; it is handed to
    // the write only once the claim has succeeded.
    auto undo = gifts->Restorer();
    // Checked again: the minutes, and that no other row or screen took it today.
    if (!gifts->ClaimDailyOnlineGift(giftData.GiftID)) {
        Set(giftData, gifts->IsDailyOnlineGiftClaimed(giftData.GiftID));
        return;
    }
    together.IfRefused(undo);
    // A local copy, because the payout may end with this row destroyed or refilled. The rewards
    // and the final redraw both use the copy, and IsAlive guards the redraw.
    auto gift = giftData;
    rewards::RewardDataController::Instance()->GotRewards(std::vector(gift.listReward), true);
    if (IsAlive()) Set(gift, true);
}

void DailyOnlineGiftContainerItem::RegisterTemplate(engine::Resources& resources) {
    resources.RegisterTemplate(kTemplate, [](engine::GameObject& root) {
        engine::RectOf(root).SetSize({800, 100});
        auto* item = root.AddComponent<DailyOnlineGiftContainerItem>();
        auto& a = item->assignObjects;
        engine::Image* bg = root.AddComponent<engine::Image>();
        bg->SetColor(engine::Color(0.18f, 0.21f, 0.3f, 1));
        a.bg = bg;
        a.onlineTimeRequire = shop::AddText(root, "OnlineTimeRequire", 30, {140, 60}, {-320, 0});
        engine::GameObject* rewards = shop::UiObject(root, "RewardRoot", {600, 160}, {-20, 8});
        // The reward strip is laid out at 600 by 160 and scaled by 0.45, which gives about 270 by
        // 72 and so fits the row's height of 100.
        rewards->GetTransform().SetLocalScale({0.45f, 0.45f, 1});
        auto* row = rewards->AddComponent<engine::HorizontalLayoutGroup>();
        row->spacing = 14;
        row->childAlignment = engine::TextAnchor::MiddleCenter;
        a.rewardRoot = rewards;
        engine::GameObject* claim = shop::AddButton(root, root, "ClaimButton", "GiftCenter/Claim", "ClaimGift", {160, 56}, {300, 0});
        claim->GetComponent<engine::Image>()->SetColor(engine::Color(0.95f, 0.6f, 0.1f, 1));
        a.claimButton = claim;
        engine::GameObject* claimed = shop::AddButton(root, root, "ClaimedButton", "GiftCenter/Claimed", "", {160, 56}, {300, 0});
        claimed->GetComponent<engine::Image>()->SetColor(engine::Color(0.3f, 0.35f, 0.4f, 1));
        a.claimedButton = claimed;
        engine::GameObject* notReach = shop::AddButton(root, root, "NotReachButton", "GiftCenter/NotReached", "", {160, 56}, {300, 0});
        notReach->GetComponent<engine::Image>()->SetColor(engine::Color(0.3f, 0.35f, 0.4f, 1));
        a.notReachButton = notReach;
        // All three buttons start inactive, so a row shows no state until Set has chosen one.
        for (auto* b : {claim, claimed, notReach}) {
            // Room for the longer translations of the three states on two lines.
            if (engine::Text* t = shop::TextOf(b)) t->fontSize = 20;
            b->SetActive(false);
        }
    });
}

}  // namespace game::menu
