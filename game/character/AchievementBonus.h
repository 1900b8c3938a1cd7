#pragma once
// What the achievement rank adds to the character: the rank the profile publishes and four
// percentage bonuses the final stats take. The achievements live above this folder, so they
// install the provider (and hear of level-ups) through these per-world hooks.
#include <functional>

#include "game/foundation/Singleton.h"

namespace game::character {

struct AchievementBonus {
    int rank = 1;
    // Percent of the stat added on top (5 is 5 %); 0 adds nothing.
    float health = 0, armor = 0, moveSpeed = 0, dodge = 0;

    struct Statics {
        std::function<AchievementBonus()> provider;
        // The character reached `level` (at load and on each level-up).
        std::function<void(int level)> levelReached;
    };
    static Statics& S() { return StaticsOf<AchievementBonus>(); }
    // The provider's answer, or rank 1 without bonuses while none is installed.
    static AchievementBonus Current() { return S().provider ? S().provider() : AchievementBonus{}; }
};

}  // namespace game::character
