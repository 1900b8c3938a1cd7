#pragma once
// The gun panel of the main menu ("GunPanel"): every gun of the catalogue as a tile, the
// selected gun's details, and buying, equipping and breaking through guns.
#include "game/menu/weapons/WeaponPanel.h"

namespace game::weaponmenus {

class GunPanelController : public WeaponPanel<GunMenu> {
    VEX_COMPONENT(GunPanelController, engine::Component)
public:
    static void RegisterOps(engine::OpRegistrar<GunPanelController>& ops) {
        ops.Add("SetSelectedGun", &GunPanelController::SetSelectedGun);
        ops.Add("NextGun", &GunPanelController::NextGun);
        ops.Add("PrevGun", &GunPanelController::PrevGun);
        ops.Add("BuyGunButtonOnClick", &GunPanelController::BuyGunButtonOnClick);
        ops.Add("EquipGunButtonOnClick", &GunPanelController::EquipGunButtonOnClick);
        ops.Add("BreakthroughGun", &GunPanelController::BreakthroughGun);
        ops.Add("Show", &GunPanelController::Show);
        ops.Add("Hide", &GunPanelController::Hide);
        ops.Add("OpenFragsPanel", &GunPanelController::OpenFragsPanel);
        ops.Add("BackToHome", &GunPanelController::BackToHome);
    }
    void SetListGuns() { SetList(); }
    void SetSelectedGun(const std::string& gunID) { SetSelected(gunID); }
    void SetGunDetailInfo() { SetDetailInfo(); }
    void NextGun() { Next(); }
    void PrevGun() { Prev(); }
    void BuyGunButtonOnClick() { BuyButtonOnClick(); }
    void EquipGunButtonOnClick() { EquipButtonOnClick(); }
    void BreakthroughGun() { Breakthrough(); }
};

}  // namespace game::weaponmenus
