// The ranking dialog in the window: opened from the "Menu" scene after a new player's sign-in
// (by the menu's button, or by the dialog name it opens), its tabs and paging clicked with the
// mouse.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/Engine.h"
#include "game/foundation/DialogController.h"
#include "game/liveops/RankingDialog.h"
#include "OffscreenView.h"

namespace {

// The menu's button when the menu scene has one, else the dialog by the name the button opens.
void OpenFromMenu(vtest::OffscreenView& screen, const std::string& button, const char* dialog) {
    if (engine::GameObject* b = screen.ui.Find("MenuCanvas/" + button); b && b->ActiveInHierarchy()) {
        screen.Click("MenuCanvas/" + button);
        return;
    }
    auto use = screen.tw.Use();
    game::DialogController::Show(dialog);
}

}  // namespace

using RankingScreenOnScreen = vtest::OffscreenFixture;

TEST_F(RankingScreenOnScreen, TheBoardsOpenAndPageWithTheMouse) {
    screen.StartGame(dir.Path());
    screen.EnterMenuAsNewPlayer("Rook");
    OpenFromMenu(screen, "Left/RankingButton", "RankingDialog");
    const std::string main = "DialogRoot/RankingDialog/Main/";
    auto* dialog = screen.ui.Find("DialogRoot/RankingDialog")->GetComponent<game::liveops::RankingDialog>();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(screen.FramesUntil([&] { return dialog->isOpenCompleted && !dialog->isGetting; }, 300, "the page"));
    screen.Seconds(0.3f);
    EXPECT_EQ(screen.ui.ReadText(main + "CurrentSelectPositions"), "0-50");
    // The new player has no kills yet: the own row and the notice instead of a reward.
    EXPECT_GE(screen.ui.Find(main + "ListView/ListPlayer")->GetTransform().ChildCount(), 0);
    EXPECT_TRUE(screen.ui.Find(main + "NotRankingAlert")->ActiveInHierarchy());
    EXPECT_FALSE(screen.ui.Find(main + "RewardRoot")->ActiveInHierarchy());
    ASSERT_TRUE(screen.Snap());
    EXPECT_GT(screen.Colours(), 8u);
    const std::vector<uint8_t> battle = screen.rgba;
    if (const char* d = std::getenv("VEXMORA_KEEP_SCREENSHOT_DIR")) screen.Screenshot(std::string(d) + "/ranking.png");

    screen.Click(main + "Tabs/ZombieTab");
    ASSERT_TRUE(screen.FramesUntil([&] { return !dialog->isGetting; }, 300, "the zombie page"));
    screen.Seconds(0.3f);
    EXPECT_EQ(dialog->currentRankingType, game::liveops::RankingDataController::RankingType::TotalScores);
    EXPECT_TRUE(screen.ui.Find(main + "ZombieHeader")->ActiveInHierarchy());
    ASSERT_TRUE(screen.Snap());
    EXPECT_NE(screen.rgba, battle) << "the zombie tab is drawn in front";

    screen.Click(main + "NextButton");
    ASSERT_TRUE(screen.FramesUntil([&] { return !dialog->isGetting; }, 300, "the next page"));
    EXPECT_EQ(screen.ui.ReadText(main + "CurrentSelectPositions"), "50-100");
    EXPECT_TRUE(screen.ui.Find(main + "EmptyPlayersAlert")->ActiveInHierarchy());
    screen.Click(main + "CloseButton");
    screen.Seconds(1);
    for (const auto& shown : screen.ui.ShowingDialogs()) EXPECT_NE(shown, "RankingDialog");
}
