#pragma once
// One line of the melee panel's detail ("SecondWeaponPanel/SecondWeaponValueItem").
#include "game/menu/weapons/WeaponValueItem.h"

namespace game::weaponmenus {

class SecondWeaponValueItem : public WeaponValueItem<SecondWeaponMenu> {
    VEX_COMPONENT(SecondWeaponValueItem, engine::Component)
public:
    static void RegisterOps(engine::OpRegistrar<SecondWeaponValueItem>& ops) {
        ops.Add("Upgrade", &SecondWeaponValueItem::Upgrade);
    }
};

}  // namespace game::weaponmenus
