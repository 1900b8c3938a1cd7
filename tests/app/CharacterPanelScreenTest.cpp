// The character panel as the player sees it in the window: opened from the menu's character
// button, the skins paged with the arrow, a point spent on a stat with the mouse.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/Engine.h"
#include "game/character/CharacterDataController.h"
#include "OffscreenView.h"

using CharacterPanelScreen = vtest::OffscreenFixture;

TEST_F(CharacterPanelScreen, ThePanelOpensFromTheMenuAndAPointIsSpentWithTheMouse) {
    using CDC = game::character::CharacterDataController;
    screen.StartGame(dir.Path());
    screen.EnterMenuAsGuest([&] { CDC::Instance()->dataOnServer.Points = 1; });

    const std::string panel = "MenuCanvas/CharacterPanel(Clone)/Main/";
    screen.Click("MenuCanvas/Bottom/CharacterButton");
    screen.Seconds(1.5f);
    EXPECT_EQ(screen.ui.ReadText(panel + "Info/Points"), "1");
    screen.Click(panel + "Skins/NextButton");
    screen.Seconds(0.5f);
    EXPECT_EQ(screen.ui.ReadText(panel + "Skins/SkinName"), "Scout");
    screen.Click(panel + "Info/ValuesRoot/CharacterValueItem(Clone)/UpgradeButton");
    screen.Seconds(0.5f);
    {
        auto use = screen.tw.Use();
        EXPECT_EQ(CDC::Instance()->dataOnServer.UpgradedHealth, 1) << "the first row is the health";
        EXPECT_EQ(CDC::Instance()->dataOnServer.Points, 0);
    }
    EXPECT_EQ(screen.ui.ReadText(panel + "Info/Points"), "0");
    ASSERT_TRUE(screen.Snap());
    EXPECT_GT(screen.Colours(), 8u);
    ASSERT_TRUE(screen.Screenshot(dir.Path() + "/character.png"));
    if (const char* keep = std::getenv("VEXMORA_KEEP_SCREENSHOT")) screen.Screenshot(keep);
    screen.Click(panel + "BackButton");
    screen.Seconds(1.5f);
    auto use = screen.tw.Use();
    EXPECT_FALSE(screen.ui.Find("MenuCanvas/CharacterPanel(Clone)/Main")->ActiveInHierarchy());
}
