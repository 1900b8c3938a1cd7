#pragma once
// The melee frags panel: the melee frag boxes as tiles ("GetSecondWeaponFragsPanel").
#include "game/menu/weapons/WeaponFragsBox.h"

namespace game::weaponmenus {

class GetSecondWeaponFragsPanel : public WeaponFragsPanel<SecondWeaponMenu> {
    VEX_COMPONENT(GetSecondWeaponFragsPanel, engine::Component)
public:
    static void RegisterOps(engine::OpRegistrar<GetSecondWeaponFragsPanel>& ops) {
        ops.Add("Show", &GetSecondWeaponFragsPanel::Show);
        ops.Add("Close", &GetSecondWeaponFragsPanel::Close);
    }
};

}  // namespace game::weaponmenus
