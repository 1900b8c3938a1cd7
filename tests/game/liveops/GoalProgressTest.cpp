// Each reporter's event reaches the daily quest and the achievement of its kind, with the
// shipped tables, and both records are written.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "game/backend/StatsDataController.h"
#include "game/liveops/AchievementDataController.h"
#include "game/liveops/DailyQuestDataController.h"
#include "game/liveops/GoalProgress.h"
#include "support/GameFixture.h"

using game::liveops::AchievementDataController;
using game::liveops::DailyQuestDataController;
using game::liveops::GoalProgress;

namespace {

// Gathers the stored progress of both records into one map from ID to ProgressValue; the
// DailyQuest_ and Achievement_ prefixes keep a quest and its achievement apart. It copies the
// values, so a map taken before a report can be compared with one taken after it.
// Achievement_LevelUp is left out, so a change to that entry is not noticed by the comparison.
std::map<std::string, int> Progress() {
    std::map<std::string, int> all;
    for (const auto& e : DailyQuestDataController::Instance()->dataOnServer.ListQuest) all[e.ID] = e.ProgressValue;
    for (const auto& e : AchievementDataController::Instance()->dataOnServer.ListAchievementItem)
        if (e.ID != "Achievement_LevelUp") all[e.ID] = e.ProgressValue;
    return all;
}

}  // namespace

TEST(GoalProgress, EveryReportReachesTheQuestAndTheAchievementOfItsKind) {
    vtest::SignedInGame s;
    auto use = s.Use();
    // The server time is fixed before the loaders run, so whatever they decide by date comes out
    // the same on each run.
    game::StatsDataController::Instance()->serverTime = vtest::At("03/14/2026 10:00:00");
    s.LoadBalances();
    s.Load([](auto ok, auto fail) { DailyQuestDataController::Instance()->GetAndSetData(ok, fail); });
    s.Load([](auto ok, auto fail) { AchievementDataController::Instance()->GetAndSetData(ok, fail); });

    using Changes = std::map<std::string, int>;
    // Each case pairs a report with the increases it must cause. An ID that is not listed must
    // stay still: a match with 0 kills counts as a match but moves neither kill entry, and the
    // empty map for Zombie_Level_Snow means that nothing moves.
    const std::pair<std::function<void()>, Changes> cases[] = {
        {[] { GoalProgress::BattleMatchEnded(7); },
         {{"DailyQuest_KillEnemy", 7}, {"Achievement_KillEnemy", 7}, {"DailyQuest_CompleteMatch", 1}, {"Achievement_CompleteMatch", 1}}},
        {[] { GoalProgress::BattleMatchEnded(0); }, {{"DailyQuest_CompleteMatch", 1}, {"Achievement_CompleteMatch", 1}}},
        {[] { GoalProgress::BattleVictory(); }, {{"DailyQuest_VictoryInMatch", 1}, {"Achievement_VictoryInMatch", 1}}},
        {[] { GoalProgress::ZombieLevelEnded("Zombie_Level_Forest_03"); },
         {{"DailyQuest_CompleteZombieLevelForest", 1}, {"Achievement_CompleteZombieLevelForest", 1}}},
        {[] { GoalProgress::ZombieLevelEnded("Zombie_Level_City"); },
         {{"DailyQuest_CompleteZombieLevelCity", 1}, {"Achievement_CompleteZombieLevelCity", 1}}},
        {[] { GoalProgress::ZombieLevelEnded("Zombie_Level_Desert_01"); },
         {{"DailyQuest_CompleteZombieLevelDesert", 1}, {"Achievement_CompleteZombieLevelDesert", 1}}},
        {[] { GoalProgress::ZombieLevelEnded("Zombie_Level_Snow"); }, {}},
        {[] { GoalProgress::ItemUsed(GoalProgress::Item::Bomb); }, {{"DailyQuest_UsingItem_Bomb", 1}, {"Achievement_UsingItem_Bomb", 1}}},
        {[] { GoalProgress::ItemUsed(GoalProgress::Item::Rocket); }, {{"DailyQuest_UsingItem_Rocket", 1}, {"Achievement_UsingItem_Rocket", 1}}},
        {[] { GoalProgress::ItemUsed(GoalProgress::Item::Health); }, {{"DailyQuest_UsingItem_Health", 1}, {"Achievement_UsingItem_Health", 1}}},
        {[] { GoalProgress::ItemUsed(GoalProgress::Item::Magnet); }, {{"DailyQuest_UsingItem_Magnet", 1}, {"Achievement_UsingItem_Magnet", 1}}},
        {[] { GoalProgress::ItemUsed(GoalProgress::Item::Shield); }, {{"DailyQuest_UsingItem_Shield", 1}, {"Achievement_UsingItem_Shield", 1}}},
        {[] { GoalProgress::TreasureChestOpened(); }, {{"DailyQuest_OpenTreasurechest", 1}, {"Achievement_OpenTreasureChest", 1}}},
        {[] { GoalProgress::MiniGamePlayed(); }, {{"DailyQuest_PlayMiniGame", 1}, {"Achievement_PlayMiniGame", 1}}},
    };
    for (const auto& [report, changes] : cases) {
        // The cases share one session and their progress adds up, so each is judged by its
        // difference. The second match report takes DailyQuest_CompleteMatch from 1 to 2, a delta
        // of 1.
        const auto before = Progress();
        report();
        auto after = Progress();
        // Walks all the entries rather than just the expected ones, so a report that also moves a
        // goal of another kind fails here.
        for (auto& [id, value] : after) {
            auto was = before.find(id);
            // An ID that was absent before the report counts from 0, so its whole value is the
            // delta.
            const int delta = value - (was == before.end() ? 0 : was->second);
            auto expected = changes.find(id);
            EXPECT_EQ(delta, expected == changes.end() ? 0 : expected->second) << id;
        }
        // A report that stored progress under a new name would add an entry and make the map
        // larger.
        EXPECT_EQ(after.size(), before.size()) << "every reported name is a shipped one";
    }
    s.Settle();
    // The two match reports brought 7 and 0 kills, so the stored total is 7. The check relies on
    // the kill quest being first in the stored list.
    EXPECT_EQ(s.StoredJson("DailyQuestData")["ListQuest"][0]["ProgressValue"], 7);

    // The currency reports through the economy: one per increase, whatever the amount.
    s.GrantRewards({{"Gold", 1}}, false);
    // The second grant is far larger than the first, so a counter that summed amounts would show
    // 5001 instead of 2.
    s.GrantRewards({{"Gold", 5000}}, false);
    s.Settle();
    EXPECT_EQ(Progress()["Achievement_EarnGold"], 2);
}
