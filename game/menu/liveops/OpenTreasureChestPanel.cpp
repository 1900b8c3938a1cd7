/*
 * Runs the treasure chest as a panel that stays in the menu and is shown and hidden by its
 * animator. Awake resets the chest, fills in the description and starts a one-second repeat that
 * writes the countdown. Open hands the work to TreasureChestController::Open and adds two
 * reactions, an "Opening" label once the video has paid and an alert when it has not. The shared
 * chest.isOpening flag keeps the repeat away from the label and button in between.
 */
#include "game/menu/liveops/OpenTreasureChestPanel.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/anim/Animator.h"
#include "game/foundation/DialogController.h"
#include "game/foundation/Master.h"
#include "game/liveops/GiftCenterDataController.h"
#include "game/shop/ShopUi.h"

namespace game::menu {

namespace {

// Shows itself at the start of "Show", goes away at the end of "Close".
std::shared_ptr<engine::AnimatorController> PanelAnimator() {
    auto ctl = std::make_shared<engine::AnimatorController>();
    auto& layer = ctl->AddLayer("Base Layer");
    layer.AddState("Idle", 1, true);
    layer.AddState("Show", 0.3f).effects.push_back(engine::anim::Show(""));
    layer.AddState("Close", 0.3f).effects.push_back(engine::anim::Hide(""));
    return ctl;
}

}  // namespace

void OpenTreasureChestPanel::RegisterOps(engine::OpRegistrar<OpenTreasureChestPanel>& ops) {
    ops.Add("SetTimeRemaining", &OpenTreasureChestPanel::SetTimeRemaining);
    ops.Add("Open", &OpenTreasureChestPanel::Open);
    ops.Add("Show", &OpenTreasureChestPanel::Show);
    ops.Add("Close", &OpenTreasureChestPanel::Close);
}

// The interval is put into the description once, here; a later change of MinutesToGet would not
// reach the text.
void OpenTreasureChestPanel::Awake() {
    TreasureChestController::ResetChest(chest);
    const int minutes = liveops::GiftCenterDataController::Instance()->baseData.treasureChest.MinutesToGet;
    if (auto* d = description.Get())
        d->SetText(shop::ReplaceAll(shop::Term("OpenTreasureChestDescription"), "[value]", std::to_string(minutes)));
    InvokeRepeating("SetTimeRemaining", 0, 1);
}

// Without a name CancelInvoke covers the repeats of this component as a whole, so SetTimeRemaining
// does not go on after it.
void OpenTreasureChestPanel::OnDestroy() { CancelInvoke(); }

// TreasureChestController::Open sets isOpening before it asks for the video, so the label and
// button hold still from that moment. Once ResetChest clears the flag, the next tick writes the
// new countdown and the button's state.
void OpenTreasureChestPanel::SetTimeRemaining() {
    if (chest.isOpening) return;  // the label says "Opening" until the chest is open
    const int left = TreasureChestController::SecondsLeft();
    const std::string label = left <= 0 ? shop::Term("Open") : Master::ConvertSecondsToHours(left);
    if (auto* t = chest.textOpenButton.Get()) t->SetText(label);
    // The same label is repeated in the menu when a text has been assigned; the template leaves
    // this reference empty.
    if (auto* t = textOpenMainMenu.Get()) t->SetText(label);
    if (auto* b = chest.openButton.Get())
        if (auto* button = b->GetComponent<engine::Button>()) button->SetInteractable(left <= 0);
}

// The video can finish after the panel is gone, so the callback holds a Ref. It may use self
// unchecked because TreasureChestController::Open tests the opener before calling onPaid.
void OpenTreasureChestPanel::Open() {
    engine::Ref<OpenTreasureChestPanel> self(this);
    TreasureChestController::Open(
        *this, chest,
        [self] {
            if (auto* t = self->chest.textOpenButton.Get()) t->SetText(shop::Term("Opening"));
            // Nothing here enables the button again; SetTimeRemaining does so when the next
            // countdown reaches 0.
            if (auto* b = self->chest.openButton.Get())
                if (auto* button = b->GetComponent<engine::Button>()) button->SetInteractable(false);
        },
        [] {
            DialogController::ShowConfirmAlertDialog(
                "Load Video Failed!", "Check your internet connection. You need to watch video before open treasure chest.",
                true, false, nullptr, nullptr, "Yes", "No");
        });
}

// The template leaves the panel inactive, so it is activated before the animator is asked to play.
void OpenTreasureChestPanel::Show() {
    GetGameObject().SetActive(true);
    if (auto* a = GetGameObject().GetComponent<engine::Animator>()) a->Play("Show");
}

// The panel is not deactivated here; the Hide effect of the "Close" state does it. Without an
// Animator, Close has no effect.
void OpenTreasureChestPanel::Close() {
    if (auto* a = GetGameObject().GetComponent<engine::Animator>()) a->Play("Close");
}

void OpenTreasureChestPanel::RegisterTemplate(engine::Resources& resources) {
    resources.RegisterTemplate(kTemplate, [](engine::GameObject& root) {
        engine::RectOf(root).SetSize({620, 480});
        root.AddComponent<engine::Image>()->SetColor(engine::Color(0.12f, 0.14f, 0.2f, 0.97f));
        root.AddComponent<engine::Animator>()->SetController(PanelAnimator());
        auto* panel = root.AddComponent<OpenTreasureChestPanel>();
        shop::AddTermText(root, "Title", 34, {500, 50}, {0, 205}, "Menu/TreasureChest");
        shop::AddButton(root, root, "CloseButton", "X", "Close", {60, 60}, {280, 210});
        engine::Text* description = shop::AddText(root, "Description", 20, {560, 50}, {0, -205});
        panel->description = description;
        // The root is both the parent of the chest parts and the target of the button's "Open"
        // call, as there is no separate frame.
        TreasureChestController::BuildChest(root, root, panel->chest);
        // Out of sight until the menu shows it.
        root.SetActive(false);
    });
}

}  // namespace game::menu
