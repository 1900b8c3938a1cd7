#pragma once
// Game-wide constants: currency codes, catalogue names, colours and weapon kinds.
#include "engine/Math.h"
#include "game/foundation/Record.h"

namespace game {

struct GameContrants {
    struct PlayFab {
        static constexpr const char* GEM_CODE = "GE";
        static constexpr const char* GOLD_CODE = "GO";
        static constexpr const char* GUN_CATALOG = "GUNS";
        static constexpr const char* SWORD_CATALOG = "SWORDS";
    };
    // Green and Green_Hex are two different greens, each used where it stands.
    struct Colors {
        static constexpr engine::Color Green{0.0f, 221.0f / 255.0f, 56.0f / 255.0f, 1.0f};
        static constexpr const char* Green_Hex = "#00FF2CFF";
        static constexpr engine::Color Red{1.0f, 0.0f, 0.0f, 1.0f};
        static constexpr const char* Red_Hex = "#FF0000FF";
        static constexpr engine::Color Yellow{1.0f, 248.0f / 255.0f, 0.0f, 1.0f};
        static constexpr const char* Yellow_Hex = "#FFF800FF";
    };
    enum class WeaponTypes { Gun = 0, SecondWeapon = 1 };
    VEX_ENUM_RANGE(WeaponTypes, Gun, SecondWeapon)
};

}  // namespace game
