#pragma once
// One gun frag box tile of the gun frags panel ("GunFragsBox").
#include "game/menu/weapons/WeaponFragsBox.h"

namespace game::weaponmenus {

class GunFragsBoxController : public WeaponFragsBox<GunMenu> {
    VEX_COMPONENT(GunFragsBoxController, engine::Component)
public:
    static void RegisterOps(engine::OpRegistrar<GunFragsBoxController>& ops) {
        ops.Add("OpenByCurrency", &GunFragsBoxController::OpenByCurrency);
        ops.Add("OpenFree", &GunFragsBoxController::OpenFree);
    }
};

}  // namespace game::weaponmenus
