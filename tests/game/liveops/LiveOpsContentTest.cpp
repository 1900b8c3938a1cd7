// The shipped quest and achievement tables: they load without an error line and cover every
// identifier the reporters use.
#include <gtest/gtest.h>

#include <set>

#include "game/liveops/AchievementDataController.h"
#include "game/liveops/DailyQuestDataController.h"
#include "support/GameFixture.h"

using game::liveops::AchievementDataController;
using game::liveops::DailyQuestDataController;

TEST(LiveOpsContent, TheShippedQuestAndAchievementTablesLoadCleanAndCoverEveryIdentifier) {
    vtest::SignedInGame s;
    auto use = s.Use();
    s.Load([](auto ok, auto fail) { DailyQuestDataController::Instance()->GetAndSetData(ok, fail); });
    s.Load([](auto ok, auto fail) { AchievementDataController::Instance()->GetAndSetData(ok, fail); });
    s.Settle();
    for (const auto& line : s.W().Log().Lines())
        EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;

    const auto& quests = DailyQuestDataController::Instance()->baseData;
    std::set<std::string> questIDs;
    for (const auto& q : quests.ListQuest) {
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
    ASSERT_GE(achievements.RankBaseData.size(), 2u);
    for (size_t i = 1; i < achievements.RankBaseData.size(); ++i)
        EXPECT_GT(achievements.RankBaseData[i].PointRequire, achievements.RankBaseData[i - 1].PointRequire);
    EXPECT_EQ(DailyQuestDataController::Instance()->listDailyQuestData.size(), allQuests.size());
}
