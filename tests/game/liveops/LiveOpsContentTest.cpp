// The shipped live-ops tables: they load without an error line; the quest and achievement tables
// cover every identifier the reporters use.
#include <gtest/gtest.h>

#include <set>

#include "game/backend/GeoDataController.h"
#include "game/backend/StatsDataController.h"
#include "game/liveops/AchievementDataController.h"
#include "game/liveops/DailyQuestDataController.h"
#include "game/liveops/GiftCenterDataController.h"
#include "game/liveops/MiniGameDataController.h"
#include "game/liveops/RankingDataController.h"
#include "support/GameFixture.h"

using game::liveops::AchievementDataController;
using game::liveops::DailyQuestDataController;

// Loads both tables through their own controllers, then compares the IDs in them with the lists
// the controllers publish. The comparison works in both directions: an identifier without a table
// row fails, and so does a row with an unknown identifier.
TEST(LiveOpsContent, TheShippedQuestAndAchievementTablesLoadCleanAndCoverEveryIdentifier) {
    vtest::SignedInGame s;
    auto use = s.Use();
    s.Load([](auto ok, auto fail) { DailyQuestDataController::Instance()->GetAndSetData(ok, fail); });
    s.Load([](auto ok, auto fail) { AchievementDataController::Instance()->GetAndSetData(ok, fail); });
    // Pending work is finished first, so an error line logged late by a loader is still seen by
    // the loop below.
    s.Settle();
    for (const auto& line : s.W().Log().Lines())
        EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;

    const auto& quests = DailyQuestDataController::Instance()->baseData;
    std::set<std::string> questIDs;
    for (const auto& q : quests.ListQuest) {
        // The set would swallow a repeated ID and still compare equal further down, so a duplicate
        // has to be caught at the insert, whose second value is false when the ID is already
        // there.
        EXPECT_TRUE(questIDs.insert(q.ID).second) << "twice: " << q.ID;
        EXPECT_GT(q.RequirementValue, 0) << q.ID;
        EXPECT_FALSE(q.ListReward.empty()) << q.ID;
    }
    const auto& allQuests = DailyQuestDataController::DailyQuestIDs();
    EXPECT_EQ(questIDs, std::set<std::string>(allQuests.begin(), allQuests.end()));
    EXPECT_EQ(quests.GiftAtPoint.size(), size_t(DailyQuestDataController::kGiftPackSlots));

    const auto& achievements = AchievementDataController::Instance()->baseData;
    std::set<std::string> achievementIDs;
    for (const auto& a : achievements.ListAchievementItem) {
        EXPECT_TRUE(achievementIDs.insert(a.ID).second) << "twice: " << a.ID;
        EXPECT_GT(a.FirstRequirementValue, 0) << a.ID;
    }
    const auto& allAchievements = AchievementDataController::AchievementIDs();
    EXPECT_EQ(achievementIDs, std::set<std::string>(allAchievements.begin(), allAchievements.end()));
    // With fewer than two ranks the loop below would compare nothing and pass, so the test stops
    // here instead.
    ASSERT_GE(achievements.RankBaseData.size(), 2u);
    // Starts at 1 because each rank is compared with the one before it. The points must rise
    // strictly; two ranks with equal points fail.
    for (size_t i = 1; i < achievements.RankBaseData.size(); ++i)
        EXPECT_GT(achievements.RankBaseData[i].PointRequire, achievements.RankBaseData[i - 1].PointRequire);
    // The controller's own quest list must come out of loading with as many entries as there are
    // identifiers.
    EXPECT_EQ(DailyQuestDataController::Instance()->listDailyQuestData.size(), allQuests.size());
}

// Runs the login's steps first and the loaders under test after them, then checks the log and the
// structure of each table: unbroken ranking brackets, gifts whose packs exist, and a wheel layout
// with the configured number of slots.
TEST(LiveOpsContent, TheShippedRankingGiftCenterAndWheelTablesLoadCleanAndHoldWhatTheRulesNeed) {
    using game::liveops::GiftCenterDataController;
    using game::liveops::MiniGameDataController;
    using game::liveops::RankingDataController;
    vtest::SignedInGame s;
    auto use = s.Use();
    // What the login has done before these loaders (the country list included).
    s.LoadRewardOwners();
    s.Load([](auto ok, auto fail) { game::StatsDataController::Instance()->SetLastLoginTime(ok, fail); });
    game::GeoDataController::Instance()->GetCountries();
    // Marks where the log stands once the preparation is done, so that only lines written by the
    // loaders and calls below are judged.
    const size_t before = s.W().Log().Lines().size();
    s.Load([](auto ok, auto fail) { GiftCenterDataController::Instance()->GetAndSetData(ok, fail); });
    s.Load([](auto ok, auto fail) { RankingDataController::Instance()->GetAndSetData(ok, fail); });
    // The layout is requested before the log is read, so an error logged while drawing it counts
    // too. Its size is compared with TotalSlots at the end.
    auto layout = MiniGameDataController::Instance()->GetLuckyWheelRewards(true);
    // The made-up rows' names and countries come from the shipped resources.
    auto row = RankingDataController::Instance()->MadeUpRow("someone");
    s.Settle();
    const auto& lines = s.W().Log().Lines();
    for (size_t i = before; i < lines.size(); ++i) EXPECT_NE(lines[i].level, engine::LogLevel::Error) << lines[i].text;

    const auto& ranking = RankingDataController::Instance()->baseData;
    // Both lists obey the same rule. Positions holds the first and last place of a bracket, both
    // included, and next is the place the following bracket must start at. Brackets 1-1, 2-3 and
    // 4-10 take next from 1 to 2, 4 and 11; a gap, an overlap or a wrong order breaks the chain.
    for (const auto* list : {&ranking.ListRewardPVP, &ranking.ListRewardZombie}) {
        ASSERT_FALSE(list->empty());
        int next = 1;
        for (const auto& bracket : *list) {
            // Stops the test on any other size, because the lines below index both positions.
            ASSERT_EQ(bracket.Positions.size(), 2u);
            EXPECT_EQ(bracket.Positions[0], next) << "brackets follow each other from position 1";
            // The two ends may be equal, which makes a bracket for a single place.
            EXPECT_GE(bracket.Positions[1], bracket.Positions[0]);
            EXPECT_FALSE(bracket.ListReward.empty());
            next = bracket.Positions[1] + 1;
        }
    }
    const auto& gifts = GiftCenterDataController::Instance()->baseData;
    EXPECT_FALSE(gifts.dailyOnline.listGift.empty());
    EXPECT_FALSE(gifts.dailyLogin.listReward.empty());
    auto* rewards = game::rewards::RewardDataController::Instance();
    // These three gifts name their reward by pack ID instead of listing it, so each ID must be
    // found among the reward data's gift packs; a null result means the pack is unknown.
    for (const auto& pack : {gifts.dailyShare.GiftPackID, gifts.dailyInviteFriends.GiftPackID,
                             gifts.likeUseOnFacebook.GiftPackID})
        EXPECT_NE(rewards->GetGiftPackData(pack), nullptr) << pack;
    EXPECT_EQ(layout.size(), size_t(MiniGameDataController::Instance()->baseData.luckyWheelBaseData.TotalSlots));
    EXPECT_FALSE(row.DisplayName.empty());
    EXPECT_EQ(row.CountryCode.size(), 2u);
}
