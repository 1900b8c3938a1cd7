#pragma once
// One stat row of the melee upgrade dialog: the upgrade part gained, with two decimals.
#include <string>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/ui/Ui.h"

namespace game::weaponmenus {

class SecondWeaponValueItemAfterUpgraded : public engine::Component {
    VEX_COMPONENT(SecondWeaponValueItemAfterUpgraded, engine::Component)
public:
    engine::Ref<engine::Text> txtTitle, txtUpgradeValue;
    engine::Ref<engine::Image> imgBgTitle;

    void Set(const std::string& title, float upgradeValue, engine::Color color);
};

}  // namespace game::weaponmenus
