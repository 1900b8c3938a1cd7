/*
 * Shows one daily quest and handles its buttons. Set copies the quest's current data from the
 * controller and derives everything visible from it, including which button appears; claiming goes
 * through the controller and then redraws the row and the points of each quest dialog. The Go
 * button works from the quest's ID alone, matching it against known parts and names to choose a
 * screen. The template starts with all buttons hidden, so a row has to be given an ID through Set
 * before it can be used.
 */
#include "game/menu/liveops/DailyQuestItem.h"

#include <algorithm>
#include <cctype>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "game/foundation/DialogController.h"
#include "game/foundation/Extension.h"
#include "game/menu/UIMenuController.h"
#include "game/menu/liveops/DailyQuestDialog.h"
#include "game/menu/liveops/LiveOpsUi.h"
#include "game/rewards/RewardItem.h"
#include "game/shop/ShopUi.h"

namespace game::menu {

using liveops::DailyQuestDataController;

namespace {

// The cast matters: std::tolower is undefined for negative values, which a plain char can hold for
// bytes outside ASCII.
std::string Lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

void DailyQuestItem::RegisterOps(engine::OpRegistrar<DailyQuestItem>& ops) {
    ops.Add("ClaimQuestReward", &DailyQuestItem::ClaimQuestReward);
    ops.Add("GoButton", &DailyQuestItem::GoButton);
}

void DailyQuestItem::Set(const std::string& id) {
    if (!id.empty()) dailyQuestID = id;
    auto* data = DailyQuestDataController::Instance();
    const auto* view = data->GetDailyQuestData(dailyQuestID);
    // An unknown ID leaves a default record in place of the previous quest's data, so nothing from
    // an earlier fill remains.
    dailyQuestData = view ? *view : DailyQuestDataController::DailyQuestData{};
    const auto& q = dailyQuestData;
    SetLabel(assignObjects.point, "+" + std::to_string(q.Point));
    if (auto* icon = assignObjects.icon.Get()) icon->SetSprite(QuestIconSprite(dailyQuestID));
    SetLabel(assignObjects.name, shop::Term("DailyQuest/" + dailyQuestID));
    SetLabel(assignObjects.description, q.Description);
    if (auto* bar = assignObjects.progressBar.Get()) bar->SetFillAmount(Fraction(q.ProgressValue, q.RequirementValue));
    SetLabel(assignObjects.progressValue, std::to_string(q.ProgressValue) + "/" + std::to_string(q.RequirementValue));
    if (engine::GameObject* root = assignObjects.listRewardRoot.Get()) {
        Extension::ClearAllChilds(root);
        for (const auto& reward : q.ListReward)
            if (engine::GameObject* row = Extension::AddChild(root, assignObjects.rewardItem, 0.8f))
                if (auto* item = row->GetComponent<rewards::RewardItem>()) item->Set(reward, true, true);
    }
    // At most one button shows. With 5 required, progress 3 shows Go, progress 5 shows Claim, and
    // 5 with the reward taken shows Complete. The test on view keeps an unknown quest from
    // counting as complete when its default numbers happen to be equal, and it then shows no
    // button.
    const bool complete = view && q.ProgressValue >= q.RequirementValue;
    SetActive(assignObjects.goButton, view && !complete);
    SetActive(assignObjects.claimButton, complete && !q.IsClaimedReward);
    SetActive(assignObjects.completeButton, complete && q.IsClaimedReward);
}

void DailyQuestItem::ClaimQuestReward() {
    // The controller checks again that the quest is complete and unclaimed: another screen
    // showing the same quest may have claimed it since this row was filled.
    const bool claimed = DailyQuestDataController::Instance()->ClaimQuest(dailyQuestID);
    // The claim can lead to this row being destroyed, so no member is touched before this check.
    if (!IsAlive()) return;
    // Runs after a refusal too, so the row catches up with what the controller holds. The empty
    // default argument keeps the current ID.
    Set();
    if (!claimed) GetWorld().GetLog().Info("DailyQuestItem: \"" + dailyQuestID + "\" is not claimable");
    // Only the points are redrawn; SetQuests would clear and rebuild the rows, including this one,
    // while its own handler is still running.
    for (auto* dialog : GetWorld().FindObjectsOfType<DailyQuestDialog>()) dialog->SetPointReward();
}

// Tries the groups in order and stops at the first match. The first three tests look for a part
// anywhere in the lowered ID, so one entry covers a whole family of quests; an ID that matches
// nothing does nothing.
void DailyQuestItem::GoButton() {
    const std::string id = Lower(dailyQuestID);
    UIMenuController* menu = UIMenuController::Current();
    auto contains = [&id](const char* part) { return id.find(part) != std::string::npos; };
    // These parts must be written in lower case, because they are searched for in the lowered ID.
    for (const char* battle : {"killenemy", "completematch", "victoryinmatch", "usingitem_bomb", "usingitem_health",
                               "usingitem_magnet", "usingitem_shield", "usingitem_rocket"})
        if (contains(battle)) {
            // The menu may be absent. The quest still counts as matched then, and the method
            // returns without opening anything.
            if (menu) menu->ShowMatchSettings();
            return;
        }
    if (contains("opentreasurechest")) {
        if (menu) menu->ShowTreasureChestPanel();
        return;
    }
    if (contains("playminigame")) {
        if (menu) menu->MinigamesButtonOnClick();
        return;
    }
    // Compared with the original ID as a whole, so upper and lower case matter here, unlike in the
    // tests above.
    static const std::pair<const char*, const char*> kZombieLevels[] = {
        {"DailyQuest_CompleteZombieLevelForest", "Zombie_Level_Forest"},
        {"DailyQuest_CompleteZombieLevelCity", "Zombie_Level_City"},
        {"DailyQuest_CompleteZombieLevelDesert", "Zombie_Level_Desert"},
    };
    for (const auto& [quest, level] : kZombieLevels) {
        if (dailyQuestID != quest) continue;
        // Showing the dialog directly lets it receive the quest's level. Without that template the
        // menu's own zombie dialog opens, and no level is passed to it.
        if (GetWorld().GetResources().HasTemplate("ZombieMatchSelectionDialog"))
            DialogController::Show("ZombieMatchSelectionDialog", {level}, nullptr, true, 1, false);
        else if (menu)
            menu->ShowZombieMatchDialog();
        return;
    }
}

void DailyQuestItem::RegisterTemplate(engine::Resources& resources) {
    resources.RegisterTemplate(kTemplate, [](engine::GameObject& root) {
        using shop::AddButton;
        using shop::AddImage;
        using shop::AddText;
        // kHeight is also what the quest dialog uses to size its column, so both follow when it
        // changes.
        engine::RectOf(root).SetSize({900, kHeight});
        root.AddComponent<engine::Image>()->SetColor(engine::Color(0.18f, 0.21f, 0.3f, 1));
        auto* item = root.AddComponent<DailyQuestItem>();
        auto& a = item->assignObjects;
        a.icon = AddImage(root, "Icon", {70, 70}, {-395, 12});
        engine::Text* point = AddText(root, "Point", 22, {80, 28}, {-395, -38});
        point->SetColor(engine::Color(1, 0.85f, 0.2f, 1));
        a.point = point;
        engine::Text* name = AddText(root, "Name", 16, {330, 40}, {-160, 33});
        name->alignment = engine::TextAnchor::MiddleLeft;
        a.name = name;
        engine::Text* description = AddText(root, "Description", 14, {330, 24}, {-160, 4});
        description->alignment = engine::TextAnchor::MiddleLeft;
        description->SetColor(engine::Color(0.75f, 0.78f, 0.85f, 1));
        a.description = description;
        a.progressBar = AddFillBar(root, "ProgressBar", {330, 22}, {-160, -30}, engine::Color(0.3f, 0.8f, 0.35f, 1));
        // Takes the same rectangle as the bar and is created after it, so the numbers lie on the
        // bar.
        a.progressValue = AddText(root, "ProgressValue", 16, {330, 22}, {-160, -30});
        engine::GameObject* rewards = shop::UiObject(root, "ListReward", {420, 160}, {150, 0});
        // Scaled by 0.55, the 420 by 160 strip takes about 231 by 88, which stays inside the row's
        // height of 110.
        rewards->GetTransform().SetLocalScale({0.55f, 0.55f, 1});
        auto* row = rewards->AddComponent<engine::HorizontalLayoutGroup>();
        row->spacing = 12;
        row->childAlignment = engine::TextAnchor::MiddleCenter;
        a.listRewardRoot = rewards;
        a.goButton = AddButton(root, root, "GoButton", "DailyQuest/Go", "GoButton", {150, 60}, {360, 0});
        engine::GameObject* claim =
            AddButton(root, root, "ClaimButton", "DailyQuest/Claim", "ClaimQuestReward", {150, 60}, {360, 0});
        claim->GetComponent<engine::Image>()->SetColor(engine::Color(0.95f, 0.6f, 0.1f, 1));
        a.claimButton = claim;
        engine::GameObject* complete = AddButton(root, root, "CompleteButton", "DailyQuest/Complete", "", {150, 60}, {360, 0});
        complete->GetComponent<engine::Image>()->SetColor(engine::Color(0.3f, 0.35f, 0.4f, 1));
        // Complete only reports a state, so its button cannot be pressed.
        complete->GetComponent<engine::Button>()->SetInteractable(false);
        a.completeButton = complete;
        for (auto* b : {a.goButton.Get(), claim, complete}) b->SetActive(false);
    });
}

}  // namespace game::menu
