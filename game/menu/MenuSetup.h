#pragma once
// The main menu's Install: the "Menu" scene, its dialogs, and the refreshes the lower folders
// call on the menu (balances, character box, weapon and gemstone badges).
#include "engine/World.h"

namespace game::menu {

struct MenuSetup {
    static void Install(engine::World& world);
};

}  // namespace game::menu
