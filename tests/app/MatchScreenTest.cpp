// A battle match from the menu in the window: the battle button, quick match (no room fits, so
// an offline room with bots), the countdown, the own fighter, and the clock ending the match.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/Engine.h"
#include "game/battle/CharacterControllerInMatch.h"
#include "game/battle/MatchController.h"
#include "game/battle/MatchEventsLog.h"
#include "OffscreenView.h"

using namespace engine;

namespace {

class MatchScreen : public vtest::OffscreenFixture {
protected:
    void SetUp() override {
        OffscreenFixture::SetUp();
        screen.StartGame(dir.Path());
        screen.EnterMenuAsNewPlayer("Rook");
        ASSERT_FALSE(HasFailure());
    }
};

}  // namespace

TEST_F(MatchScreen, QuickMatchPlaysOfflineWithBotsUntilTheClockEndsIt) {
    screen.Click("MenuCanvas/Bottom/BattleButton");
    screen.Seconds(1);
    ASSERT_EQ(screen.ui.ShowingDialogs(), std::vector<std::string>{"GoToBattleDialog"});
    screen.Click("DialogRoot/GoToBattleDialog/Main/QuickMatchButton");
    ASSERT_TRUE(screen.FramesUntil([&] { return screen.Scene() == "Map_City"; }, 1800, "the battle map"));
    auto match = [&] {
        auto use = screen.tw.Use();
        return game::MatchController::Instance();
    };
    ASSERT_TRUE(screen.FramesUntil([&] { return match() && match()->characterController; }, 900, "the own fighter"));
    {
        auto use = screen.tw.Use();
        EXPECT_EQ(game::MatchContext::GetStatus(), game::MatchContext::Status::Started);
        EXPECT_GE(match()->ListPlayer.size(), 3u) << "the opening bots of a quick match";
        EXPECT_NE(game::MatchEventsLog::Instance(), nullptr);
    }
    screen.Seconds(2);
    ASSERT_TRUE(screen.Snap());
    EXPECT_GT(screen.Colours(), 8u);
    if (const char* keep = std::getenv("VEXMORA_KEEP_SCREENSHOT")) screen.Screenshot(std::string(keep) + "-match.png");
    {
        // The shipped two minutes drawn frame by frame outlast the test runner under the
        // sanitizers: the clock is wound on to its last seconds, then left to run out.
        auto use = screen.tw.Use();
        EXPECT_GT(match()->remainingTimeOfThisMatch, 100) << "the shipped two minutes";
        match()->remainingTimeOfThisMatch = 6;
    }
    ASSERT_TRUE(screen.FramesUntil(
        [&] {
            auto use = screen.tw.Use();
            return game::MatchContext::IsOver();
        }, 30 * 10, "the end of the match"));
    auto use = screen.tw.Use();
    EXPECT_EQ(match()->remainingTimeOfThisMatch, 0);
    for (auto* f : match()->Players()) EXPECT_TRUE(f->lockedMove);
}
