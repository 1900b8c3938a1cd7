#pragma once
// The dialog after a gun is bought; its Equip button equips the gun ("BuyGunCompleteDialog").
#include "game/menu/weapons/WeaponCompletedDialogs.h"

namespace game::weaponmenus {

class BuyGunCompleteDialog : public WeaponBuyDialog<GunMenu> {
    VEX_COMPONENT(BuyGunCompleteDialog, DialogController)
public:
    static void RegisterOps(engine::OpRegistrar<BuyGunCompleteDialog>& ops) { (void)ops; ops.Add("EquipButtonOnClick", &BuyGunCompleteDialog::EquipButtonOnClick); }
};

}  // namespace game::weaponmenus
