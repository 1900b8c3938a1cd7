/*
 * Shows one achievement step and handles its claim. Set takes the view from the controller, keeps
 * a copy in `data` and fills the parts from it; the claim button calls ClaimQuestReward, which
 * leaves the decision to the controller and then fills the row again. The button can be pressed
 * even when the step is unfinished, so the colour and the alert mark tell whether there is
 * something to claim.
 */
#include "game/menu/liveops/AchievementItemItem.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "game/foundation/DialogController.h"
#include "game/foundation/Extension.h"
#include "game/foundation/TextCase.h"
#include "game/menu/liveops/AchievementDialog.h"
#include "game/menu/liveops/LiveOpsUi.h"
#include "game/rewards/RewardItem.h"
#include "game/shop/ShopUi.h"

namespace game::menu {

using liveops::AchievementDataController;

namespace {
const engine::Color kClaimColour(0.95f, 0.6f, 0.1f, 1);
const engine::Color kNotDoneColour(0.45f, 0.47f, 0.52f, 1);
}  // namespace

// The claim button names this operation as a string in RegisterTemplate, so both spellings must
// stay equal.
void AchievementItemItem::RegisterOps(engine::OpRegistrar<AchievementItemItem>& ops) {
    ops.Add("ClaimQuestReward", &AchievementItemItem::ClaimQuestReward);
}

void AchievementItemItem::Set(const std::string& id) {
    // Set() without an argument keeps the stored identifier, which is how ClaimQuestReward
    // refreshes the row.
    if (!id.empty()) achievementItemID = id;
    auto* controller = AchievementDataController::Instance();
    const auto* view = controller->GetAchievementItemData(achievementItemID);
    // A copy, so the row does not hold a pointer into the controller. An unknown identifier gets
    // default data, which clears what an earlier one left behind.
    data = view ? *view : AchievementDataController::AchievementItemData{};
    if (auto* icon = assignObjects.icon.Get()) icon->SetSprite(QuestIconSprite(achievementItemID));
    SetLabel(assignObjects.name, TextCase::Upper(shop::Term("Achievement/" + achievementItemID + "_Name")));
    SetLabel(assignObjects.description, shop::Term("Achievement/" + achievementItemID + "_Des"));
    if (auto* bar = assignObjects.progressBar.Get()) bar->SetFillAmount(Fraction(data.ProgressValue, data.RequirementValue));
    SetLabel(assignObjects.progressValue,
             std::to_string(data.ProgressValue) + "/" +
                 std::to_string(controller->GetRequirementValueAchievementItem(achievementItemID)));
    if (engine::GameObject* root = assignObjects.listRewardRoot.Get()) {
        // Set runs again after each claim, so the old rewards are removed before those of the
        // current step are added.
        Extension::ClearAllChilds(root);
        for (const auto& reward : data.ListReward)
            if (engine::GameObject* row = Extension::AddChild(root, assignObjects.rewardItem, 0.8f))
                if (auto* item = row->GetComponent<rewards::RewardItem>()) item->Set(reward, true, true);
    }
    // A row of an achievement the player has no entry for cannot be claimed yet.
    const bool complete =
        view && controller->GetAchievementItemDataOnServer(achievementItemID) && data.ProgressValue >= data.RequirementValue;
    // With a view and a server entry, progress 10 of 10 is complete and 9 of 10 is not. The view
    // test comes first, so default data cannot count as complete.
    SetActive(assignObjects.completeAlert, complete);
    // Pressable either way: an unfinished step's press says why it pays nothing. Grey until then.
    SetInteractable(assignObjects.button, true);
    // The colour is set after the button is made interactable and is the visible sign of an
    // unfinished step.
    if (auto* button = assignObjects.button.Get())
        if (auto* face = button->GetComponent<engine::Image>())
            face->SetColor(complete ? kClaimColour : kNotDoneColour);
    if (auto* bg = assignObjects.bg.Get()) bg->SetColor(complete ? engine::Color(1, 1, 1, 1) : engine::Color(1, 1, 1, 0.6f));
}

// Asks the controller to claim, refreshes the row whether that worked or not, explains a refusal
// in an alert, and finally updates the rank area of the achievement screens found in the world.
void AchievementItemItem::ClaimQuestReward() {
    // Checked again by the controller: the same step may have been claimed on another screen
    // since this row was filled.
    auto* controller = AchievementDataController::Instance();
    const bool claimed = controller->ClaimAchievement(achievementItemID);
    // The claim runs code outside this class. If the row was destroyed meanwhile, its members must
    // not be touched.
    if (!IsAlive()) return;
    // Comes before the message is built, so a refusal quotes the fresh progress from `data`, for
    // example "3/10" in place of "{0}".
    Set();
    if (!claimed) {
        GetWorld().GetLog().Info("AchievementItemItem: \"" + achievementItemID + "\" is not claimable");
        std::string content = shop::ReplaceAll(shop::Term("Achievement/NotDoneContent"), "{0}",
                                               std::to_string(data.ProgressValue) + "/" +
                                                   std::to_string(controller->GetRequirementValueAchievementItem(achievementItemID)));
        DialogController::ShowConfirmAlertDialog(shop::Term("Achievement/NotDone"), content, true, false, nullptr, nullptr,
                                                 "Yes", "No");
    }
    // SetQuests is not called here: it would clear the list that holds this row while the row's
    // own handler is still running.
    for (auto* dialog : GetWorld().FindObjectsOfType<AchievementDialog>()) dialog->SetAchievementDetail();
}

void AchievementItemItem::RegisterTemplate(engine::Resources& resources) {
    resources.RegisterTemplate(kTemplate, [](engine::GameObject& root) {
        using shop::AddImage;
        using shop::AddText;
        engine::RectOf(root).SetSize({900, kHeight});
        auto* item = root.AddComponent<AchievementItemItem>();
        auto& a = item->assignObjects;
        engine::Image* bg = AddImage(root, "BG", {900, kHeight});
        // Decoration does not take presses; the background, face and alert mark all switch this
        // off.
        bg->raycastTarget = false;
        a.bg = bg;
        // Four units smaller than the background both ways, which leaves a border of 2 on each
        // side. Set recolours the background, not this face.
        engine::Image* tint = AddImage(bg->GetGameObject(), "Face", {896, kHeight - 4});
        tint->SetColor(engine::Color(0.18f, 0.21f, 0.3f, 1));
        tint->raycastTarget = false;
        a.icon = AddImage(root, "Icon", {84, 84}, {-395, 0});
        engine::Text* name = AddText(root, "Name", 18, {330, 34}, {-160, 30});
        name->alignment = engine::TextAnchor::MiddleLeft;
        a.name = name;
        engine::Text* description = AddText(root, "Description", 13, {330, 24}, {-160, 4});
        description->alignment = engine::TextAnchor::MiddleLeft;
        description->SetColor(engine::Color(0.75f, 0.78f, 0.85f, 1));
        a.description = description;
        a.progressBar = AddFillBar(root, "ProgressBar", {330, 22}, {-160, -30}, engine::Color(0.3f, 0.65f, 0.95f, 1));
        a.progressValue = AddText(root, "ProgressValue", 16, {330, 22}, {-160, -30});
        engine::GameObject* rewards = shop::UiObject(root, "ListReward", {420, 160}, {150, 0});
        // Shrinks the whole reward row. Set adds each reward at scale 0.8, so a reward appears at
        // 0.8 x 0.55 = 0.44 of its full size.
        rewards->GetTransform().SetLocalScale({0.55f, 0.55f, 1});
        auto* row = rewards->AddComponent<engine::HorizontalLayoutGroup>();
        row->spacing = 12;
        row->childAlignment = engine::TextAnchor::MiddleCenter;
        a.listRewardRoot = rewards;
        // `root` is passed both as the parent and as the object that receives the call, because
        // the component sits on it.
        engine::GameObject* claim =
            shop::AddButton(root, root, "ClaimButton", "Achievement/Claim", "ClaimQuestReward", {150, 60}, {360, 0});
        claim->GetComponent<engine::Image>()->SetColor(kClaimColour);
        a.button = claim;
        engine::Image* alert = AddImage(*claim, "CompleteAlert", {22, 22}, {68, 24});
        alert->SetColor(engine::Color(0.95f, 0.15f, 0.1f, 1));
        alert->raycastTarget = false;
        // Kept as an object rather than an image, since Set switches it on and off.
        a.completeAlert = &alert->GetGameObject();
    });
}

}  // namespace game::menu
