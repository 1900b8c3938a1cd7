// Achievements: step requirements and rewards kept within bounds, claims, EXP and ranks, and
// the rank bonuses and level-ups shared with the character.
#include <gtest/gtest.h>

#include <climits>

#include "game/backend/PlayFabManager.h"
#include "game/character/CharacterDataController.h"
#include "game/liveops/AchievementDataController.h"
#include "support/GameFixture.h"

using game::character::CharacterDataController;
using game::liveops::AchievementDataController;
using Base = AchievementDataController::AchievementItemBaseData;

namespace {

// Achievement_KillEnemy asks 15, 25, then 35, and its gold grows by 20 % a step from 100 to 120.
// Its 60 points pass rank B's 50 on the first claim, and the 120 after two claims pass rank C's
// 100. Achievement_LevelUp leaves out points and rewards. A bonus's first value applies at rank 2
// and its increase is added at the next rank, so health goes from 2 to 2.5.
constexpr const char* kAchievements = R"({"ListAchievementItem":[
  {"ID":"Achievement_LevelUp","FirstRequirementValue":5,"IncreaseValueAfterComplete":5},
  {"ID":"Achievement_KillEnemy","Point":60,"FirstRequirementValue":15,"IncreaseValueAfterComplete":10,
   "IncreaseRewardQuantityAfterComplete":20,"ListReward":[{"RewardID":"Gold","Quantity":100}]}],
  "RankBaseData":[{"RankName":"A","PointRequire":0},{"RankName":"B","PointRequire":50},{"RankName":"C","PointRequire":100}],
  "BonusBaseData":{"Health":{"FirstValue":2,"IncreaseValue":0.5},"Armor":{"FirstValue":3,"IncreaseValue":1},
  "MoveSpeed":{"FirstValue":1,"IncreaseValue":1},"Dodge":{"FirstValue":4,"IncreaseValue":1}}})";

struct Achievements : ::testing::Test {
    vtest::SignedInGame s;
    // Initialised after the game and before SetUp runs, so the world is already in use when the
    // controllers are loaded.
    engine::World::Scope use = s.Use();

    void SetUp() override {
        // The table has to be published before the load below, which reads it.
        vtest::GameWorld::SetTitleData("AchievementBaseData", kAchievements);
        s.LoadRewardOwners();
        s.Load([](auto ok, auto fail) { AchievementDataController::Instance()->GetAndSetData(ok, fail); });
    }
    static AchievementDataController* A() { return AchievementDataController::Instance(); }
    // The rank in the player's profile as the backend holds it.
    std::string PublishedRank() {
        std::map<std::string, std::string> profile;
        bool read = false;
        // Lets pending writes finish first; otherwise the profile could still hold the rank from
        // before the rise.
        s.Settle();
        game::PlayFabManager::Instance()->GetUserPublisherData("", [&](const auto& m) {
            profile = m;
            // A flag of its own, because an empty map could mean either an unanswered request or
            // an empty profile.
            read = true;
        }, nullptr);
        s.AwaitUntil([&] { return read; }, 60, "the published profile");
        return profile["AchievementRank"];
    }
};

Base Item(int first, float increase) {
    Base b;
    b.FirstRequirementValue = first;
    b.IncreaseValueAfterComplete = increase;
    return b;
}

}  // namespace

