/*
 * Shows the daily login rewards and takes today's check-in. Set brings the streak up to date, asks
 * the gift controller whether today can be claimed, and rebuilds the rows and buttons from the
 * answer. CheckIn marks the day, pays the reward within one write and then calls Set again, so the
 * panel shows the controller's state instead of keeping its own count.
 */
#include "game/menu/liveops/DailyLoginGiftPanel.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "game/backend/PlayFabManager.h"
#include "game/foundation/Extension.h"
#include "game/liveops/GiftCenterDataController.h"
#include "game/menu/liveops/LiveOpsUi.h"
#include "game/rewards/RewardItemInDailyLogin.h"
#include "game/shop/ShopUi.h"

namespace game::menu {

using liveops::GiftCenterDataController;

void DailyLoginGiftPanel::OnEnable() {
    // Filled the first time it shows; the dialog refreshes it on every showing after that.
    if (!filled) Set();
}

// The streak is checked first, so that the question whether today can be claimed is answered on
// its result.
void DailyLoginGiftPanel::CheckDailyLogin() {
    GiftCenterDataController::Instance()->CheckLoginStreak();
    CheckCanCheckInToday();
}

void DailyLoginGiftPanel::CheckCanCheckInToday() {
    isCanClaimToday = GiftCenterDataController::Instance()->IsCanGetDailyLoginReward();
}

int DailyLoginGiftPanel::GetTimesClaimedDailyLoginReward() const {
    return GiftCenterDataController::Instance()->GetDaysClaimed();
}

// Safe to repeat: the rows are cleared and all shown state is worked out afresh. `isCanClaimToday`
// must be set before the round is computed, because a finished round depends on it.
void DailyLoginGiftPanel::Set() {
    filled = true;
    CheckDailyLogin();
    auto* gifts = GiftCenterDataController::Instance();
    const auto& list = gifts->baseData.dailyLogin.listReward;
    const int n = int(list.size());
    // A streak longer than the list goes round it again: the rows show the current round, all
    // ticked on the day that finished it.
    int claimed = GetTimesClaimedDailyLoginReward();
    // With 7 rewards, 9 claimed days show as 2. After 7 days the remainder is 0: while today is
    // already claimed it becomes 7 and all rows are ticked, and once the next claim is open it
    // stays 0 and a new round starts. The test of n also prevents a remainder by zero on an empty
    // list.
    if (n > 0 && claimed > 0) {
        claimed %= n;
        if (claimed == 0 && !isCanClaimToday) claimed = n;
    }
    // Cleared first, so no reward from an earlier call remains when the controller has no next
    // one.
    rewardToday.reset();
    if (const auto* next = gifts->GetRewardOfNextCheckIn()) rewardToday = *next;
    if (engine::GameObject* root = assignObjects.listRewardRoot.Get()) {
        Extension::ClearAllChilds(root);
        for (int d = 1; d <= n; ++d) {
            engine::GameObject* row = Extension::AddChild(root, assignObjects.rewardItem);
            // Days count from 1 and the list from 0. With 2 claimed, days 1 and 2 are passed as
            // claimed and day 3 as the next one; when the round is full, no row is next.
            if (auto* item = row ? row->GetComponent<rewards::RewardItemInDailyLogin>() : nullptr)
                item->Set(list[size_t(d - 1)], d, d <= claimed, d == claimed + 1);
        }
    }
    // The two buttons share one place, and exactly one condition holds, so they take turns.
    SetActive(assignObjects.checkInButton, isCanClaimToday);
    SetActive(assignObjects.checkedInButton, !isCanClaimToday);
}

void DailyLoginGiftPanel::CheckIn() {
    GiftCenterDataController::RewardData reward;
    // The check-in's mark and its payout go as one request.
    PlayFabManager::OneWrite together;
    // Taken before CheckIn changes anything, so that it can bring back the earlier state. It is
    // handed to the write just after the check-in has succeeded.
    auto undo = GiftCenterDataController::Instance()->Restorer();
    // Checked again: today's check-in may have been taken since the panel was filled.
    if (!GiftCenterDataController::Instance()->CheckIn(&reward)) {
        // Nothing was claimed, so the panel is refreshed and no reward is paid.
        Set();
        return;
    }
    together.IfRefused(undo);
    // A day without a reward identifier still counts as checked in, but pays nothing.
    if (!reward.RewardID.empty())
        rewards::RewardDataController::Instance()->GotRewards(std::vector<GiftCenterDataController::RewardData>{reward},
                                                              true);
    // Paying out runs code outside the panel, which may have been destroyed by then.
    if (IsAlive()) Set();
}

void DailyLoginGiftPanel::Build(engine::GameObject& panel) {
    auto* p = panel.AddComponent<DailyLoginGiftPanel>();
    engine::GameObject* rows = shop::UiObject(panel, "ListReward", {840, 300}, {0, 40});
    auto* grid = rows->AddComponent<engine::GridLayoutGroup>();
    grid->cellSize = {110, 140};
    grid->spacing = {8, 8};
    grid->constraint = engine::GridLayoutGroup::Constraint::FixedColumnCount;
    // Seven cells of 110 with six gaps of 8 take 818 of the 840 width. Two lines take 288 of the
    // 300 height, so 14 rewards fit.
    grid->constraintCount = 7;
    grid->childAlignment = engine::TextAnchor::MiddleCenter;
    p->assignObjects.listRewardRoot = rows;
    engine::GameObject* checkIn = shop::AddButton(panel, panel, "CheckInButton", "GiftCenter/CheckIn", "CheckIn", {240, 64}, {0, -170});
    checkIn->GetComponent<engine::Image>()->SetColor(engine::Color(0.95f, 0.6f, 0.1f, 1));
    p->assignObjects.checkInButton = checkIn;
    engine::GameObject* checked = shop::AddButton(panel, panel, "CheckedInButton", "GiftCenter/CheckedIn", "", {240, 64}, {0, -170});
    checked->GetComponent<engine::Image>()->SetColor(engine::Color(0.3f, 0.35f, 0.4f, 1));
    // Hidden until Set chooses between the two buttons.
    checked->SetActive(false);
    p->assignObjects.checkedInButton = checked;
}

void DailyLoginGiftPanel::RegisterRowTemplate(engine::Resources& resources) {
    resources.RegisterTemplate(kRowTemplate, [](engine::GameObject& root) {
        // Set looks for exactly this component on the row's root; without it a row would be added
        // but left unfilled.
        auto* item = root.AddComponent<rewards::RewardItemInDailyLogin>();
        rewards::RewardItem::BuildRow(root, item);
        root.GetTransform().SetLocalScale({0.65f, 0.65f, 1});
        engine::Text* day = shop::AddText(root, "Day", 28, {160, 36}, {0, 62});
        day->raycastTarget = false;
        item->txtDay = &day->GetGameObject();
        engine::Text* tick = shop::AddText(root, "Tick", 90, {160, 120});
        tick->SetText("✔");
        tick->SetColor(engine::Color(0.3f, 0.95f, 0.4f, 1));
        tick->raycastTarget = false;
        // A new row starts unticked; the item gets the tick's object so that it can be switched
        // on.
        tick->GetGameObject().SetActive(false);
        item->tickIcon = &tick->GetGameObject();
    });
}

}  // namespace game::menu
