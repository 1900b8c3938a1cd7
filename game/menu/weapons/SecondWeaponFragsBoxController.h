#pragma once
// One melee frag box tile of the melee frags panel ("SecondWeaponFragsBox").
#include "game/menu/weapons/WeaponFragsBox.h"

namespace game::weaponmenus {

class SecondWeaponFragsBoxController : public WeaponFragsBox<SecondWeaponMenu> {
    VEX_COMPONENT(SecondWeaponFragsBoxController, engine::Component)
public:
    static void RegisterOps(engine::OpRegistrar<SecondWeaponFragsBoxController>& ops) {
        ops.Add("OpenByCurrency", &SecondWeaponFragsBoxController::OpenByCurrency);
        ops.Add("OpenFree", &SecondWeaponFragsBoxController::OpenFree);
    }
};

}  // namespace game::weaponmenus