TEST(AchievementSteps, RequirementsGrowAsPublishedAndStayWithinAnInt) {
    struct Case {
        int first;
        float increase;
        std::vector<std::pair<int, int>> stepAndRequirement;
    };
    // A whole increase is a flat amount: step 3 asks 15 + 2 x 10 = 35. An increase with a fraction
    // is a percentage of the last increase: 100 grows by 50.5 to 150 after cutting, then by 50.5 %
    // of 50.5, about 25.5, to 176. Step 0 counts as step 1. Results stay between 0 and INT_MAX, so
    // 15 - 20 gives 0.
    const Case cases[] = {
        {15, 10.0f, {{1, 15}, {2, 25}, {3, 35}, {0, 15}}},
        // Compounding on the last increase converges (10.5 %: 15, 16.6, 16.7, ...), so each
        // step asks at least one more.
        {15, 10.5f, {{1, 15}, {2, 16}, {3, 17}, {4, 18}, {1000, 1014}}},
        {100, 50.5f, {{2, 150}, {3, 176}}},
        {15, 150.5f, {{200, INT_MAX}}},
        {15, 2000000000.0f, {{3, INT_MAX}}},
        {15, -10.0f, {{3, 0}}},
        // A stored step far past any play still answers at once.
        {15, 10.5f, {{1000000000, 1000000014}}},
    };
    for (const Case& c : cases)
        for (auto [step, requirement] : c.stepAndRequirement)
            EXPECT_EQ(AchievementDataController::RequirementAt(Item(c.first, c.increase), step), requirement)
                << c.first << " +" << c.increase << " at step " << step;

    // Reward quantities compound by 20 % a step and stop at the int's bound instead of wrapping.
    const std::pair<int, int> rewards[] = {{1, 100}, {2, 120}, {3, 144}, {4, 172}, {95, INT_MAX}, {100000, INT_MAX}};
    // Fractions are cut, not rounded: step 4 comes to 172.8 and gives 172. At step 95 the quantity
    // would be 100 x 1.2^94, about 2.8 billion, which no longer fits an int.
    for (auto [step, quantity] : rewards)
        EXPECT_EQ(AchievementDataController::RewardQuantityAt(100, step, 20.0f), quantity) << step;
}

TEST_F(Achievements, AClaimMovesTheStepGivesEXPAndPaysTheStepsGrownRewards) {
    const int gold = s.Gold();
    EXPECT_FALSE(A()->ClaimAchievement("Achievement_KillEnemy")) << "not complete";
    // A progress of 30 covers step 1's 15 and step 2's 25 but not step 3's 35, so exactly two
    // claims can follow.
    A()->IncreaseProgressAchievement("Achievement_KillEnemy", 30);
    ASSERT_TRUE(A()->ClaimAchievement("Achievement_KillEnemy"));
    s.Settle();
    // The claim pays the quantity of the step being completed, 100; the grown 120 belongs to the
    // step that follows.
    EXPECT_EQ(s.Gold(), gold + 100);
    const auto* view = A()->GetAchievementItemData("Achievement_KillEnemy");
    EXPECT_EQ(view->Step, 2);
    EXPECT_EQ(view->RequirementValue, 25);
    EXPECT_EQ(view->ListReward.at(0).Quantity, 120);
    EXPECT_EQ(view->ProgressValue, 30) << "a claim moves only the step";
    EXPECT_EQ(A()->dataOnServer.CurrentAchievementEXP, 60);

    ASSERT_TRUE(A()->ClaimAchievement("Achievement_KillEnemy")) << "30 already passes step 2's 25";
    EXPECT_FALSE(A()->ClaimAchievement("Achievement_KillEnemy")) << "30 is below step 3's 35";
    s.Settle();
    // 100 for step 1 plus 120 for step 2.
    EXPECT_EQ(s.Gold(), gold + 220);
    auto stored = s.StoredJson("AchievementData");
    EXPECT_EQ(stored["ListAchievementItem"][1]["Step"], 3);
    EXPECT_EQ(stored["CurrentAchievementEXP"], 120);
    // Each claim raised one rank: 60 EXP passed 50, then 120 passed 100.
    EXPECT_EQ(stored["CurrentAchievementRank"], 3);
    EXPECT_FALSE(A()->ClaimAchievement("Achievement_Unknown"));
}

