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
        screen.SignInAsGuest();
        ASSERT_TRUE(screen.FramesUntil([&] { return screen.Scene() == "FirstSetCharacterInfo"; }, 900, "the setup"));
        screen.Seconds(0.5f);
        screen.Click("FirstSetCharacterInfoCanvas/NickNameInput");
        screen.Type("Rook");
        screen.Click("FirstSetCharacterInfoCanvas/GoButton");
        ASSERT_TRUE(screen.FramesUntil([&] { return screen.Scene() != "FirstSetCharacterInfo"; }, 900, "the training"));
        // The training's end takes the player to the menu.
        {
            auto use = screen.tw.Use();
            screen.tw->Scenes().Load("Menu");
        }
        ASSERT_TRUE(screen.FramesUntil([&] { return screen.Scene() == "Menu"; }, 60, "the menu"));
        // The first menu after a login shows the operators' notices and the tournaments; the
        // player closes each, top first.
        screen.Seconds(1.5f);
        for (int i = 0; i < 5 && !screen.ui.ShowingDialogs().empty(); ++i) {
            screen.Click("DialogRoot/" + screen.ui.ShowingDialogs().back() + "/Main/CloseButton");
            screen.Seconds(1);
        }
        ASSERT_TRUE(screen.ui.ShowingDialogs().empty());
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

}  // namespace
