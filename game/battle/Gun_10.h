#pragma once
// Fires a fan of three bullets: straight on, and `offerY` degrees to either side.
#include "game/battle/GunController.h"

namespace game {

class Gun_10 : public GunController {
    VEX_COMPONENT(Gun_10, GunController)

public:
    float offerY = 22;
    void CreatBullet(float randomNumberForCritical, float randomNumberForDodge) override;
};

}  // namespace game
