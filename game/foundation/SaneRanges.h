#pragma once
// The bounds the title tables give their numeric fields (VEX_FIELD(x).In(lo, hi), Record.h). They
// are wide enough for any table an operator means to publish and narrow enough that the formulas
// reading them stay finite and within an int, and that nothing a frame makes in a loop (zombies of
// a wave, wheel slots, bots, bonus cards) can stall it.
namespace game::sane {

inline constexpr double kPrice = 1e7;        // gold, gems, frags or points a thing costs
inline constexpr double kQuantity = 1e7;     // what a reward gives
inline constexpr double kRate = 1e6;         // a pick weight or a winning rate
inline constexpr double kStat = 1e6;         // health, damage, armor, speeds, ranges
inline constexpr double kPercent = 1000;     // a percent step or bonus
inline constexpr double kLevel = 10000;      // a level or a rank
inline constexpr double kUpgrades = 1000;    // upgrade and breakthrough caps
inline constexpr double kSeconds = 1e7;      // a duration (-1 where it means "never")
inline constexpr double kMinutes = 1e6;
inline constexpr double kRows = 10000;       // rows of a table
inline constexpr double kPerFrame = 100;     // things one frame makes in a loop
inline constexpr double kPlayers = 50;       // fighters in one match

}  // namespace game::sane
