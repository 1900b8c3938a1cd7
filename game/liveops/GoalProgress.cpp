/*
 * Turns game events into progress on the daily quest and the achievement of the same kind. Each
 * event method picks or builds the two names and an amount, and passes them to one helper that
 * tells both controllers. Nothing is kept here, so both controllers must exist when an event is
 * reported.
 */
#include "game/liveops/GoalProgress.h"

#include "game/liveops/AchievementDataController.h"
#include "game/liveops/DailyQuestDataController.h"

namespace game::liveops {

namespace {
// The quest and the achievement of one kind ("KillEnemy" reaches "DailyQuest_KillEnemy" and
// "Achievement_KillEnemy"); the two spell the chest apart, so each name is given whole.
void Report(const std::string& quest, const std::string& achievement, int val) {
    DailyQuestDataController::Instance()->IncreaseProgressDailyQuest(quest, val);
    AchievementDataController::Instance()->IncreaseProgressAchievement(achievement, val);
}
}  // namespace

void GoalProgress::BattleMatchEnded(int kills) {
    // Kills add their number, while the match itself adds 1 even when there were none.
    Report("DailyQuest_KillEnemy", "Achievement_KillEnemy", kills);
    Report("DailyQuest_CompleteMatch", "Achievement_CompleteMatch", 1);
}

void GoalProgress::BattleVictory() { Report("DailyQuest_VictoryInMatch", "Achievement_VictoryInMatch", 1); }

void GoalProgress::ZombieLevelEnded(const std::string& levelID) {
    // The search is case-sensitive and stops at the first region found, so a level counts once:
    // "City_2" reports "DailyQuest_CompleteZombieLevelCity".
    for (const char* region : {"Forest", "City", "Desert"})
        if (levelID.find(region) != std::string::npos) {
            Report(std::string("DailyQuest_CompleteZombieLevel") + region,
                   std::string("Achievement_CompleteZombieLevel") + region, 1);
            return;
        }
}

void GoalProgress::ItemUsed(Item item) {
    const char* kind = "Bomb";
    switch (item) {
        case Item::Bomb: kind = "Bomb"; break;
        case Item::Rocket: kind = "Rocket"; break;
        case Item::Health: kind = "Health"; break;
        case Item::Magnet: kind = "Magnet"; break;
        case Item::Shield: kind = "Shield"; break;
    }
    // The suffix completes both names, so Item::Rocket reports "DailyQuest_UsingItem_Rocket" and
    // "Achievement_UsingItem_Rocket".
    Report(std::string("DailyQuest_UsingItem_") + kind, std::string("Achievement_UsingItem_") + kind, 1);
}

void GoalProgress::TreasureChestOpened() {
    Report("DailyQuest_OpenTreasurechest", "Achievement_OpenTreasureChest", 1);
}

void GoalProgress::MiniGamePlayed() { Report("DailyQuest_PlayMiniGame", "Achievement_PlayMiniGame", 1); }

}  // namespace game::liveops
