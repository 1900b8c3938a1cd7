#pragma once
// The dialog after a melee weapon is bought; its Equip button equips it ("BuySecondWeaponCompleteDialog").
#include "game/menu/weapons/WeaponCompletedDialogs.h"

namespace game::weaponmenus {

class BuySecondWeaponCompleteDialog : public WeaponBuyDialog<SecondWeaponMenu> {
    VEX_COMPONENT(BuySecondWeaponCompleteDialog, DialogController)
public:
    static void RegisterOps(engine::OpRegistrar<BuySecondWeaponCompleteDialog>& ops) { (void)ops; ops.Add("EquipButtonOnClick", &BuySecondWeaponCompleteDialog::EquipButtonOnClick); }
};

}  // namespace game::weaponmenus
