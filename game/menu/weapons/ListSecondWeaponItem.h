#pragma once
// One melee tile of the melee panel ("SecondWeaponPanel/ListSecondWeaponItem").
#include "game/menu/weapons/WeaponPanel.h"

namespace game::weaponmenus {

class ListSecondWeaponItem : public WeaponTile<SecondWeaponMenu> {
    VEX_COMPONENT(ListSecondWeaponItem, engine::Component)
public:
    static void RegisterOps(engine::OpRegistrar<ListSecondWeaponItem>& ops) {
        ops.Add("OnClick", &ListSecondWeaponItem::OnClick);
    }
};

}  // namespace game::weaponmenus
