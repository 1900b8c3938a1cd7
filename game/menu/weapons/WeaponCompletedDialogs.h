#pragma once
// The dialogs that close the weapon flows, written once for guns and melee weapons: the
// breakthrough-completed dialog (each stat's breakthrough bonus before and after; any press
// closes it) and the buy-complete dialog (equips the bought weapon on request).
#include <string>

#include "engine/GameObject.h"
#include "engine/Object.h"
#include "game/foundation/DialogController.h"
#include "game/menu/weapons/WeaponMenuKinds.h"

namespace game::weaponmenus {

template <class K>
class WeaponBreakthroughDialog : public DialogController {
public:
    static constexpr const char* kRowTemplate = "WeaponBreakthroughCompleteValueItem";
    std::string pfValueItem;
    engine::Ref<engine::GameObject> valueRoot;

    void OnStart() override;
    // Filled at every opening, so a dialog object shown again never keeps the last weapon's rows.
    void OnShowDialog() override;
    void OnUpdate() override;
    void Set();
};

template <class K>
class WeaponBuyDialog : public DialogController {
public:
    void EquipButtonOnClick();
};

}  // namespace game::weaponmenus
