#pragma once
// The melee panel of the main menu ("SecondWeaponPanel"), the gun panel's twin for swords and
// axes.
#include "game/menu/weapons/WeaponPanel.h"

namespace game::weaponmenus {

class SecondWeaponPanelController : public WeaponPanel<SecondWeaponMenu> {
    VEX_COMPONENT(SecondWeaponPanelController, engine::Component)
public:
    static void RegisterOps(engine::OpRegistrar<SecondWeaponPanelController>& ops) {
        ops.Add("SetSelectedSecondWeapon", &SecondWeaponPanelController::SetSelectedSecondWeapon);
        ops.Add("NextSecondWeapon", &SecondWeaponPanelController::NextSecondWeapon);
        ops.Add("PrevSecondWeapon", &SecondWeaponPanelController::PrevSecondWeapon);
        ops.Add("BuySecondWeaponButtonOnClick", &SecondWeaponPanelController::BuySecondWeaponButtonOnClick);
        ops.Add("EquipSecondWeaponButtonOnClick", &SecondWeaponPanelController::EquipSecondWeaponButtonOnClick);
        ops.Add("BreakthroughSecondWeapon", &SecondWeaponPanelController::BreakthroughSecondWeapon);
        ops.Add("OpenFragsPanel", &SecondWeaponPanelController::OpenFragsPanel);
        ops.Add("BackToHome", &SecondWeaponPanelController::BackToHome);
    }
    void SetListSecondWeapons() { SetList(); }
    void SetSelectedSecondWeapon(const std::string& id) { SetSelected(id); }
    void SetSecondWeaponDetailInfo() { SetDetailInfo(); }
    void NextSecondWeapon() { Next(); }
    void PrevSecondWeapon() { Prev(); }
    void BuySecondWeaponButtonOnClick() { BuyButtonOnClick(); }
    void EquipSecondWeaponButtonOnClick() { EquipButtonOnClick(); }
    void BreakthroughSecondWeapon() { Breakthrough(); }
    // Brings the selected tile into view: from the fourth tile on the grid moves under it.
    void ScrollViewFocusOnSecondWeapon();
};

}  // namespace game::weaponmenus
