#pragma once
// The gun frags panel: the gun frag boxes as tiles ("GetGunFragsPanel").
#include "game/menu/weapons/WeaponFragsBox.h"

namespace game::weaponmenus {

class GetGunFragsPanel : public WeaponFragsPanel<GunMenu> {
    VEX_COMPONENT(GetGunFragsPanel, engine::Component)
public:
    static void RegisterOps(engine::OpRegistrar<GetGunFragsPanel>& ops) {
        ops.Add("Show", &GetGunFragsPanel::Show);
        ops.Add("Close", &GetGunFragsPanel::Close);
    }
};

}  // namespace game::weaponmenus
