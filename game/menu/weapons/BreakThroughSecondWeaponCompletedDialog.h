/*
 * Binds the shared breakthrough dialog to the melee menu; all behaviour is inherited, and
 * RegisterOps adds no op because a press anywhere closes the dialog.
 */
#pragma once
// The melee breakthrough's closing dialog ("BreakThroughSecondWeaponCompletedDialog").
#include "game/menu/weapons/WeaponCompletedDialogs.h"

namespace game::weaponmenus {

class BreakThroughSecondWeaponCompletedDialog : public WeaponBreakthroughDialog<SecondWeaponMenu> {
    VEX_COMPONENT(BreakThroughSecondWeaponCompletedDialog, DialogController)
public:
    static void RegisterOps(engine::OpRegistrar<BreakThroughSecondWeaponCompletedDialog>& ops) { (void)ops;  }
};

}  // namespace game::weaponmenus
