// The zombie level choice as the player sees it: the menu's zombie button opens it, the level
// buttons and difficulties show their locks, and the solo button starts the level.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/Engine.h"
#include "game/battle/MatchContext.h"
#include "game/economy/EnergyDataController.h"
#include "game/shop/TopUpDataController.h"
#include "game/zombie/ZombieMatchController.h"
#include "OffscreenView.h"

using ZombieSelectionScreen = vtest::OffscreenFixture;

namespace {

const std::string kDialog = "DialogRoot/ZombieMatchSelectionDialog/Main";
// Built from kDialog, so it must stay below it: constants of one source file are initialised from
// top to bottom.
const std::string kDetail = kDialog + "/LevelDetail";

// Brings a new game to the menu with no notice left on top, so the clicks that follow reach the
// menu itself. Each wait has a frame limit, and running out of it fails the test with the name of
// the step that hung.
void EnterMenu(vtest::OffscreenView& screen) {
    screen.Frames(2);
    screen.Click("PrivacyPolicyDialog/Main/AgreeButton");
    screen.Seconds(0.5f);
    screen.Click("LenguajeDialog/Main/OKButton");
    screen.Seconds(0.5f);
    screen.Click("LoginCanvas/LoginButtons/GuestButton");
    ASSERT_TRUE(screen.FramesUntil([&] { return screen.Scene() != "Login"; }, 600, "the sign-in"));
    {
        // The guard covers just the direct access to the game's objects and is released at the
        // closing brace, before the frames run again.
        auto use = screen.tw.Use();
        game::shop::TopUpDataController::Instance()->MainMenuFirstTime = false;
        screen.tw->Scenes().Load("Menu");
    }
    ASSERT_TRUE(screen.FramesUntil([&] { return screen.Scene() == "Menu"; }, 60, "the menu"));
    screen.Seconds(1.5f);
    // Each pass closes one notice and then gives it a second to go away before the list is looked
    // at again.
    while (!screen.ui.ShowingDialogs().empty() && screen.ui.ShowingDialogs().back() == "NoticeDialog") {
        screen.Click("DialogRoot/NoticeDialog/Main/CloseButton");
        screen.Seconds(1);
    }
}

// True only if the object exists and it and its parents are active. A path that finds nothing also
// gives false, so a check for "not shown" says nothing about whether the object exists.
bool Shown(vtest::OffscreenView& screen, const std::string& path) {
    engine::GameObject* go = screen.ui.Find(path);
    return go && go->ActiveInHierarchy();
}

// Gives an empty string when the object or its Text component is missing. The texts expected below
// are all non-empty, so a wrong path fails the comparison instead of crashing. Whether the text is
// visible is not looked at; Shown answers that.
std::string TextAt(vtest::OffscreenView& screen, const std::string& path) {
    engine::GameObject* go = screen.ui.Find(path);
    auto* text = go ? go->GetComponent<engine::Text>() : nullptr;
    return text ? text->GetText() : "";
}

}  // namespace

