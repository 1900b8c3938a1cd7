// The achievements as far as granting needs them: seeding a new player, the step requirements
// and rewards, the rank bonuses, and the progress a gold grant reports, read back from the backend.
#include "RewardTables.h"
#include "game/liveops/AchievementDataController.h"

namespace rewardtest {
namespace {

using game::liveops::AchievementDataController;

// EarnGold spells its numbers out, while LevelUp gives nothing but its ID, so the 15 and the +10 a
// step expected of it below are the defaults for absent fields. Dodge is left out of BonusBaseData
// for the same reason.
constexpr const char* kAchievements = R"({"ListAchievementItem":[
  {"ID":"Achievement_LevelUp"},
  {"ID":"Achievement_EarnGold","FirstRequirementValue":15,"IncreaseValueAfterComplete":10.5,
   "ListReward":[{"RewardID":"Gold","Quantity":100}]}],
  "RankBaseData":[{"RankName":"A","PointRequire":0},{"RankName":"B","PointRequire":100}],
  "BonusBaseData":{"Health":{"FirstValue":2,"IncreaseValue":0.5}}})";

TEST(AchievementStartTest, ANewPlayerIsSeededAndAGoldGrantCountsOnePerIncrease) {
    RewardWorld g;
    auto use = g.W().Use();
    // The catalogue has to be in place before Load, because the loader seeds the new player from
    // it.
    vtest::GameWorld::SetTitleData("AchievementBaseData", kAchievements);
    g.Load([](auto ok, auto fail) { AchievementDataController::Instance()->GetAndSetData(ok, fail); });
    auto* a = AchievementDataController::Instance();
    g.Settle();
    auto stored = g.StoredJson("AchievementData");
    ASSERT_EQ(stored["ListAchievementItem"].size(), 2u) << "one entry per achievement, written before the loader ends";
    EXPECT_EQ(stored["ListAchievementItem"][1]["Step"], 1);
    EXPECT_EQ(a->GetAchievementItemDataOnServer("Achievement_LevelUp")->ProgressValue, 1) << "the character's level";

    // Requirements: whole increments add, fractional ones compound on the last increase but
    // always ask at least one more than the step before.
    EXPECT_EQ(a->GetAchievementItemData("Achievement_LevelUp")->RequirementValue, 15);
    struct Step {
        int step, levelUp, earnGold, rewardQuantity;
    };
    // The expected reward grows by a fifth each step and drops the fraction: 100, 120, 144, then
    // 172 from 172.8.
    for (const auto& s : std::vector<Step>{{1, 15, 15, 100}, {2, 25, 16, 120}, {3, 35, 17, 144}, {4, 45, 18, 172}}) {
        // Step is changed directly in the player's record, so requirements and rewards stay stale
        // until SetData works them out again.
        for (auto& e : a->dataOnServer.ListAchievementItem) e.Step = s.step;
        a->SetData();
        EXPECT_EQ(a->GetRequirementValueAchievementItem("Achievement_LevelUp"), s.levelUp) << s.step;
        EXPECT_EQ(a->GetRequirementValueAchievementItem("Achievement_EarnGold"), s.earnGold) << s.step;
        EXPECT_EQ(a->GetAchievementItemData("Achievement_EarnGold")->ListReward.at(0).Quantity, s.rewardQuantity);
    }
    // Back to step 1, because the completion check at the end counts on LevelUp asking for 15.
    for (auto& e : a->dataOnServer.ListAchievementItem) e.Step = 1;
    a->SetData();

    // Rank 1 gives no bonus, rank 2 gives the first value and each later rank adds one increase.
    // At rank 5 Health is 2 + 0.5 * 3 = 3.5, and Dodge, on its defaults, is 1 + 3 = 4.
    for (int rank : {1, 2, 5}) {
        a->dataOnServer.CurrentAchievementRank = rank;
        a->SetBonusData();
        EXPECT_EQ(a->baseData.BonusBaseData.Health.FinalValue, rank < 2 ? 0.0f : 2.0f + 0.5f * float(rank - 2)) << rank;
        EXPECT_EQ(a->baseData.BonusBaseData.Dodge.FinalValue, rank < 2 ? 0.0f : 1.0f + float(rank - 2)) << rank;
    }

    g.rewards->GotRewards({{"Gold", 1}}, false);
    g.rewards->GotRewards({{"Gold", 5000}, {"Gem", 3}}, false);
    g.Settle();
    // Progress counts grants and not units: 1 gold and then 5000 gold make 2.
    EXPECT_EQ(a->GetAchievementItemDataOnServer("Achievement_EarnGold")->ProgressValue, 2);
    EXPECT_EQ(a->GetAchievementItemDataOnServer("Achievement_EarnGem")->ProgressValue, 1) << "added at its first report";
    auto after = g.StoredJson("AchievementData")["ListAchievementItem"];
    // EarnGem is not in the catalogue, so its entry is appended behind the two seeded ones and
    // found at index 2.
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[1]["ProgressValue"], 2);
    EXPECT_EQ(after[2]["ID"], "Achievement_EarnGem");
    EXPECT_FALSE(a->HaveAchievementCompleted());
    // Progress 1 from the seeding plus 14 meets the requirement of 15 exactly, and meeting it is
    // enough.
    a->IncreaseProgressAchievement("Achievement_LevelUp", 14);
    EXPECT_TRUE(a->HaveAchievementCompleted());
}

}  // namespace
}  // namespace rewardtest
