// The main menu in the window, played with the mouse: a new player reaches it after the
// first-time setup, opens the battle dialog and the top-up dialog from their buttons and comes
// back to the menu each time.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/Engine.h"
#include "OffscreenView.h"

using namespace engine;

namespace {

class MenuScreen : public vtest::OffscreenFixture {
protected:
    void SetUp() override {
        OffscreenFixture::SetUp();
        screen.StartGame(dir.Path());
        screen.EnterMenuAsNewPlayer("Rook");
        ASSERT_FALSE(HasFailure());
    }
};

TEST_F(MenuScreen, TheMenuLeadsToTheBattleAndTopUpDialogsAndBackWithTheMouse) {
    ASSERT_TRUE(screen.Snap());
    EXPECT_GT(screen.Colours(), 8u);
    const std::vector<uint8_t> home = screen.rgba;
    EXPECT_EQ(screen.ui.ReadText("MenuCanvas/Upper/CharacterBaseInfo/CharacterName"), "Rook");
    // Every part of the menu lies inside the screen.
    for (const char* path : {"MenuCanvas/Upper/CharacterBaseInfo", "MenuCanvas/Upper", "MenuCanvas/Left",
                             "MenuCanvas/Right", "MenuCanvas/Bottom/BattleButton", "MenuCanvas/Upper/SettingsButton"}) {
        Rect r = screen.ScreenRectOf(path);
        if (r.width == 0) continue;
        EXPECT_GE(r.x, 0) << path;
        EXPECT_LE(r.XMax(), 1280) << path;
        EXPECT_GE(r.y, 0) << path;
        EXPECT_LE(r.YMax(), 720) << path;
    }
    if (const char* keep = std::getenv("VEXMORA_KEEP_SCREENSHOT")) screen.Screenshot(std::string(keep) + "-menu.png");

    screen.Click("MenuCanvas/Bottom/BattleButton");
    screen.Seconds(1);
    ASSERT_EQ(screen.ui.ShowingDialogs(), std::vector<std::string>{"GoToBattleDialog"});
    ASSERT_TRUE(screen.Snap());
    EXPECT_NE(screen.rgba, home);
    if (const char* keep = std::getenv("VEXMORA_KEEP_SCREENSHOT")) screen.Screenshot(std::string(keep) + "-battle.png");
    screen.Click("DialogRoot/GoToBattleDialog/Main/CloseButton");
    screen.Seconds(1);
    EXPECT_TRUE(screen.ui.ShowingDialogs().empty());

    screen.Click("MenuCanvas/Upper/GemButton");
    screen.Seconds(1);
    ASSERT_EQ(screen.ui.ShowingDialogs(), std::vector<std::string>{"TopUpDialog"});
    if (const char* keep = std::getenv("VEXMORA_KEEP_SCREENSHOT")) screen.Screenshot(std::string(keep) + "-topup.png");
    screen.Click("DialogRoot/TopUpDialog/Main/CloseButton");
    screen.Seconds(1);
    EXPECT_TRUE(screen.ui.ShowingDialogs().empty());
    ASSERT_TRUE(screen.Snap());
    EXPECT_EQ(screen.Scene(), "Menu");
}

// The help labels beside the character, zombie and shop buttons are out at home; the first
// stand's panel the player opens with the mouse fades them all away.
TEST_F(MenuScreen, TheHelpLabelsShowAtHomeAndGoWhenTheCharacterPanelOpens) {
    const char* labels[] = {"CharacterHelp", "ZombieHelp", "ShopHelp"};
    auto showing = [&](const char* label) {
        auto use = screen.tw.Use();
        engine::GameObject* go = screen.ui.Find(std::string("MenuCanvas/HelpLabels/") + label + "/Bubble");
        return go && go->ActiveInHierarchy();
    };
    for (const char* label : labels) EXPECT_TRUE(showing(label)) << label;
    EXPECT_EQ(screen.ui.ReadText("MenuCanvas/HelpLabels/ZombieHelp/Bubble/Text"), "Survive the zombie waves");
    ASSERT_TRUE(screen.Snap());
    if (const char* keep = std::getenv("VEXMORA_KEEP_SCREENSHOT")) screen.Screenshot(std::string(keep) + "-help.png");

    screen.Click("MenuCanvas/Bottom/CharacterButton");
    screen.Seconds(2);
    for (const char* label : labels) EXPECT_FALSE(showing(label)) << label;
    ASSERT_TRUE(screen.Snap());
    if (const char* keep = std::getenv("VEXMORA_KEEP_SCREENSHOT")) screen.Screenshot(std::string(keep) + "-help-gone.png");
}

}  // namespace
