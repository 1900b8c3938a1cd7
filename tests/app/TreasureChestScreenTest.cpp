// The treasure chest as the player sees it in the window: the menu's chest button opens the
// chest dialog, and its open button, after the rewarded video, opens the chest and starts the
// countdown shown on both.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/Engine.h"
#include "OffscreenView.h"

using TreasureChestScreen = vtest::OffscreenFixture;

namespace {

void Keep(vtest::OffscreenView& screen, const std::string& dir, const char* name) {
    ASSERT_TRUE(screen.Snap());
    ASSERT_TRUE(screen.Screenshot(dir + "/" + name));
    if (const char* keep = std::getenv("VEXMORA_KEEP_SCREENSHOTS")) screen.Screenshot(std::string(keep) + "/" + name);
}

}  // namespace

TEST_F(TreasureChestScreen, TheChestOpensFromTheMenusDialogAfterTheVideo) {
    screen.StartGame(dir.Path());
    screen.EnterMenuAsGuest();
    const std::string button = "MenuCanvas/Left/TreasureChestButton";
    ASSERT_TRUE(screen.ui.Find(button + "/TreasureChestCountdown(Clone)/Open"));
    EXPECT_TRUE(screen.ui.Find(button + "/TreasureChestCountdown(Clone)/Open")->ActiveSelf());
    screen.Click(button);
    screen.Seconds(0.5f);
    ASSERT_FALSE(screen.ui.ShowingDialogs().empty());
    EXPECT_EQ(screen.ui.ShowingDialogs().back(), "OpenTreasureChestDialog");
    const std::string dialog = "DialogRoot/OpenTreasureChestDialog/Main";
    EXPECT_EQ(screen.ui.ReadText(dialog + "/OpenButton/Text"), "Open");
    Keep(screen, dir.Path(), "treasure-chest.png");

    screen.Click(dialog + "/OpenButton");
    ASSERT_TRUE(screen.FramesUntil(
        [&] { return !screen.ui.ShowingDialogs().empty() && screen.ui.ShowingDialogs().back() == "CongratulationDialog"; },
        400, "the chest's rewards"));
    screen.Click("DialogRoot/CongratulationDialog/Main/CloseButton");
    screen.Seconds(1.5f);
    EXPECT_EQ(screen.ui.ReadText(dialog + "/OpenButton/Text").substr(0, 4), "00:5");
    EXPECT_TRUE(screen.ui.Find(button + "/TreasureChestCountdown(Clone)/TimeRemaining")->ActiveSelf());
    EXPECT_FALSE(screen.ui.Find(button + "/TreasureChestCountdown(Clone)/Open")->ActiveSelf());
    Keep(screen, dir.Path(), "treasure-chest-counting.png");
}
