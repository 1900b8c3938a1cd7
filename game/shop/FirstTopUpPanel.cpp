#include "game/shop/FirstTopUpPanel.h"

#include "engine/Engine.h"
#include "game/foundation/DialogController.h"
#include "game/foundation/Extension.h"
#include "game/shop/ShopUi.h"

namespace game::shop {

// ---- first top-up ----

void FirstTopUpPanel::RegisterOps(engine::OpRegistrar<FirstTopUpPanel>& ops) {
    ops.Add("DoTopUp", &FirstTopUpPanel::DoTopUp);
    ops.Add("Show", &FirstTopUpPanel::Show);
    ops.Add("Close", &FirstTopUpPanel::Close);
}

void FirstTopUpPanel::Set() {
    const auto& offer = TopUpDataController::Instance()->baseData.FirstTopUp;
    if (auto* t = assignObjects.description.Get()) t->SetText(offer.Description);
    FillRewards(assignObjects.listRewardRoot.Get(), assignObjects.pf_rewardItem, offer.ListReward, false, false);
}

void FirstTopUpPanel::DoTopUp() {
    Close();
    // The panel grants nothing: the offer comes with the first gem purchase. The wait runs on the
    // app-wide object: the closed panel is switched off, which would drop a wait of its own.
    Extension::WaitAndDo(0.5f, [] { DialogController::Show("TopUpDialog"); });
}

void FirstTopUpPanel::Show() { PlayState(*this, "Show"); }
void FirstTopUpPanel::Close() { PlayState(*this, "Close"); }

void FirstTopUpPanel::RegisterTemplate(engine::Resources& resources) {
    resources.RegisterTemplate("FirstTopUpPanel", [](engine::GameObject& root) {
        engine::RectOf(root).SetSize({700, 420});
        // The dialogs' dark face: the white texts and the reward pictures read on it.
        root.AddComponent<engine::Image>()->SetColor(engine::Color(0.12f, 0.14f, 0.2f, 1));
        AddPanelAnimator(root);
        auto* panel = root.AddComponent<FirstTopUpPanel>();
        // Clear of the close button and above the rewards.
        panel->assignObjects.description = AddText(root, "Description", 24, {560, 80}, {0, 150});
        engine::GameObject* list = UiObject(root, "ListReward", {640, 180}, {0, 0});
        list->AddComponent<engine::HorizontalLayoutGroup>();
        panel->assignObjects.listRewardRoot = list;
        AddButton(root, root, "TopUpButton", "TopUp/TopUp", "DoTopUp", {220, 70}, {0, -150});
        AddButton(root, root, "CloseButton", "X", "Close", {60, 60}, {320, 180});
    });
}

}  // namespace game::shop
