#pragma once
// The weapon menus' screens built in code, with fixed widget names so tests press them by path:
// "GunPanel" / "SecondWeaponPanel" (the panels the menu places in its canvas, each holding its
// frags panel "GetGunFragsPanel" / "GetSecondWeaponFragsPanel"), their tiles and rows, the frag
// box tiles "GunFragsBox" / "SecondWeaponFragsBox", "FragsIcon" and the completion dialogs.
#include "engine/Resources.h"

namespace game::weaponmenus {

struct WeaponMenuTemplates {
    static void Register(engine::Resources& resources);
};

}  // namespace game::weaponmenus
