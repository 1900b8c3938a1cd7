// The settings dialog in the window: opened over the menu, its switches and log out pressed
// with the mouse.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/Engine.h"
#include "game/foundation/AudioController.h"
#include "game/foundation/DialogController.h"
#include "OffscreenView.h"

using SettingsScreen = vtest::OffscreenFixture;

namespace {
const std::string kDialog = "DialogRoot/SettingsDialog/Main/";
}

TEST_F(SettingsScreen, TheSwitchesTurnWithTheMouseAndLogOutReturnsToTheLoginButtons) {
    screen.StartGame(dir.Path());
    screen.Frames(2);
    screen.Click("PrivacyPolicyDialog/Main/AgreeButton");
    screen.Seconds(0.5f);
    screen.Click("LenguajeDialog/Main/OKButton");
    screen.Seconds(0.5f);
    screen.Click("LoginCanvas/LoginButtons/GuestButton");
    auto scene = [&] { return screen.tw->Scenes().ActiveName(); };
    ASSERT_TRUE(screen.FramesUntil([&] { return scene() == "FirstSetCharacterInfo"; }, 900, "the first setup"));
    screen.Click("FirstSetCharacterInfoCanvas/NickNameInput");
    screen.Type("Rin");
    screen.Click("FirstSetCharacterInfoCanvas/GoButton");
    ASSERT_TRUE(screen.FramesUntil([&] { return scene() == "Map_Training"; }, 600, "the training map"));
    screen.tw->Scenes().Load("Menu");
    screen.Frames(3);
    {
        auto use = screen.tw.Use();
        ASSERT_TRUE(game::DialogController::Show("SettingsDialog"));
    }
    screen.Seconds(0.8f);
    screen.Click(kDialog + "MusicButton");
    screen.Click(kDialog + "SoundButton");
    screen.Seconds(0.3f);
    {
        auto use = screen.tw.Use();
        EXPECT_FALSE(game::AudioController::Instance()->isBackgroundMusicOn);
        EXPECT_FALSE(game::AudioController::Instance()->isSoundOn);
    }
    EXPECT_TRUE(screen.ui.Find(kDialog + "MusicButton/Off")->ActiveInHierarchy());
    EXPECT_TRUE(screen.ui.Find(kDialog + "SoundButton/Off")->ActiveInHierarchy());
    EXPECT_EQ(screen.ui.ReadText(kDialog + "LogoutButton/Text"), "Log out");
    ASSERT_TRUE(screen.Snap());
    ASSERT_TRUE(screen.Screenshot(dir.Path() + "/settings.png"));
    if (const char* keep = std::getenv("VEXMORA_KEEP_SCREENSHOT")) screen.Screenshot(keep);

    screen.Click(kDialog + "LogoutButton");
    ASSERT_TRUE(screen.FramesUntil([&] { return scene() == "Login"; }, 300, "the login scene"));
    screen.Seconds(0.5f);
    EXPECT_TRUE(screen.ui.Find("LoginCanvas/LoginButtons")->ActiveInHierarchy());
    EXPECT_EQ(screen.tw->Prefs().GetInt("isLoggedInBefore", 1), 0);
}
