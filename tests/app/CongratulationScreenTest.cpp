// A congratulation as the player sees it in the window: titled with its term, closed with the
// mouse on its OK button.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/Engine.h"
#include "game/rewards/RewardDataController.h"
#include "OffscreenView.h"

using CongratulationScreen = vtest::OffscreenFixture;

// Drives the real window through a fresh start, past the privacy and language dialogs, then grants
// 250 gold directly through the RewardDataController to bring up the congratulation. The texts are
// read and a picture is saved before the OK button is clicked.
TEST_F(CongratulationScreen, ACongratulationIsTitledAndClosesWithItsOkButton) {
    screen.StartGame(dir.Path());
    screen.Frames(2);
    screen.Click("PrivacyPolicyDialog/Main/AgreeButton");
    screen.Seconds(0.5f);
    screen.Click("LenguajeDialog/Main/OKButton");
    screen.Seconds(0.5f);
    {
        // The inner block ends the use of the world before the screen runs further frames.
        auto use = screen.tw.Use();
        game::rewards::RewardDataController::Instance()->GotRewards({{"Gold", 250}}, true);
    }
    screen.Seconds(1.5f);
    EXPECT_EQ(screen.ui.ReadText("DialogRoot/CongratulationDialog/Main/RewardPanel/Title"), "Rewards received");
    EXPECT_EQ(screen.ui.ReadText("DialogRoot/CongratulationDialog/Main/CloseButton/Text"), "OK");
    ASSERT_TRUE(screen.Snap());
    ASSERT_TRUE(screen.Screenshot(dir.Path() + "/congratulation.png"));
    if (const char* keep = std::getenv("VEXMORA_KEEP_SCREENSHOT")) screen.Screenshot(keep);
    screen.Click("DialogRoot/CongratulationDialog/Main/CloseButton");
    screen.Seconds(1);
    // Another dialog may be showing by now, so it is enough that the last one is not this one.
    EXPECT_TRUE(screen.ui.ShowingDialogs().empty() ||
                screen.ui.ShowingDialogs().back() != "CongratulationDialog");
}
