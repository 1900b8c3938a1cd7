/*
 * Shows the day's quest points, the gift packs they open and the list of quests, all read afresh
 * from the quest data controller. Claiming a pack starts from the clicked slot's object name,
 * which yields both the slot index and the pack to open; the slot is marked before the pack is
 * shown, inside one grouped write. Points and quests are drawn separately, so a claim can refresh
 * the points without rebuilding the rows. Build attaches the component to any parent, and the
 * template wraps it in a dialog of its own.
 */
#include "game/menu/liveops/DailyQuestDialog.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/anim/Animator.h"
#include "game/backend/PlayFabManager.h"
#include "game/foundation/DialogController.h"
#include "game/foundation/Extension.h"
#include "game/liveops/DailyQuestDataController.h"
#include "game/menu/liveops/DailyQuestItem.h"
#include "game/menu/liveops/LiveOpsUi.h"
#include "game/rewards/OpenGiftPackDialog.h"
#include "game/shop/ShopUi.h"

namespace game::menu {

using liveops::DailyQuestDataController;

namespace {

constexpr float kRowSpacing = 8;

// The state names must stay equal to the ones SetPointReward plays: "AlertLoop" for a claimable
// slot and "No-Animation" for the others. Each call makes a new controller, so the slots share
// none.
std::shared_ptr<engine::AnimatorController> SlotAnimator() {
    auto ctl = std::make_shared<engine::AnimatorController>();
    auto& layer = ctl->AddLayer("Base Layer");
    layer.AddState("No-Animation", 1, true);
    layer.AddState("AlertLoop", 0.8f, true);
    return ctl;
}

}  // namespace

void DailyQuestDialog::RegisterOps(engine::OpRegistrar<DailyQuestDialog>& ops) {
    ops.Add("Set", &DailyQuestDialog::Set);
    ops.Add("ClaimGiftPackReward", &DailyQuestDialog::ClaimGiftPackReward);
}

void DailyQuestDialog::Set() {
    SetPointReward();
    SetQuests();
}

// Redraws the point total, the bar and the slots without changing any quest data, so it can be
// called after every claim, accepted or not.
void DailyQuestDialog::SetPointReward() {
    auto* data = DailyQuestDataController::Instance();
    const auto& base = data->baseData;
    const int point = data->dataOnServer.CurrentPoint;
    SetLabel(assignObjects.currentPoint, std::to_string(point));
    if (auto* bar = assignObjects.progressPointBar.Get()) bar->SetFillAmount(Fraction(point, base.MaxPoint));
    // Only as many slots as the widgets, the thresholds and the flags all have.
    const int slots = std::min<int>(kSlots, int(base.GiftAtPoint.size()));
    for (int i = 0; i < kSlots; ++i) {
        engine::Image* icon = assignObjects.giftPackIcons[size_t(i)].Get();
        engine::GameObject* slot = icon ? &icon->GetGameObject() : nullptr;
        // The icon is a child of the slot object, and the button and animator sit on that parent,
        // so the code steps up from the icon. An icon without a parent stands for the slot itself.
        if (engine::Transform* parent = slot ? slot->GetTransform().Parent() : nullptr) slot = &parent->GetGameObject();
        // Slots beyond the configured thresholds are hidden: with three thresholds, the fourth
        // goes inactive and the loop skips its label and button.
        if (slot) slot->SetActive(i < slots);
        if (i >= slots) continue;
        SetLabel(assignObjects.giftPoints[size_t(i)], std::to_string(base.GiftAtPoint[size_t(i)]));
        // One answer from the controller drives both the button and the animation, so a slot that
        // pulses can also be pressed.
        const bool open = data->CanClaimGiftPack(i);
        if (!slot) continue;
        if (auto* b = slot->GetComponent<engine::Button>()) b->SetInteractable(open);
        if (auto* a = slot->GetComponent<engine::Animator>()) a->Play(open ? "AlertLoop" : "No-Animation");
    }
}

// Clears and rebuilds all rows. Each row receives only the quest's ID and looks up the rest
// itself, which lets it refresh later without this dialog.
void DailyQuestDialog::SetQuests() {
    engine::GameObject* root = assignObjects.listDailyQuestRoot.Get();
    if (!root) return;
    Extension::ClearAllChilds(root);
    const auto& views = DailyQuestDataController::Instance()->listDailyQuestData;
    for (const auto& view : views)
        if (engine::GameObject* row = Extension::AddChild(root, assignObjects.dailyQuestItem))
            if (auto* item = row->GetComponent<DailyQuestItem>()) item->Set(view.ID);
    FitColumn(root, int(views.size()), DailyQuestItem::kHeight, kRowSpacing);
}

// Reads the digits between the first "_" and the next one or the end of the name, and turns them
// into an index from 0. "GiftPack_03" gives 2; "GiftPack_00" and "GiftPack_05" fall outside the
// four slots and give -1.
int DailyQuestDialog::SlotOf(const std::string& name) {
    size_t start = name.find('_');
    if (start == std::string::npos) return -1;
    ++start;
    size_t end = name.find('_', start);
    std::string digits = name.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // std::stoi throws on text without digits and on numbers too large for an int, so only one to
    // three plain digits reach it.
    if (digits.empty() || digits.size() > 3 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return -1;
    int slot = std::stoi(digits) - 1;
    return slot >= 0 && slot < kSlots ? slot : -1;
}

void DailyQuestDialog::ClaimGiftPackReward(engine::GameObject* giftPack) {
    if (!giftPack) return;
    const std::string pack = giftPack->Name();
    // The slot is marked before its pack opens, and a slot that is not open (or a name that
    // names no slot) opens nothing: a pack is paid once a day.
    const int slot = SlotOf(pack);
    // The slot's mark and the pack's payout go as one request.
    PlayFabManager::OneWrite together;
    auto undo = DailyQuestDataController::Instance()->Restorer();
    // The slot test comes first, so a negative index never reaches the controller. On refusal the
    // points are drawn again, which closes a slot that was still shown as open.
    if (slot < 0 || !DailyQuestDataController::Instance()->ClaimGiftPack(slot)) {
        GetWorld().GetLog().Info("DailyQuestDialog: gift pack \"" + pack + "\" is not claimable");
        SetPointReward();
        return;
    }
    together.IfRefused(undo);
    if (!rewards::OpenGiftPackDialog::ShowClaimed(pack))
        GetWorld().GetLog().Error("DailyQuestDialog: no gift pack dialog for \"" + pack + "\"");
    // This component can exist on several screens at once, so each one found in the world is
    // refreshed, not just the one that was clicked.
    for (auto* dialog : GetWorld().FindObjectsOfType<DailyQuestDialog>()) dialog->SetPointReward();
}

DailyQuestDialog* DailyQuestDialog::Build(engine::GameObject& parent) {
    using shop::AddImage;
    using shop::AddText;
    auto* dialog = parent.AddComponent<DailyQuestDialog>();
    auto& a = dialog->assignObjects;
    engine::GameObject* area = shop::UiObject(parent, "PointArea", {920, 120}, {0, 180});
    engine::Text* current = AddText(*area, "CurrentPoint", 34, {90, 50}, {-420, 0});
    current->SetColor(engine::Color(1, 0.85f, 0.2f, 1));
    a.currentPoint = current;
    constexpr float barLeft = -360, barWidth = 760;
    a.progressPointBar = AddFillBar(*area, "PointBar", {barWidth, 20}, {barLeft + barWidth / 2, 0},
                                    engine::Color(1, 0.75f, 0.15f, 1));
    for (int i = 0; i < kSlots; ++i) {
        // Slots sit along the bar at a quarter each, as the default thresholds do.
        float x = barLeft + barWidth * float(i + 1) / kSlots - 40;
        // The object's name is working data: the click passes this object on, and
        // ClaimGiftPackReward takes the slot and the pack from its name.
        engine::GameObject* slot = shop::UiObject(*area, kGiftPackNames[i], {72, 72}, {x, 18});
        // A fully transparent image gives the button an area to hit, as the icon on top has its
        // raycastTarget switched off.
        slot->AddComponent<engine::Image>()->SetColor(engine::Color(0, 0, 0, 0));
        // The call targets the parent because the dialog component was added there; the slot is
        // passed as the argument.
        slot->AddComponent<engine::Button>()->onClick.AddCall(&parent, "ClaimGiftPackReward", slot);
        auto* animator = slot->AddComponent<engine::Animator>();
        animator->SetController(SlotAnimator());
        // The state is set by the fill that runs as the screen shows, before the slot wakes.
        animator->keepStateOnDisable = true;
        engine::Image* icon = AddImage(*slot, "Icon", {72, 72});
        icon->SetSprite(std::string(kGiftPackNames[i]) + "_Icon");
        icon->raycastTarget = false;
        a.giftPackIcons[size_t(i)] = icon;
        engine::Text* points = AddText(*area, "GiftPoint" + std::to_string(i + 1), 20, {72, 26}, {x, -36});
        a.giftPoints[size_t(i)] = points;
    }
    a.listDailyQuestRoot = AddScrollColumn(parent, "ListDailyQuest", {920, 380}, {0, -80}, kRowSpacing);
    return dialog;
}

void DailyQuestDialog::RegisterTemplate(engine::Resources& resources) {
    resources.RegisterTemplate(kTemplate, [](engine::GameObject& root) {
        DialogController::AddDialogAnimator(root, DialogController::DialogOption::AnimationType::Scale);
        auto* dialog = root.AddComponent<DialogController>();
        dialog->dialogOption.animationType = DialogController::DialogOption::AnimationType::Scale;
        engine::GameObject* main = shop::AddDialogFrame(root, {980, 660});
        shop::AddTermText(*main, "Title", 36, {600, 50}, {0, 295}, "Menu/DailyQuests");
        shop::AddButton(*main, root, "CloseButton", "X", "Close", {64, 64}, {455, 295});
        // The quest component goes on the frame, where its slot buttons look for it, while the
        // close button targets the root, which carries the DialogController.
        Build(*main);
    });
}

}  // namespace game::menu
