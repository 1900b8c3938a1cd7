/*
 * Answers questions about equipped weapons, catalogue sizes and weapon abilities by reading the
 * gun and second-weapon controllers on each call. Nothing is cached, so results follow whatever
 * those controllers hold at that moment.
 */
#include "game/character/CharacterWeaponStats.h"

#include "game/foundation/Extension.h"
#include "game/weapons/GunDataController.h"
#include "game/weapons/SecondWeaponDataController.h"

namespace game::character {

using weapons::GunDataController;
using weapons::SecondWeaponDataController;

std::string EquippedGunID() { return GunDataController::Instance()->dataOnServer.EquippedGunID; }

std::string EquippedSecondWeaponID() {
    return SecondWeaponDataController::Instance()->dataOnServer.EquippedSecondWeaponID;
}

int GunCatalogueSize() { return int(GunDataController::Instance()->baseData.listGun.size()); }

// Counts rows whose ID starts with the kind and an underscore: "Axe" matches "Axe_01" but neither
// "Axes_01" nor "BigAxe_01".
int SecondWeaponCountOfKind(const std::string& kind) {
    int n = 0;
    for (const auto& row : SecondWeaponDataController::Instance()->baseData.listSecondWeapon)
        if (row.ID.rfind(kind + "_", 0) == 0) ++n;
    return n;
}

// An unknown gun returns with found unset by this code and, if rowText is given, the text "null";
// callers should test found before using the ability.
WeaponAbility GunAbility(const std::string& gunID, std::string* rowText) {
    WeaponAbility a;
    auto row = GunDataController::Instance()->GetBaseDataByID(gunID);
    if (rowText) *rowText = row ? Extension::SerializeObject(*row) : std::string("null");
    if (row) {
        a.found = true;
        a.Ability = row->Ability;
        a.OtherParameters = row->OtherParameters;
    }
    return a;
}

WeaponAbility SecondWeaponAbility(const std::string& secondWeaponID) {
    WeaponAbility a;
    if (auto row = SecondWeaponDataController::Instance()->GetBaseDataByID(secondWeaponID)) {
        a.found = true;
        a.Ability = row->Ability;
        a.OtherParameters = row->OtherParameters;
    }
    return a;
}

}  // namespace game::character
