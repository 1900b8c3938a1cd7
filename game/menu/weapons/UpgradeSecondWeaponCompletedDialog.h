#pragma once
// The melee upgrade's closing dialog: each stat's upgrade part gained. No flow opens it yet; it
// reads the melee panel's records like the breakthrough dialog and any press closes it.
#include <string>

#include "engine/GameObject.h"
#include "engine/Object.h"
#include "game/foundation/DialogController.h"

namespace game::weaponmenus {

class UpgradeSecondWeaponCompletedDialog : public DialogController {
    VEX_COMPONENT(UpgradeSecondWeaponCompletedDialog, DialogController)
public:
    static void RegisterOps(engine::OpRegistrar<UpgradeSecondWeaponCompletedDialog>&) {}
    static constexpr const char* kRowTemplate = "SecondWeaponPanel/SecondWeaponUpgradedValueItem";
    std::string pfValueItem;
    engine::Ref<engine::GameObject> valueRoot;

    void OnStart() override;
    void OnShowDialog() override;
    void OnUpdate() override;
    void Set();
};

}  // namespace game::weaponmenus
