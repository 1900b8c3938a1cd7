// The daily quests screen as the player uses it from the menu: rows in their three states,
// a claim paid once (also from a second screen still showing the quest as claimable), the
// points reaching a gift-pack slot that opens its pack once, the Go buttons' destinations, and
// fresh rows whenever the screen is shown again.
#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/anim/Animator.h"
#include "game/menu/UIMenuController.h"
#include "game/menu/liveops/DailyQuestDialog.h"
#include "game/menu/liveops/DailyQuestItem.h"
#include "game/rewards/OpenGiftPackDialog.h"
#include "MenuScreensFixture.h"

using game::liveops::AchievementDataController;
using game::liveops::DailyQuestDataController;
using game::menu::DailyQuestDialog;
using game::menu::DailyQuestItem;

namespace {

// The points are matched to the thresholds: 20 from the match quest reaches the first gift slot
// exactly and leaves the second, at 40, shut. The bomb quest gets no progress in the first test
// and so shows the Go state there.
constexpr const char* kQuests = R"({"MaxPoint":80,"GiftAtPoint":[20,40,60,80],"ListQuest":[
  {"ID":"DailyQuest_CompleteMatch","Point":20,"RequirementValue":2,"ListReward":[{"RewardID":"Gold","Quantity":300}]},
  {"ID":"DailyQuest_UsingItem_Bomb","Point":10,"RequirementValue":3,"ListReward":[{"RewardID":"Gem","Quantity":4}]}]})";

constexpr const char* kRows = "DialogRoot/DailyQuestsDialog/Main/ListDailyQuest/Content";

struct DailyQuestScreen : vtest::MenuScreens {
    void SetUp() override { Enter({.quests = kQuests}); }
    static DailyQuestDataController* Q() { return DailyQuestDataController::Instance(); }
    // The row of quest `id` under `rows`.
    engine::GameObject* Row(const std::string& rows, const std::string& id) {
        engine::GameObject* list = s.ui.Find(rows);
        if (!list) return nullptr;
        for (engine::Transform* child : list->GetTransform().Children())
            if (auto* item = child->GetGameObject().GetComponent<DailyQuestItem>())
                if (item->dailyQuestID == id && child->GetGameObject().ActiveSelf()) return &child->GetGameObject();
        return nullptr;
    }
    // Which of the row's three buttons shows.
    std::string State(engine::GameObject* row) {
        // A missing row becomes text, so a failed comparison prints the reason and the test does
        // not crash on null. Otherwise the first active button in this order names the state.
        if (!row) return "no row";
        for (const char* b : {"GoButton", "ClaimButton", "CompleteButton"})
            if (auto* t = row->GetTransform().Find(b); t && t->GetGameObject().ActiveSelf()) return b;
        return "none";
    }
    std::string Progress(engine::GameObject* row) {
        if (!row) return "";
        return row->GetTransform().Find("ProgressValue")->GetGameObject().GetComponent<engine::Text>()->GetText();
    }
};

}  // namespace

