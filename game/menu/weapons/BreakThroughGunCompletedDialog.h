/*
 * Binds the shared breakthrough dialog to the gun menu; RegisterOps adds no op, since a press
 * anywhere closes the dialog, not a button.
 */
#pragma once
// The gun breakthrough's closing dialog ("BreakThroughGunCompletedDialog").
#include "game/menu/weapons/WeaponCompletedDialogs.h"

namespace game::weaponmenus {

class BreakThroughGunCompletedDialog : public WeaponBreakthroughDialog<GunMenu> {
    VEX_COMPONENT(BreakThroughGunCompletedDialog, DialogController)
public:
    static void RegisterOps(engine::OpRegistrar<BreakThroughGunCompletedDialog>& ops) { (void)ops;  }
};

}  // namespace game::weaponmenus
