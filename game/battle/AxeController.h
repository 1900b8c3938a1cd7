#pragma once
// An axe in a fighter's hand: a melee weapon with nothing of its own.
#include "game/battle/SecondWeaponController.h"

namespace game {

class AxeController : public SecondWeaponController {
    VEX_COMPONENT(AxeController, SecondWeaponController)
};

}  // namespace game
