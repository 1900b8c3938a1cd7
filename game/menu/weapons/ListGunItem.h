#pragma once
// One gun tile of the gun panel ("GunPanel/ListGunItem").
#include "game/menu/weapons/WeaponPanel.h"

namespace game::weaponmenus {

class ListGunItem : public WeaponTile<GunMenu> {
    VEX_COMPONENT(ListGunItem, engine::Component)
public:
    static void RegisterOps(engine::OpRegistrar<ListGunItem>& ops) { ops.Add("OnClick", &ListGunItem::OnClick); }
};

}  // namespace game::weaponmenus
