#pragma once
// One line of the gun panel's detail ("GunPanel/GunValueItem").
#include "game/menu/weapons/WeaponValueItem.h"

namespace game::weaponmenus {

class GunValueItem : public WeaponValueItem<GunMenu> {
    VEX_COMPONENT(GunValueItem, engine::Component)
public:
    static void RegisterOps(engine::OpRegistrar<GunValueItem>& ops) { ops.Add("Upgrade", &GunValueItem::Upgrade); }
};

}  // namespace game::weaponmenus
