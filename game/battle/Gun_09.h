#pragma once
// Fires two bullets a shot, from its second and third spawn points (the first serves the flash).
#include "game/battle/GunController.h"

namespace game {

class Gun_09 : public GunController {
    VEX_COMPONENT(Gun_09, GunController)

public:
    void CreatBullet(float randomNumberForCritical, float randomNumberForDodge) override;
};

}  // namespace game
