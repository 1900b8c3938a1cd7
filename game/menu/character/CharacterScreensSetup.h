#pragma once
// The character, skin and gemstone screens of the main menu: their templates and the hooks
// through which the character and gemstone data and the rewards refresh them.
#include "engine/World.h"

namespace game::menu {

struct CharacterScreensSetup {
    static void Install(engine::World& world);
};

}  // namespace game::menu