TEST_F(ZombieSelectionScreen, LevelsAndDifficultiesShowTheirLocksAndSoloStartsTheLevel) {
    screen.StartGame(dir.Path());
    EnterMenu(screen);
    screen.Click("MenuCanvas/Bottom/ZombieButton");
    screen.Seconds(1);
    ASSERT_TRUE(Shown(screen, kDialog));
    // The first level on Easy, its button framed, startable by a new player.
    EXPECT_EQ(TextAt(screen, kDetail + "/LevelName"), "The Demon Forest");
    EXPECT_EQ(TextAt(screen, kDetail + "/CurrentDifficult"), "Easy");
    EXPECT_EQ(TextAt(screen, kDetail + "/MaxTime"), "05:00");
    EXPECT_TRUE(Shown(screen, kDialog + "/LevelGrid/Zombie_Level_Forest/BorderSelected"));
    EXPECT_FALSE(Shown(screen, kDialog + "/LevelGrid/Zombie_Level_City/BorderSelected"));
    EXPECT_TRUE(Shown(screen, kDetail + "/Buttons"));
    // The same 10 is what the last check of this test expects to be taken from the player's
    // energy.
    EXPECT_EQ(TextAt(screen, kDetail + "/Buttons/SoloButton/EnergyRequireForSOLO"), "10");
    EXPECT_EQ(TextAt(screen, kDetail + "/Buttons/TeamButton/EnergyRequireForTeam"), "15");
    EXPECT_FALSE(Shown(screen, kDetail + "/DifficultModes/Easy/LockIcon"));
    EXPECT_TRUE(Shown(screen, kDetail + "/DifficultModes/Hard/LockIcon"));
    ASSERT_TRUE(screen.Snap());
    ASSERT_TRUE(screen.Screenshot(dir.Path() + "/zombie_selection.png"));
    // Here the variable names a directory, to which the file name is added. This extra copy is
    // optional and its result is not checked.
    if (const char* keep = std::getenv("VEXMORA_KEEP_SCREENSHOTS"))
        screen.Screenshot(std::string(keep) + "/zombie_selection.png");

    // A locked difficulty can be looked at but not started.
    screen.Click(kDetail + "/DifficultModes/Hard");
    // The click needs frames to reach the dialog before its texts and icons are read.
    screen.Frames(2);
    EXPECT_EQ(TextAt(screen, kDetail + "/CurrentDifficult"), "Hard");
    EXPECT_TRUE(Shown(screen, kDetail + "/DifficultModes/Hard/ActiveIcon"));
    EXPECT_FALSE(Shown(screen, kDetail + "/DifficultModes/Easy/ActiveIcon"));
    // Buttons and notice take each other's place: Hard hides the first and shows the second, while
    // Easy on the forest showed the buttons.
    EXPECT_FALSE(Shown(screen, kDetail + "/Buttons"));
    EXPECT_TRUE(Shown(screen, kDetail + "/LockedNotice"));
    EXPECT_EQ(TextAt(screen, kDetail + "/LockedNotice/UnlockAtLevel"), "10");

    // Another level opens on Easy; the city needs level 5.
    screen.Click(kDialog + "/LevelGrid/Zombie_Level_City");
    screen.Frames(2);
    EXPECT_EQ(TextAt(screen, kDetail + "/LevelName"), "The Fallen City");
    // The choice of Hard made on the forest does not carry over to the next level.
    EXPECT_EQ(TextAt(screen, kDetail + "/CurrentDifficult"), "Easy");
    EXPECT_TRUE(Shown(screen, kDialog + "/LevelGrid/Zombie_Level_City/BorderSelected"));
    EXPECT_FALSE(Shown(screen, kDialog + "/LevelGrid/Zombie_Level_Forest/BorderSelected"));
    EXPECT_EQ(TextAt(screen, kDetail + "/LockedNotice/UnlockAtLevel"), "5");

    // Back to the forest, and solo: the level loads and the energy is taken once it starts.
    screen.Click(kDialog + "/LevelGrid/Zombie_Level_Forest");
    screen.Frames(2);
    // Read before the click and kept outside the block, so the final check compares against what
    // this player really had and not a fixed starting amount.
    int energy = 0;
    {
        auto use = screen.tw.Use();
        energy = game::economy::EnergyDataController::Instance()->dataOnServer.CurrentEnegies;
    }
    screen.Click(kDetail + "/Buttons/SoloButton");
    // Two waits in a row: the scene's name changes first, and the match counts as started only
    // later, after which the energy is compared.
    ASSERT_TRUE(screen.FramesUntil([&] { return screen.Scene() == "Zombie_Map_Forest"; }, 600, "the level"));
    ASSERT_TRUE(screen.FramesUntil([&] { return game::MatchContext::IsStarted(); }, 600, "the count-in"));
    // Taken after the last wait and held to the end of the test, since all the remaining checks
    // read the game's objects directly.
    auto use = screen.tw.Use();
    EXPECT_EQ(game::zombie::ZombieMatchController::S().levelID, "Zombie_Level_Forest");
    EXPECT_EQ(game::zombie::ZombieMatchController::S().maxPlayer, 1);
    // A difference, not a total: a player who had 60 must now have 50.
    EXPECT_EQ(game::economy::EnergyDataController::Instance()->dataOnServer.CurrentEnegies, energy - 10);
}
