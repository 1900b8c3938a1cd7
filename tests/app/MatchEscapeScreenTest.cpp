// Escape in the match screens as in battle: in a zombie level and on the training map it opens
// the match's settings, and a second press closes them again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "game/battle/MatchContext.h"
#include "OffscreenView.h"

namespace {

// Drives the same Escape toggle through two ways into a match: a guest who goes from the menu to a
// zombie level, and a new guest whose nickname setup leads straight to the training map. Each test
// starts the game itself, waits until the match is ready, then compares the whole list of showing
// dialogs before and after each press.
class MatchEscape : public vtest::OffscreenFixture {
protected:
    void Escape() {
        // A full press and release, then a second of frames for the dialog to open or close before
        // it is looked at.
        screen.Key(SDLK_ESCAPE, true);
        screen.Key(SDLK_ESCAPE, false);
        screen.Seconds(1);
    }
    std::vector<std::string> Dialogs() { return screen.ui.ShowingDialogs(); }
};

TEST_F(MatchEscape, EscapeOpensAndClosesTheSettingsOfAZombieLevel) {
    screen.StartGame(dir.Path());
    screen.EnterMenuAsGuest();
    ASSERT_EQ(screen.Scene(), "Menu");
    screen.Click("MenuCanvas/Bottom/ZombieButton");
    screen.Seconds(1);
    screen.Click("DialogRoot/ZombieMatchSelectionDialog/Main/LevelGrid/Zombie_Level_Forest");
    screen.Frames(2);
    screen.Click("DialogRoot/ZombieMatchSelectionDialog/Main/LevelDetail/Buttons/TeamButton");
    ASSERT_TRUE(screen.FramesUntil(
        [&] {
            auto use = screen.tw.Use();
            return game::MatchContext::IsStarted();
        },
        1200, "the count-in"));
    // Starting from an empty list shows that the dialog found next was opened by Escape.
    ASSERT_TRUE(Dialogs().empty());
    Escape();
    // Comparing the whole list also fails if a second dialog opens along with the settings.
    EXPECT_EQ(Dialogs(), std::vector<std::string>{"SettingsInMatchDialog"});
    Escape();
    EXPECT_TRUE(Dialogs().empty());
}

TEST_F(MatchEscape, EscapeOpensTheSettingsOnTheTrainingMap) {
    screen.StartGame(dir.Path());
    screen.SignInAsGuest();
    ASSERT_TRUE(screen.FramesUntil([&] { return screen.Scene() == "FirstSetCharacterInfo"; }, 900, "the setup"));
    screen.Seconds(0.5f);
    screen.Click("FirstSetCharacterInfoCanvas/NickNameInput");
    screen.Type("Rin");
    screen.Click("FirstSetCharacterInfoCanvas/GoButton");
    ASSERT_TRUE(screen.FramesUntil([&] { return screen.Scene() == "Map_Training"; }, 900, "the training map"));
    screen.Seconds(1);
    ASSERT_EQ(Dialogs(), std::vector<std::string>{});
    Escape();
    EXPECT_EQ(Dialogs(), std::vector<std::string>{"SettingsInMatchDialog"});
    Escape();
    EXPECT_EQ(Dialogs(), std::vector<std::string>{});
    // The second press must only close the settings, not leave the map.
    EXPECT_EQ(screen.Scene(), "Map_Training");
}

}  // namespace
