/*
 * Offers two ways to free gems: a rewarded video and the Tapjoy offer wall. The video request goes
 * through AdsController; its success callback draws an amount from the loaded settings and hands
 * it to RewardDataController, while its failure callback shows an alert. RegisterTemplate builds
 * the dialog and links its buttons to the methods by operation name.
 */
#include "engine/Engine.h"
#include "game/shop/GetFreeGemDialog.h"

#include "game/rewards/RewardDataController.h"
#include "game/shop/AdsController.h"
#include "game/shop/ShopUi.h"
#include "game/shop/TapjoyController.h"

namespace game::shop {

void GetFreeGemDialog::RegisterOps(engine::OpRegistrar<GetFreeGemDialog>& ops) {
    ops.Add("WatchVideoButtonOnClick", &GetFreeGemDialog::WatchVideoButtonOnClick);
    ops.Add("ViewTasksButtonOnClick", &GetFreeGemDialog::ViewTasksButtonOnClick);
}

// Picks one entry by random index, so repeated values act as weights: in {1, 1, 1, 2, 2, 3} three
// of the six places give 1 gem, two give 2 and one gives 3.
int GetFreeGemDialog::DrawGemAmount() {
    const auto& list = AdsController::Instance()->baseData.GemGetWhenWatchVideoAd;
    if (list.empty()) {
        // The settings promise at least one entry; without any, the first release's list.
        static constexpr int kDefault[] = {1, 1, 1, 2, 2, 3};
        engine::CurrentWorld().GetLog().Warning("GetFreeGemDialog: GemGetWhenWatchVideoAd is empty");
        // Relies on Range leaving out its upper bound, which gives indices 0 to 5; the 6 must stay
        // equal to the length of kDefault.
        return kDefault[engine::CurrentWorld().GetRandom().Range(0, 6)];
    }
    return list[size_t(engine::CurrentWorld().GetRandom().Range(0, int(list.size())))];
}

void GetFreeGemDialog::WatchVideoButtonOnClick() {
    // Neither callback captures the dialog, so both can still run after it has been closed.
    AdsController::Instance()->ShowRewardedVideo(
        [] {
            // The amount is drawn here, after success, so a failed video neither draws nor grants
            // anything.
            rewards::RewardDataController::Instance()->GotRewards({{"Gem", DrawGemAmount()}}, true);
        },
        [](const std::string&) {
            DialogController::ShowConfirmAlertDialog(Term("FreeGem/LoadVideoFailed"), Term("FreeGem/LoadVideoFailedContent"),
                                                     true, false, nullptr, nullptr, Term("Yes"), Term("No"));
        });
}

void GetFreeGemDialog::ViewTasksButtonOnClick() { TapjoyController::Instance()->ShowOfferWall(); }

void GetFreeGemDialog::RegisterTemplate(engine::Resources& resources) {
    resources.RegisterTemplate("GetFreeGemDialog", [](engine::GameObject& root) {
        AddDialogAnimator(root, DialogOption::AnimationType::Scale);
        auto* dialog = root.AddComponent<GetFreeGemDialog>();
        dialog->dialogOption.animationType = DialogOption::AnimationType::Scale;
        engine::GameObject* main = AddDialogFrame(root, {800, 480});
        AddTermText(*main, "Title", 36, {700, 60}, {0, 180}, "FreeGem/Title");
        dialog->assignObjects.watchVideoGemValue = AddText(*main, "WatchVideoGemValue", 28, {300, 50}, {-180, 40});
        // Fixed text matching the lowest and highest amounts of the built-in list.
        dialog->assignObjects.watchVideoGemValue->SetText("1-3");
        // The buttons are placed in the frame but are also given root, the object that carries the
        // dialog component with the named operations.
        AddButton(*main, root, "WatchVideoButton", "FreeGem/WatchVideo", "WatchVideoButtonOnClick", {300, 80}, {-180, -80});
        AddButton(*main, root, "ViewTasksButton", "FreeGem/Tasks", "ViewTasksButtonOnClick", {300, 80}, {180, -80});
        AddButton(*main, root, "CloseButton", "X", "Close", {70, 70}, {360, 200});
    });
}

}  // namespace game::shop
