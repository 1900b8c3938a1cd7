/*
 * Fills the achievements screen from AchievementDataController, which holds the views, the
 * player's rank and the base tables. Being enabled runs Set, which rebuilds the rows and then the
 * rank area; a row that handles a claim calls SetAchievementDetail alone. Build creates the parts
 * on a given parent and stores references to them, so the same content serves a dialog of its own
 * and a tab.
 */
#include "game/menu/liveops/AchievementDialog.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "game/economy/EconomyDialogs.h"
#include "game/foundation/DialogController.h"
#include "game/foundation/Extension.h"
#include "game/liveops/AchievementDataController.h"
#include "game/menu/liveops/AchievementItemItem.h"
#include "game/menu/liveops/LiveOpsUi.h"
#include "game/shop/ShopUi.h"

namespace game::menu {

using liveops::AchievementDataController;

namespace {

// Used both for laying out the column in Build and for its height in SetQuests; the two must
// agree.
constexpr float kRowSpacing = 8;

std::string BonusText(float value) { return "+" + economy::ShortestText(value) + "%"; }

}  // namespace

void AchievementDialog::RegisterOps(engine::OpRegistrar<AchievementDialog>& ops) {
    ops.Add("Set", &AchievementDialog::Set);
}

void AchievementDialog::Set() {
    SetQuests();
    SetAchievementDetail();
}

void AchievementDialog::SetQuests() {
    engine::GameObject* root = assignObjects.listAchievementItemRoot.Get();
    if (!root) return;
    // Set runs on each showing, so the old rows go first; otherwise the list would grow by a full
    // set every time.
    Extension::ClearAllChilds(root);
    const auto& views = AchievementDataController::Instance()->listAchievementItemData;
    for (const auto& view : views)
        if (engine::GameObject* row = Extension::AddChild(root, assignObjects.achievementItemItem))
            if (auto* item = row->GetComponent<AchievementItemItem>()) item->Set(view.ID);
    // The height is worked out from the number of views, not from the rows that were really made.
    FitColumn(root, int(views.size()), AchievementItemItem::kHeight, kRowSpacing);
}

void AchievementDialog::SetAchievementDetail() {
    auto* c = AchievementDataController::Instance();
    const auto& d = c->dataOnServer;
    const auto& ranks = c->baseData.RankBaseData;
    // Past the table (or with none) the last row names the rank.
    std::string rankName;
    // Ranks count from 1 and the table from 0: rank 1 reads row 0, and with five rows rank 7 gives
    // 6, clamped to 4. Rank 0 gives -1 and is raised to row 0. The empty check must come first,
    // since an upper bound of -1 would lie below the lower one, which std::clamp does not allow;
    // the name then stays empty.
    if (!ranks.empty()) rankName = ranks[size_t(std::clamp(d.CurrentAchievementRank - 1, 0, int(ranks.size()) - 1))].RankName;
    SetLabel(assignObjects.achievementRankName, rankName);
    if (auto* icon = assignObjects.currentRankIcon.Get())
        icon->SetSprite("achievement_rank_" + std::to_string(d.CurrentAchievementRank) + "_icon");
    // The top rank has no successor, so both icons show the same rank there. Below it, rank 3
    // shows the icon of rank 4.
    if (auto* icon = assignObjects.nextRankIcon.Get())
        icon->SetSprite("achievement_rank_" + std::to_string(c->IsMaxRank() ? d.CurrentAchievementRank
                                                                           : d.CurrentAchievementRank + 1) +
                        "_icon");
    const int maxEXP = c->GetMaxEXP();
    // At the top rank the bar stays full.
    float fill = c->IsMaxRank() ? 1.0f : Fraction(d.CurrentAchievementEXP, maxEXP);
    if (auto* bar = assignObjects.expAchievementProgessBar.Get()) bar->SetFillAmount(fill);
    // Unlike the bar, the label is not forced at the top rank: it still shows the stored EXP and
    // the controller's maximum.
    SetLabel(assignObjects.expAchievementValue, std::to_string(d.CurrentAchievementEXP) + "/" + std::to_string(maxEXP));
    const auto& b = c->baseData.BonusBaseData;
    SetLabel(assignObjects.healthBonus, BonusText(b.Health.FinalValue));
    SetLabel(assignObjects.armorBonus, BonusText(b.Armor.FinalValue));
    SetLabel(assignObjects.moveSpeedBonus, BonusText(b.MoveSpeed.FinalValue));
    SetLabel(assignObjects.dodgeBonus, BonusText(b.Dodge.FinalValue));
}

// The component goes on `parent` itself, so enabling that object is what fills the screen.
AchievementDialog* AchievementDialog::Build(engine::GameObject& parent) {
    using shop::AddImage;
    using shop::AddText;
    auto* dialog = parent.AddComponent<AchievementDialog>();
    // A reference, so the assignments below write straight into the component.
    auto& a = dialog->assignObjects;
    engine::GameObject* area = shop::UiObject(parent, "RankArea", {920, 130}, {0, 180});
    a.currentRankIcon = AddImage(*area, "CurrentRankIcon", {80, 80}, {-410, 10});
    a.achievementRankName = AddText(*area, "RankName", 26, {300, 36}, {-200, 36});
    a.expAchievementProgessBar =
        AddFillBar(*area, "EXPBar", {300, 22}, {-200, 0}, engine::Color(0.3f, 0.65f, 0.95f, 1));
    a.expAchievementValue = AddText(*area, "EXPValue", 16, {300, 22}, {-200, 0});
    a.nextRankIcon = AddImage(*area, "NextRankIcon", {56, 56}, {-10, 10});
    struct Bonus {
        const char* name;
        const char* term;
        engine::Ref<engine::Text>* slot;
    };
    // Ties each label's object name and term to the reference that receives its value text. A
    // further bonus needs an entry here and a SetLabel in SetAchievementDetail.
    const Bonus bonuses[] = {{"HealthBonus", "Achievement/Health", &a.healthBonus},
                             {"ArmorBonus", "Achievement/Armor", &a.armorBonus},
                             {"MoveSpeedBonus", "Achievement/MoveSpeed", &a.moveSpeedBonus},
                             {"DodgeBonus", "Achievement/Dodge", &a.dodgeBonus}};
    float x = 110;
    for (const Bonus& bonus : bonuses) {
        shop::AddTermText(*area, std::string(bonus.name) + "Label", 16, {100, 24}, {x, 24}, bonus.term);
        *bonus.slot = AddText(*area, bonus.name, 24, {100, 32}, {x, -6});
        (*bonus.slot)->SetColor(engine::Color(0.4f, 0.95f, 0.45f, 1));
        // The centres fall at 110, 215, 320 and 425; texts 100 wide leave a gap of 5 between
        // neighbours.
        x += 105;
    }
    a.listAchievementItemRoot = AddScrollColumn(parent, "ListAchievement", {920, 380}, {0, -80}, kRowSpacing);
    return dialog;
}

void AchievementDialog::RegisterTemplate(engine::Resources& resources) {
    resources.RegisterTemplate(kTemplate, [](engine::GameObject& root) {
        DialogController::AddDialogAnimator(root, DialogController::DialogOption::AnimationType::Scale);
        auto* dialog = root.AddComponent<DialogController>();
        dialog->dialogOption.animationType = DialogController::DialogOption::AnimationType::Scale;
        engine::GameObject* main = shop::AddDialogFrame(root, {980, 660});
        shop::AddTermText(*main, "Title", 36, {600, 50}, {0, 295}, "Menu/Achievements");
        // The button sits on the frame but is given `root`, which holds the DialogController; the
        // AchievementDialog component is on `main`.
        shop::AddButton(*main, root, "CloseButton", "X", "Close", {64, 64}, {455, 295});
        Build(*main);
    });
}

}  // namespace game::menu