TEST_F(DailyQuestScreen, AQuestIsClaimedOnceAndItsPointsOpenTheFirstGiftPackOnce) {
    Q()->IncreaseProgressDailyQuest("DailyQuest_CompleteMatch", 3);  // past the requirement
    // The two-tab dialog's daily missions are filled now, before the claim.
    Open("Right/AchievementsMisionsButton");
    ASSERT_TRUE(s.Press("DialogRoot/AchievementsMisionsDialog/Main/DailyMissionsTab"));
    s.tw.Step(2);
    const std::string tabRows = "DialogRoot/AchievementsMisionsDialog/Main/DailyMissionsContent/ListDailyQuest/Content";
    engine::GameObject* staleRow = Row(tabRows, "DailyQuest_CompleteMatch");
    // The row stays referenced after its dialog closes and is claimed again later. It has to begin
    // as claimable, or that later check would prove nothing.
    ASSERT_EQ(State(staleRow), "ClaimButton");
    Close("AchievementsMisionsDialog");

    Open("Left/DailyQuestButton");
    engine::GameObject* row = Row(kRows, "DailyQuest_CompleteMatch");
    EXPECT_EQ(State(row), "ClaimButton");
    EXPECT_EQ(Progress(row), "3/2") << "progress past the requirement shows as it is";
    // 3 of 2 would be a fill of 1.5; the bar stops at 1.
    EXPECT_EQ(row->GetTransform().Find("ProgressBar/Fill")->GetGameObject().GetComponent<engine::Image>()->FillAmount(), 1.0f);
    EXPECT_EQ(State(Row(kRows, "DailyQuest_UsingItem_Bomb")), "GoButton");
    EXPECT_EQ(row->GetTransform().Find("Icon")->GetGameObject().GetComponent<engine::Image>()->SpriteName(),
              "Quest_CompleteMatch_Icon");
    const int gold = s.Gold();

    ASSERT_TRUE(s.Press(std::string(kRows) + "/" + row->Name() + "/ClaimButton"));
    s.tw.StepSeconds(1);
    // The same row object is read before and after, so the claim must refresh it in place.
    EXPECT_EQ(State(row), "CompleteButton");
    EXPECT_EQ(s.Gold(), gold + 300);
    // Either sign is enough, so the check does not depend on whether the dialog is still up after
    // the second just stepped.
    EXPECT_TRUE(s.Showing({"CongratulationDialog", {}}) || !s.Congratulations().empty());
    auto stored = s.StoredJson("DailyQuestData");
    // One claim reaches two stored records: the points and the claimed mark in one, and progress
    // on the daily-quest achievement in the other.
    EXPECT_EQ(stored["CurrentPoint"], 20);
    EXPECT_EQ(stored["ListQuest"][0]["IsClaimedReward"], true);
    EXPECT_EQ(s.StoredJson("AchievementData")["ListAchievementItem"].dump().find("Achievement_CompleteDailyQuest") !=
                  std::string::npos,
              true);
    EXPECT_EQ(AchievementDataController::Instance()->GetAchievementItemDataOnServer("Achievement_CompleteDailyQuest")->ProgressValue, 1);
    EXPECT_EQ(s.Read("DialogRoot/DailyQuestsDialog/Main/PointArea/CurrentPoint"), "20");

    // The screen still showing the quest as claimable pays nothing more.
    staleRow->GetComponent<DailyQuestItem>()->ClaimQuestReward();
    s.tw.StepSeconds(1);
    EXPECT_EQ(s.Gold(), gold + 300);
    EXPECT_EQ(s.Balances()["GO"], gold + 300);
    // A second grant would make 40 points and open slot 2 as well.
    EXPECT_EQ(s.StoredJson("DailyQuestData")["CurrentPoint"], 20);
    EXPECT_EQ(AchievementDataController::Instance()->GetAchievementItemDataOnServer("Achievement_CompleteDailyQuest")->ProgressValue, 1);
    EXPECT_EQ(State(staleRow), "CompleteButton") << "the stale row shows what is true now";
    game::DialogController::CloseAllDialogs();
    s.tw.StepSeconds(1);

    // 20 points open slot 1 (threshold 20) and no other.
    Open("Left/DailyQuestButton");
    const std::string area = "DialogRoot/DailyQuestsDialog/Main/PointArea/";
    // A slot counts as open when its button takes presses and its animator plays the alert loop;
    // one without the other gives false. The index counts from 0, so slotOpen(0) looks at
    // GiftPack_01. The object is looked up again on each call.
    auto slotOpen = [&](int i) {
        auto* slot = s.ui.Find(area + DailyQuestDialog::kGiftPackNames[i]);
        return slot->GetComponent<engine::Button>()->Interactable() &&
               slot->GetComponent<engine::Animator>()->GetCurrentStateInfo(0).IsName("AlertLoop");
    };
    EXPECT_TRUE(slotOpen(0));
    EXPECT_FALSE(slotOpen(1));
    ASSERT_TRUE(s.Press(area + "GiftPack_01"));
    s.tw.Step(2);
    EXPECT_EQ(s.StoredJson("DailyQuestData")["GiftPackRewardClaimed"], nlohmann::json::parse("[true,false,false,false]"));
    EXPECT_TRUE(s.ui.Find("DialogRoot/OpenGiftPackDialog"));
    EXPECT_FALSE(slotOpen(0)) << "taken today";
    // A second claim of the taken slot opens no pack.
    const size_t packs = s.tw->FindObjectsOfType<game::rewards::OpenGiftPackDialog>().size();
    // Calls the handler directly, because the taken slot no longer counts as open. The number of
    // pack dialogs is compared with the one taken just before, as the first pack's dialog may
    // still exist.
    s.ui.Find("DialogRoot/DailyQuestsDialog/Main")->GetComponent<DailyQuestDialog>()->ClaimGiftPackReward(
        s.ui.Find(area + "GiftPack_01"));
    s.tw.Step(2);
    EXPECT_EQ(s.tw->FindObjectsOfType<game::rewards::OpenGiftPackDialog>().size(), packs);
}

// The number in the name counts from 1 and the result from 0: GiftPack_03 gives 2, and Pack_02_Big
// gives 1 because the text after the number is ignored. With four slots, 00 and 05 fall outside 1
// to 4 and give -1, as do names without an underscore or without digits right after it.
TEST_F(DailyQuestScreen, SlotsAreNamedByTheNumberAfterTheFirstUnderscore) {
    struct Case {
        const char* name;
        int slot;
    } cases[] = {{"GiftPack_01", 0}, {"GiftPack_03", 2}, {"GiftPack_4", 3},   {"Pack_02_Big", 1},
                 {"GiftPack_05", -1}, {"GiftPack_00", -1}, {"GiftPack", -1}, {"GiftPack_x1", -1}, {"GiftPack_", -1}};
    for (const Case& c : cases) EXPECT_EQ(DailyQuestDialog::SlotOf(c.name), c.slot) << c.name;
}

