#pragma once
// The progress reports of the match, the zombie levels, the match items, the treasure chest
// and the lucky wheel: each event counts toward the daily quest and the achievement of its
// kind, by their member names. Currency increases and weapon upgrades, which live below this
// folder, report through the economy gateway's achievement hook.
#include <string>

namespace game::liveops {

struct GoalProgress {
    enum class Item { Bomb, Rocket, Health, Magnet, Shield };

    // A battle match ended: the player's kills in it, and one completed match.
    static void BattleMatchEnded(int kills);
    // The match-over screen was filled for a victory.
    static void BattleVictory();
    // A zombie level ended, won or lost: its level's region by the "Forest", "City" or "Desert"
    // in `levelID`; other levels count toward nothing.
    static void ZombieLevelEnded(const std::string& levelID);
    static void ItemUsed(Item item);
    static void TreasureChestOpened();
    static void MiniGamePlayed();
};

}  // namespace game::liveops
