/*
 * Hosts the treasure chest in a dialog of its own. The template adds the frame and lets
 * TreasureChestController build the chest parts into it, while a one-second repeat keeps the open
 * button's label and state current. A press goes through Open to TreasureChestController::Open,
 * which plays the video and pays the chest.
 */
#include "game/menu/liveops/OpenTreasureChestDialog.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "game/foundation/Master.h"
#include "game/shop/ShopUi.h"

namespace game::menu {

void OpenTreasureChestDialog::RegisterOps(engine::OpRegistrar<OpenTreasureChestDialog>& ops) {
    ops.Add("SetTimeRemaining", &OpenTreasureChestDialog::SetTimeRemaining);
    ops.Add("Open", &OpenTreasureChestDialog::Open);
}

void OpenTreasureChestDialog::OnAwake() {
    TreasureChestController::ResetChest(chest);
    InvokeRepeating("SetTimeRemaining", 0, 1);
}

// Both conditions are needed for the button: while the video or the animation runs, the time left
// may already be 0, yet isOpening keeps a second press out.
void OpenTreasureChestDialog::SetTimeRemaining() {
    const int left = TreasureChestController::SecondsLeft();
    if (auto* t = chest.textOpenButton.Get()) t->SetText(left <= 0 ? "Open" : Master::ConvertSecondsToHours(left));
    if (auto* b = chest.openButton.Get())
        if (auto* button = b->GetComponent<engine::Button>()) button->SetInteractable(left <= 0 && !chest.isOpening);
}

void OpenTreasureChestDialog::Open() {
    // No callbacks are passed, so an unpaid video shows no message here, unlike in
    // OpenTreasureChestPanel.
    TreasureChestController::Open(*this, chest, nullptr, nullptr);
}

void OpenTreasureChestDialog::RegisterTemplate(engine::Resources& resources) {
    resources.RegisterTemplate(kTemplate, [](engine::GameObject& root) {
        AddDialogAnimator(root, DialogOption::AnimationType::Scale);
        auto* dialog = root.AddComponent<OpenTreasureChestDialog>();
        dialog->dialogOption.animationType = DialogOption::AnimationType::Scale;
        engine::GameObject* main = shop::AddDialogFrame(root, {620, 460});
        shop::AddTermText(*main, "Title", 34, {500, 50}, {0, 195}, "Menu/TreasureChest");
        shop::AddButton(*main, root, "CloseButton", "X", "Close", {60, 60}, {280, 200});
        // The chest sits in the frame, but its button calls Open on the root, where this component
        // lives.
        TreasureChestController::BuildChest(*main, root, dialog->chest);
    });
}

}  // namespace game::menu
