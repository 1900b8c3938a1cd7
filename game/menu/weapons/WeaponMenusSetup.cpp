/*
 * Connects the weapon menus to the game at start-up: it registers their templates, then fills the
 * callbacks that the weapon data, the congratulation dialog and the reward owners hold. The panel
 * callbacks look the panel up when they run, not at install time, so they do nothing while none is
 * found. Refreshes asked for by the weapon data keep the current selection, while those after a
 * grant select the equipped weapon.
 */
#include "game/menu/weapons/WeaponMenusSetup.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "game/foundation/Extension.h"
#include "game/menu/weapons/FragsIcon.h"
#include "game/menu/weapons/GunPanelController.h"
#include "game/menu/weapons/SecondWeaponPanelController.h"
#include "game/menu/weapons/WeaponMenuTemplates.h"
#include "game/rewards/CongratulationDialog.h"
#include "game/rewards/RewardDataController.h"
#include "game/weapons/WeaponRows.h"

namespace game::weaponmenus {

namespace {

// Set normally reaches CheckAlert through SetSelected, but SetSelected returns early when there is
// no tile to select; the call here covers that case.
template <class Panel>
void Refresh(bool isBegin) {
    if (auto* panel = Panel::Current()) {
        panel->Set(isBegin);
        panel->CheckAlert();
    }
}

template <class Panel>
void CheckAlert() {
    if (auto* panel = Panel::Current()) panel->CheckAlert();
}

}  // namespace

void WeaponMenusSetup::Install(engine::World& world) {
    engine::World::Scope scope(world);
    WeaponMenuTemplates::Register(world.GetResources());

    auto& seams = game::weapons::WeaponSeams::S();
    seams.gun.refreshPanel = [] { Refresh<GunPanelController>(false); };
    seams.gun.checkPanelAlert = [] { CheckAlert<GunPanelController>(); };
    seams.secondWeapon.refreshPanel = [] { Refresh<SecondWeaponPanelController>(false); };
    seams.secondWeapon.checkPanelAlert = [] { CheckAlert<SecondWeaponPanelController>(); };

    // A frags reward shows its frag item with the weapon's name and the player's totals.
    rewards::CongratulationDialog::S().showWeaponFrags = [](engine::GameObject& slot,
                                                            const rewards::RewardDataController::RewardData& frags) {
        engine::GameObject* go = Extension::AddChild(&slot, FragsIcon::kTemplate);
        if (auto* icon = go ? go->GetComponent<FragsIcon>() : nullptr) icon->Set(frags.RewardID, true, frags.Quantity, 1.6f);
    };

    // A grant of weapons or frags shows in the panel of its kind at once, the equipped one selected.
    auto& owners = rewards::RewardDataController::S().owners;
    // The handler already in place is captured before it is replaced and runs first, so the panel
    // is rebuilt from the data as that handler leaves it. Installing twice on the same owners
    // would wrap the wrapper and refresh twice per grant.
    owners.unlockGun = [previous = owners.unlockGun](const std::string& id) {
        if (previous) previous(id);
        Refresh<GunPanelController>(true);
    };
    owners.addGunFrags = [previous = owners.addGunFrags](const std::string& id, int quantity) {
        if (previous) previous(id, quantity);
        Refresh<GunPanelController>(true);
    };
    owners.unlockSecondWeapon = [previous = owners.unlockSecondWeapon](const std::string& id) {
        if (previous) previous(id);
        Refresh<SecondWeaponPanelController>(true);
    };
    owners.addSecondWeaponFrags = [previous = owners.addSecondWeaponFrags](const std::string& id, int quantity) {
        if (previous) previous(id, quantity);
        Refresh<SecondWeaponPanelController>(true);
    };
}

}  // namespace game::weaponmenus
