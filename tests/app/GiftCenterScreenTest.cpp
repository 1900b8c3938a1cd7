// The gift center as the player sees it in the window: opened from the menu with the mouse,
// its tabs switched by clicking them, and the day's check-in taken with its button.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/Engine.h"
#include "OffscreenView.h"

using GiftCenterScreen = vtest::OffscreenFixture;

namespace {

// Takes a fresh picture before writing it, so call it once the wait after a click is over. Its
// ASSERTs leave only this helper, and the test continues with the failure noted.
void Keep(vtest::OffscreenView& screen, const std::string& dir, const char* name) {
    ASSERT_TRUE(screen.Snap());
    ASSERT_TRUE(screen.Screenshot(dir + "/" + name));
    if (const char* keep = std::getenv("VEXMORA_KEEP_SCREENSHOTS")) screen.Screenshot(std::string(keep) + "/" + name);
}

}  // namespace

TEST_F(GiftCenterScreen, TabsSwitchWithTheMouseAndTheCheckInIsTakenOnce) {
    screen.StartGame(dir.Path());
    screen.EnterMenuAsGuest();
    screen.Click("MenuCanvas/Left/GiftCenterButton");
    screen.Seconds(1);
    const std::string main = "DialogRoot/GiftCenterDialog/Main/";
    // No tab has been clicked yet, so this checks which panel the dialog opens on.
    EXPECT_TRUE(screen.ui.Find(main + "DailyOnlinePanel")->ActiveInHierarchy());
    Keep(screen, dir.Path(), "gift-center-online.png");

    screen.Click(main + "DailyLoginTab");
    screen.Seconds(0.5f);
    EXPECT_TRUE(screen.ui.Find(main + "DailyLoginPanel")->ActiveInHierarchy());
    EXPECT_FALSE(screen.ui.Find(main + "DailyOnlinePanel")->ActiveInHierarchy());
    // The alert must be showing before the check-in, or its absence afterwards would prove
    // nothing.
    EXPECT_TRUE(screen.ui.Find(main + "DailyLoginTab/Alert")->ActiveSelf());
    screen.Click(main + "DailyLoginPanel/CheckInButton");
    screen.Seconds(1.5f);
    // back() on an empty list is undefined, so the test stops here if no dialog is showing.
    ASSERT_FALSE(screen.ui.ShowingDialogs().empty());
    EXPECT_EQ(screen.ui.ShowingDialogs().back(), "CongratulationDialog");
    screen.Click("DialogRoot/CongratulationDialog/Main/CloseButton");
    screen.Seconds(1.5f);
    EXPECT_TRUE(screen.ui.Find(main + "DailyLoginPanel/CheckedInButton")->ActiveSelf());
    // That the check-in can be taken once is shown by the buttons swapping: CheckInButton goes
    // inactive and CheckedInButton takes its place. No second press is tried.
    EXPECT_FALSE(screen.ui.Find(main + "DailyLoginPanel/CheckInButton")->ActiveSelf());
    EXPECT_FALSE(screen.ui.Find(main + "DailyLoginTab/Alert")->ActiveSelf());
    Keep(screen, dir.Path(), "gift-center-login.png");

    screen.Click(main + "FacebookTab");
    screen.Seconds(0.5f);
    // ActiveInHierarchy also requires every parent to be active, so it tells that the panel is
    // really open, while ActiveSelf above reads just the object's own flag.
    EXPECT_TRUE(screen.ui.Find(main + "FacebookPanel")->ActiveInHierarchy());
    Keep(screen, dir.Path(), "gift-center-share.png");
    screen.Click(main + "SocialTab");
    screen.Seconds(0.5f);
    EXPECT_TRUE(screen.ui.Find(main + "SocialPanel")->ActiveInHierarchy());
    Keep(screen, dir.Path(), "gift-center-like.png");
}
