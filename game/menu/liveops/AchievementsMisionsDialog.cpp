/*
 * Switches one dialog between two contents that lie in the same place. Showing the dialog opens
 * the achievements, and the tab buttons call the two Open operations, each of which turns the
 * other content off before turning its own on. The contents are built once with the template and
 * do their own filling, so no data passes through here.
 */
#include "game/menu/liveops/AchievementsMisionsDialog.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "game/menu/liveops/AchievementDialog.h"
#include "game/menu/liveops/DailyQuestDialog.h"
#include "game/shop/ShopUi.h"

namespace game::menu {

void AchievementsMisionsDialog::RegisterOps(engine::OpRegistrar<AchievementsMisionsDialog>& ops) {
    // The tab buttons in RegisterTemplate refer to these operations by the same strings.
    ops.Add("OpenAchievements", &AchievementsMisionsDialog::OpenAchievements);
    ops.Add("OpenDailyMision", &AchievementsMisionsDialog::OpenDailyMision);
}

// Runs on each showing, so a dialog left on the daily missions comes back on the achievements.
void AchievementsMisionsDialog::OnShowDialog() {
    GetWorld().GetLog().Info("AchievementsMisionsDialog: opening the achievements tab");
    OpenAchievements();
    GetWorld().GetLog().Info("AchievementsMisionsDialog: the achievements tab is open");
}

// A tab fills itself each time it becomes active.
void AchievementsMisionsDialog::OpenAchievements() {
    GetWorld().GetLog().Info("OpenAchievements");
    // The other tab goes off first, so the two overlapping contents are not active together. An
    // empty reference is skipped.
    if (auto* tab = DailyMisionsDialog.Get()) tab->SetActive(false);
    if (auto* tab = AchievementDialog.Get()) tab->SetActive(true);
}

void AchievementsMisionsDialog::OpenDailyMision() {
    GetWorld().GetLog().Info("OpenDailyMision");
    if (auto* tab = AchievementDialog.Get()) tab->SetActive(false);
    if (auto* tab = DailyMisionsDialog.Get()) tab->SetActive(true);
}

void AchievementsMisionsDialog::RegisterTemplate(engine::Resources& resources) {
    resources.RegisterTemplate(kTemplate, [](engine::GameObject& root) {
        AddDialogAnimator(root, DialogOption::AnimationType::Scale);
        auto* dialog = root.AddComponent<AchievementsMisionsDialog>();
        dialog->dialogOption.animationType = DialogOption::AnimationType::Scale;
        engine::GameObject* main = shop::AddDialogFrame(root, {980, 660});
        shop::AddButton(*main, root, "AchievementsTab", "Menu/Achievements", "OpenAchievements", {240, 56}, {-260, 295});
        shop::AddButton(*main, root, "DailyMissionsTab", "Menu/DailyQuests", "OpenDailyMision", {240, 56}, {0, 295});
        shop::AddButton(*main, root, "CloseButton", "X", "Close", {64, 64}, {455, 295});
        // Not named after the dialogs: a dialog is found by name anywhere under the dialog root.
        engine::GameObject* achievements = shop::UiObject(*main, "AchievementsContent", {980, 600}, {0, -20});
        // The qualified name is needed: inside this class plain `AchievementDialog` means the
        // member reference, which hides the class.
        game::menu::AchievementDialog::Build(*achievements);
        engine::GameObject* missions = shop::UiObject(*main, "DailyMissionsContent", {980, 600}, {0, -20});
        DailyQuestDialog::Build(*missions);
        // Both contents have the same size and position, so one must start switched off.
        missions->SetActive(false);
        dialog->AchievementDialog = achievements;
        dialog->DailyMisionsDialog = missions;
    });
}

}  // namespace game::menu
