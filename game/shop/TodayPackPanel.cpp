/*
 * Shows the pack of the server's weekday and sells it through the store. Set() copies the pack
 * from TopUpDataController into todayPack and fills the price and the reward rows; Buy() hands
 * that copy to IAPController. A completed purchase ends in the static Purchased(), which closes
 * the panels, grants the rewards and records the day. The free functions at the top build reward
 * rows and drive the panel's animation states.
 */
#include "game/shop/TodayPackPanel.h"

#include "engine/Engine.h"
#include "engine/anim/Animator.h"
#include "game/backend/ServerClock.h"
#include "game/economy/EconomyDialogs.h"
#include "game/foundation/DialogController.h"
#include "game/foundation/Extension.h"
#include "game/rewards/RewardItem.h"
#include "game/shop/IAPController.h"
#include "game/shop/ShopUi.h"
#include "game/shop/VIPDataController.h"

namespace game::shop {

// Rebuilds the rows from nothing, so calling it again does not pile them up. A missing root ends
// it quietly, and a row that cannot be made or has no RewardItem is skipped while the others are
// still filled.
void FillRewards(engine::GameObject* root, const std::string& rowTemplate,
                 const std::vector<TopUpDataController::RewardData>& list, bool bg, bool quantity) {
    if (!root) return;
    Extension::ClearAllChilds(root);
    for (const auto& reward : list) {
        engine::GameObject* row = Extension::AddChild(root, rowTemplate, 1.2f);
        if (auto* item = row ? row->GetComponent<rewards::RewardItem>() : nullptr) item->Set(reward, bg, quantity);
    }
}

// Does nothing on an object without an Animator. The name must be one of the states
// AddPanelAnimator() adds.
void PlayState(engine::Component& c, const char* state) {
    if (auto* a = c.GetGameObject().GetComponent<engine::Animator>()) a->Play(state);
}

engine::Animator* AddPanelAnimator(engine::GameObject& panel) {
    auto ctl = std::make_shared<engine::AnimatorController>();
    auto& layer = ctl->AddLayer("Base Layer");
    layer.AddState("Idle", 1, true);
    layer.AddState("Show", 0.4f);
    layer.AddState("Close", 0.4f);
    auto* animator = panel.AddComponent<engine::Animator>();
    animator->SetController(ctl);
    return animator;
}

// ---- today's pack ----

void TodayPackPanel::RegisterOps(engine::OpRegistrar<TodayPackPanel>& ops) {
    ops.Add("Buy", &TodayPackPanel::Buy);
    ops.Add("Show", &TodayPackPanel::Show);
    ops.Add("Close", &TodayPackPanel::Close);
}

// The pack is read here and kept, so a panel left open over midnight shows and sells the same pack
// until Set() runs again.
void TodayPackPanel::Set() {
    todayPack = TopUpDataController::Instance()->GetTodayPack();
    if (auto* t = assignObjects.price.Get()) t->SetText("$" + economy::ShortestText(todayPack.Price));
    FillRewards(assignObjects.listRewardRoot.Get(), assignObjects.pf_rewardItem, todayPack.ListReward, true, true);
}

void TodayPackPanel::Buy() {
    // GetTodayPack() answers with an empty pack when the server time or the weekday's entry is
    // missing, and an empty SKU is how that shows here.
    if (todayPack.SKU.empty()) {
        GetWorld().GetLog().Warning("TodayPackPanel: no pack to buy today");
        return;
    }
    // The callback captures a copy and not the panel: the store may answer after the panel is
    // destroyed or its todayPack has changed, and the rewards must be those of the pack that was
    // paid for.
    auto pack = todayPack;
    IAPController::Instance()->PurchaseProduct(pack.SKU, [pack] { Purchased(pack); });
}

void TodayPackPanel::Purchased(const TopUpDataController::TodayPack& pack) {
    engine::World& world = engine::CurrentWorld();
    // Being static, this has no panel of its own, so it closes whichever ones exist now, possibly
    // none.
    for (auto* panel : world.FindObjectsOfType<TodayPackPanel>()) panel->Close();
    auto rewardsList = pack.ListReward;
    rewards::RewardDataController::Instance()->GotRewards(rewardsList, true);
    auto* topUp = TopUpDataController::Instance();
    // Without a server time the earlier day stays in the record; the rewards above are granted
    // either way.
    if (const auto now = ServerClock::Now())
        topUp->dataOnServer.LastGotTodayPack = VIPDataController::ShortDateText(*now);
    topUp->SaveDataOnServer();
}

void TodayPackPanel::Show() { PlayState(*this, "Show"); }
void TodayPackPanel::Close() { PlayState(*this, "Close"); }

void TodayPackPanel::RegisterTemplate(engine::Resources& resources) {
    resources.RegisterTemplate("TodayPackPanel", [](engine::GameObject& root) {
        engine::RectOf(root).SetSize({700, 420});
        // The dialogs' dark face: the white texts and the reward pictures read on it.
        root.AddComponent<engine::Image>()->SetColor(engine::Color(0.12f, 0.14f, 0.2f, 1));
        AddPanelAnimator(root);
        auto* panel = root.AddComponent<TodayPackPanel>();
        engine::GameObject* list = UiObject(root, "ListReward", {640, 200}, {0, 40});
        list->AddComponent<engine::HorizontalLayoutGroup>();
        panel->assignObjects.listRewardRoot = list;
        engine::GameObject* buy = AddButton(root, root, "BuyButton", "", "Buy", {220, 70}, {0, -150});
        // The price is the buy button's own label: it is created empty here and Set() writes into
        // it.
        panel->assignObjects.price = TextOf(buy);
        AddButton(root, root, "CloseButton", "X", "Close", {60, 60}, {320, 180});
    });
}

}  // namespace game::shop