TEST_F(Achievements, EXPRaisesOneRankACallStopsAtTheTopAndTheBonusesReachTheCharacter) {
    auto* character = CharacterDataController::Instance();
    EXPECT_EQ(character->achievementBonus.health, 0.0f) << "rank 1 adds nothing";
    // The maximum is the next rank's threshold, so rank 1 reports rank B's 50.
    EXPECT_EQ(A()->GetMaxEXP(), 50);

    // One short of the threshold of 50, so there is no rise, but the 49 EXP are kept.
    EXPECT_FALSE(A()->GotEXP(49));
    EXPECT_TRUE(A()->GotEXP(200)) << "past two thresholds";
    EXPECT_EQ(A()->dataOnServer.CurrentAchievementRank, 2) << "one rank per call";
    // The rise rebuilt the character with the rank's bonuses.
    EXPECT_EQ(character->currentCharacterData.AchievementRank, 2);
    EXPECT_EQ(character->achievementBonus.health, 2.0f);
    EXPECT_EQ(character->achievementBonus.armor, 3.0f);
    EXPECT_EQ(character->achievementBonus.moveSpeed, 1.0f);
    EXPECT_EQ(character->achievementBonus.dodge, 4.0f);
    // Other players' rankings read the new rank from the published profile.
    EXPECT_EQ(PublishedRank(), "2");

    // Adding nothing still compares the EXP already held: 249 is past 100, so the rise left over
    // from the previous call happens now.
    EXPECT_TRUE(A()->GotEXP(0));
    EXPECT_EQ(A()->dataOnServer.CurrentAchievementRank, 3);
    EXPECT_EQ(PublishedRank(), "3");
    EXPECT_EQ(character->achievementBonus.health, 2.5f);
    EXPECT_TRUE(A()->IsMaxRank());
    EXPECT_EQ(A()->GetMaxEXP(), 100) << "the top row's: a full bar";
    EXPECT_FALSE(A()->GotEXP(1000)) << "no row above the top rank";
    EXPECT_EQ(A()->dataOnServer.CurrentAchievementRank, 3);
    // EXP keeps counting at the top rank even though the call returned false: 49 + 200 + 0 + 1000.
    EXPECT_EQ(A()->dataOnServer.CurrentAchievementEXP, 1249);
    s.Settle();
    EXPECT_EQ(s.StoredJson("AchievementData")["CurrentAchievementEXP"], 1249);

    // An unpublished rank table has no rise to give.
    A()->baseData.RankBaseData.clear();
    EXPECT_EQ(A()->GetMaxEXP(), 0);
    EXPECT_FALSE(A()->GotEXP(10));
}

TEST_F(Achievements, TheLevelUpAchievementFollowsTheCharactersLevel) {
    EXPECT_EQ(A()->GetAchievementItemDataOnServer("Achievement_LevelUp")->ProgressValue, 1);
    auto* character = CharacterDataController::Instance();
    // Enough EXP for levels 1 and 2 together. Unlike the achievement rank, the level may rise
    // twice in one call.
    character->GotEXP(character->GetMaxEXPAtLevel(1) + character->GetMaxEXPAtLevel(2));
    s.Settle();
    EXPECT_EQ(character->dataOnServer.Level, 3);
    // The progress equals the level reached, 3, with no report made by the test itself.
    EXPECT_EQ(A()->GetAchievementItemDataOnServer("Achievement_LevelUp")->ProgressValue, 3);
    EXPECT_EQ(s.StoredJson("AchievementData")["ListAchievementItem"][0]["ProgressValue"], 3);
}

TEST_F(Achievements, StepsMoveByClaimsAndUnknownEntriesNeverCountAsComplete) {
    A()->IncreaseStepAchievement("Achievement_KillEnemy", 2);
    // This ID is not in the published table, yet the player's record gets an entry for it, counted
    // up from step 1 to 2.
    A()->IncreaseStepAchievement("Achievement_EarnGem", 1);
    // Two steps up from step 1 is step 3, which asks 15 + 2 x 10.
    EXPECT_EQ(A()->GetRequirementValueAchievementItem("Achievement_KillEnemy"), 35);
    EXPECT_EQ(A()->GetAchievementItemDataOnServer("Achievement_EarnGem")->Step, 2);
    // With no published row there is no requirement to meet, so even 100 must not make the
    // completed check true.
    A()->IncreaseProgressAchievement("Achievement_Retired", 100);
    EXPECT_FALSE(A()->HaveAchievementCompleted());
    // The progress starts at 1 from the character's level, so 4 more reach the requirement of 5
    // exactly, and that is enough.
    A()->IncreaseProgressAchievement("Achievement_LevelUp", 4);
    EXPECT_TRUE(A()->HaveAchievementCompleted());
}
