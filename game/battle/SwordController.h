#pragma once
// A sword in a fighter's hand: a melee weapon with nothing of its own.
#include "game/battle/SecondWeaponController.h"

namespace game {

class SwordController : public SecondWeaponController {
    VEX_COMPONENT(SwordController, SecondWeaponController)
};

}  // namespace game
