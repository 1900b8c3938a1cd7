// The daily quests and achievements as the player sees them in the window: opened from the
// menu with the mouse, a complete quest claimed with its button, the two-tab dialog switched to
// its daily missions.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/Engine.h"
#include "game/liveops/DailyQuestDataController.h"
#include "OffscreenView.h"

using DailyQuestScreen = vtest::OffscreenFixture;

namespace {

// Saves the current picture as a PNG in the test's own directory. A failed ASSERT here only
// returns from this helper: the failure is recorded, but the calling test runs on to its next
// step.
void Keep(vtest::OffscreenView& screen, const std::string& dir, const char* name) {
    ASSERT_TRUE(screen.Snap());
    ASSERT_TRUE(screen.Screenshot(dir + "/" + name));
    // The extra copy is made only when the variable names a directory, and its result is ignored,
    // so a bad path there does not fail the test.
    if (const char* keep = std::getenv("VEXMORA_KEEP_SCREENSHOTS")) screen.Screenshot(std::string(keep) + "/" + name);
}

}  // namespace

TEST_F(DailyQuestScreen, AQuestIsClaimedWithTheMouseFromTheMenusDailyQuests) {
    screen.StartGame(dir.Path());
    screen.EnterMenuAsGuest();
    {
        auto use = screen.tw.Use();
        // Progress goes past the goal on purpose: 20 added against a goal of 15 shows as "20/15"
        // below, so the row displays the raw count without capping it.
        game::liveops::DailyQuestDataController::Instance()->IncreaseProgressDailyQuest("DailyQuest_KillEnemy", 20);
    }
    screen.Click("MenuCanvas/Left/DailyQuestButton");
    screen.Seconds(1);
    const std::string rows = "DialogRoot/DailyQuestsDialog/Main/ListDailyQuest/Content";
    engine::GameObject* list = screen.ui.Find(rows);
    ASSERT_TRUE(list);
    // front() below needs at least one child, so an empty list has to end the test here.
    ASSERT_FALSE(list->GetTransform().Children().empty());
    // The row's name is read from the live list, so the test relies on the kill quest being the
    // first row; the "Defeat enemies" check confirms it.
    const std::string first = rows + "/" + list->GetTransform().Children().front()->GetGameObject().Name();
    EXPECT_EQ(screen.ui.ReadText(first + "/Name"), "Defeat enemies");
    EXPECT_EQ(screen.ui.ReadText(first + "/ProgressValue"), "20/15");
    Keep(screen, dir.Path(), "daily-quests.png");

    screen.Click(first + "/ClaimButton");
    screen.Seconds(1.5f);
    // These 15 are the points gained by the claim, a separate number from the goal of 15 in
    // "20/15".
    EXPECT_EQ(screen.ui.ReadText("DialogRoot/DailyQuestsDialog/Main/PointArea/CurrentPoint"), "15");
    EXPECT_FALSE(screen.ui.ShowingDialogs().empty());
    EXPECT_EQ(screen.ui.ShowingDialogs().back(), "CongratulationDialog");
    screen.Click("DialogRoot/CongratulationDialog/Main/CloseButton");
    screen.Seconds(1);
    EXPECT_TRUE(screen.ui.Find(first + "/CompleteButton")->ActiveSelf());
    screen.Click("DialogRoot/DailyQuestsDialog/Main/CloseButton");
    screen.Seconds(1);

    screen.Click("MenuCanvas/Right/AchievementsMisionsButton");
    screen.Seconds(1);
    Keep(screen, dir.Path(), "achievements.png");
    screen.Click("DialogRoot/AchievementsMisionsDialog/Main/DailyMissionsTab");
    screen.Seconds(0.5f);
    const std::string tab = "DialogRoot/AchievementsMisionsDialog/Main/DailyMissionsContent";
    EXPECT_TRUE(screen.ui.Find(tab)->ActiveInHierarchy());
    EXPECT_FALSE(screen.ui.Find("DialogRoot/AchievementsMisionsDialog/Main/AchievementsContent")->ActiveInHierarchy());
    // The same 15 points appear in this second dialog, though the quest was claimed in the first
    // one.
    EXPECT_EQ(screen.ui.ReadText(tab + "/PointArea/CurrentPoint"), "15");
}
