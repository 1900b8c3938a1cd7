#pragma once
// The weapon menus' part of the start-up: their templates, the weapon data's panel refreshes,
// the congratulation's frag item and the panel refresh after a grant of weapons or frags.
#include "engine/World.h"

namespace game::weaponmenus {

struct WeaponMenusSetup {
    static void Install(engine::World& world);
};

}  // namespace game::weaponmenus
