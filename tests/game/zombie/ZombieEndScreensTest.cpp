// The results of a lost zombie level: what they grant (once), the level's own buttons, and
// Replay, alone at once or after a team search that can be cancelled.
#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "game/battle/MatchOverDialog.h"
#include "game/foundation/LoadingAlertDialog.h"
#include "game/rewards/CongratulationDialog.h"
#include "game/rewards/RewardDataController.h"
#include "game/zombie/ZombieUIMatchController.h"
#include "tests/game/zombie/ZombieLevel.h"

using namespace game;
using namespace game::zombie;

namespace {

// The group is due at Time 1000 while LostLevel gives the level a LimitTime of 3, so the clock
// runs out before a zombie is sent in.
const std::string kWaves = R"([{"ListSequence":[{"Time":1000,"ZombieID":"Walker","Amount":1}]}])";
const std::string kPanel = "UIZombieMatch/MatchOverDialog/Main/Results/";

// A level lost on its clock, its results brought up to the navigation buttons.
struct LostLevel : zombietest::ZombieLevel {
    LostLevel() : ZombieLevel(zombietest::TestLevel(3, kWaves)) {}
    // Walks the level through its stages: started, over, continue button shown, navigation buttons
    // shown. A stage that isn't reached in its allowance gives nullptr, so a test has to assert
    // the result before using it.
    MatchOverDialog* PlayAndLose(int players) {
        if (!Play(players)) return nullptr;
        auto use = Use();
        if (!W().RunUntil([] { return MatchContext::IsOver(); }, 300)) return nullptr;
        MatchOverDialog* results = MatchOverDialog::Instance();
        if (!results || !W().RunUntil([&] { return results->assignObjects.continueButton->ActiveSelf(); }, 300))
            return nullptr;
        Press(kPanel + "ContinueButton");
        // Congratulation dialogs may open at any point of this wait, so the ones found are closed
        // on each poll. The wait's own result is dropped because the return below asks
        // ButtonsShown again.
        W().RunUntil(
            [&] {
                for (auto* c : Congratulations()) c->Close();
                return results->ButtonsShown();
            },
            900);
        return results->ButtonsShown() ? results : nullptr;
    }
    // The lost level runs in the same forest scene, so the scene name alone would be true before
    // Replay has done anything. The cleared isSet is what tells a new results screen from the
    // filled one.
    bool Reloaded() {
        auto use = Use();
        // A new scene's results screen, not yet filled.
        MatchOverDialog* results = MatchOverDialog::Instance();
        return results && !results->isSet && W()->Scenes().ActiveName() == "Zombie_Map_Forest";
    }
};

}  // namespace

TEST(ZombieEndScreens, ADefeatGrantsTheLossGemsOnceAndReplayAloneLoadsTheLevelAtOnce) {
    LostLevel z;
    auto use = z.Use();
    // Read before the level is played, so both gem checks below measure from the same start: one
    // grant after the loss, and still just one after the replay.
    const int gems = z.Balances()["GE"];
    MatchOverDialog* results = z.PlayAndLose(1);
    ASSERT_NE(results, nullptr);
    const auto& constants = rewards::RewardDataController::Instance()->baseData.rewardInZombieMatch;
    EXPECT_EQ(results->gemEarn, constants.GemWhenLose);
    EXPECT_EQ(z.Balances()["GE"], gems + constants.GemWhenLose);
    EXPECT_TRUE(results->assignObjects.ReplayButton->ActiveSelf());
    EXPECT_FALSE(results->assignObjects.QuickMatchButton->ActiveSelf()) << "a level offers Replay instead";

    // Read after the loss, which leaves the first play's cost out. The 10 expected below is
    // TestLevel's EnergyRequireForSOLO.
    const int energy = z.Energy();
    ASSERT_TRUE(z.Press(kPanel + "Buttons/ReplayButton"));
    ASSERT_TRUE(z.W().RunUntil([&] { return z.Reloaded(); }, 300));
    EXPECT_TRUE(z.W().RunUntil([] { return MatchContext::IsStarted(); }, 300));
    EXPECT_EQ(z.Energy(), energy - 10) << "the new level takes its energy";
    EXPECT_EQ(z.Balances()["GE"], gems + constants.GemWhenLose) << "the replay grants nothing more";
    EXPECT_FALSE(MatchOverDialog::Instance()->isSet);
}

TEST(ZombieEndScreens, ReplayWithATeamSearchesThreeToNineSecondsAndCanBeCancelled) {
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancelled" : "found");
        // Built inside the loop, so the second pass starts from a new level and not from the one
        // whose search was cancelled.
        LostLevel z;
        auto use = z.Use();
        MatchOverDialog* results = z.PlayAndLose(2);
        ASSERT_NE(results, nullptr);
            ASSERT_TRUE(z.Press(kPanel + "Buttons/ReplayButton"));
        z.W().StepSeconds(0.5f);
        EXPECT_TRUE(results->isFindingTeam);
        EXPECT_EQ(z.W()->FindObjectsOfType<LoadingAlertDialog>().size(), 1u);
        if (cancel) {
            ASSERT_TRUE(z.Press("DialogRoot/LoadingAlertDialog/Main/CancelButton"));
            // Ten seconds is past the 9 s limit of a search, so a search that had kept running
            // would have loaded the level by now.
            z.W().StepSeconds(10);
            EXPECT_FALSE(z.Reloaded()) << "a cancelled search stays on the results";
            EXPECT_FALSE(results->isFindingTeam);
            continue;
        }
        // 0.5 + 2.3 = 2.8 s since the press, just short of the earliest find.
        z.W().StepSeconds(2.3f);
        EXPECT_FALSE(z.Reloaded()) << "no team is found before 3 s";
        // 2.8 + 7 = 9.8 s, past the latest find; the RunUntil that follows leaves room for the
        // scene to load.
        z.W().StepSeconds(7);
        ASSERT_TRUE(z.W().RunUntil([&] { return z.Reloaded(); }, 300)) << "found by 9 s";
        EXPECT_TRUE(z.W()->FindObjectsOfType<LoadingAlertDialog>().empty()) << "the search alert is closed";
    }
}