TEST_F(DailyQuestScreen, GoLeadsToTheScreenWhereTheQuestIsPlayed) {
    Open("Left/DailyQuestButton");
    engine::GameObject* row = Row(kRows, "DailyQuest_UsingItem_Bomb");
    ASSERT_TRUE(row);
    // One row stands in for the others: GoButton goes by the dailyQuestID held when it is called,
    // so writing another ID sends the same row elsewhere.
    auto* item = row->GetComponent<DailyQuestItem>();
    struct Case {
        const char* id;
        const char* dialog;     // the screen that opens, with its parameter
        const char* parameter;
    } cases[] = {
        {"DailyQuest_KillEnemy", "GoToBattleDialog", ""},
        {"DailyQuest_UsingItem_Rocket", "GoToBattleDialog", ""},
        {"DailyQuest_CompleteZombieLevelCity", "ZombieMatchSelectionDialog", "Zombie_Level_City"},
        {"DailyQuest_CompleteZombieLevelDesert", "ZombieMatchSelectionDialog", "Zombie_Level_Desert"},
    };
    for (const Case& c : cases) {
        // Clears the screen the last case opened, so Showing cannot be met by a leftover. Two
        // cases in a row expect the same dialog, and the second would otherwise prove nothing.
        game::DialogController::CloseAllDialogs();
        s.tw.StepSeconds(1);
        item->dailyQuestID = c.id;
        item->GoButton();
        s.tw.StepSeconds(1);
        // A screen not built yet is named by the menu instead.
        if (s.tw->GetResources().HasTemplate(c.dialog)) {
            std::vector<std::string> parameters;
            // A text that ends at its first character means no parameter, so the expected list
            // stays empty instead of holding one blank entry.
            if (*c.parameter) parameters.push_back(c.parameter);
            EXPECT_TRUE(s.Showing({c.dialog, parameters})) << c.id;
        } else {
            EXPECT_TRUE(s.W().Log().Has(std::string("UIMenuController: \"") + c.dialog + "\" is not built yet")) << c.id;
        }
    }
    // The wheel quest shows the menu's wheel panel.
    item->dailyQuestID = "DailyQuest_PlayMiniGame";
    item->GoButton();
    s.tw.StepSeconds(1);
    // The panel reference may be null; then the log line is the proof that the menu was asked to
    // show it.
    if (auto* wheel = game::menu::UIMenuController::Current()->assignObjects.miniGamePanel.Get())
        EXPECT_TRUE(wheel->ActiveInHierarchy());
    else
        EXPECT_TRUE(s.W().Log().Has("UIMenuController: \"MiniGamePanel\" is not built yet"));
    // The chest quest shows the menu's chest panel.
    item->dailyQuestID = "DailyQuest_OpenTreasurechest";
    item->GoButton();
    s.tw.StepSeconds(1);
    engine::GameObject* panel = s.ui.Find("MenuCanvas/OpenTreasureChestPanel(Clone)");
    if (!panel) panel = s.ui.Find("MenuCanvas/OpenTreasureChestPanel");
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->ActiveInHierarchy());
    // A quest no screen serves goes nowhere.
    const auto before = s.DialogNames();
    item->dailyQuestID = "DailyQuest_Unknown";
    item->GoButton();
    s.tw.StepSeconds(1);
    // Compares the whole list of names, so a dialog that opened and one that closed would both
    // show up.
    EXPECT_EQ(s.DialogNames(), before);
}

TEST_F(DailyQuestScreen, AScreenShownAgainListsFreshRows) {
    Open("Left/DailyQuestButton");
    EXPECT_EQ(Progress(Row(kRows, "DailyQuest_UsingItem_Bomb")), "0/3");
    Close("DailyQuestsDialog");
    // The progress moves while the screen is closed, so 3/3 has to come from rows filled on the
    // second showing.
    Q()->IncreaseProgressDailyQuest("DailyQuest_UsingItem_Bomb", 3);
    Open("Left/DailyQuestButton");
    engine::GameObject* row = Row(kRows, "DailyQuest_UsingItem_Bomb");
    EXPECT_EQ(Progress(row), "3/3");
    // Reaching the requirement exactly is enough: 3 of 3 is claimable.
    EXPECT_EQ(State(row), "ClaimButton");
    // The count includes inactive children, so hiding the old rows would not pass.
    EXPECT_EQ(s.ui.Find(kRows)->GetTransform().Children().size(), 2u) << "the old rows are gone";
}
