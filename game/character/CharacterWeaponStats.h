#pragma once
// What the character reads of the weapon records: the equipped weapons, the gun catalogue's
// size and the weapons' ability bonuses. Every direct use of the weapon records' members in this
// folder is in CharacterWeaponStats.cpp.
#include <memory>
#include <string>
#include <vector>

namespace game::character {

struct WeaponAbility {
    bool found = false;  // the weapon has a catalogue row
    std::string Ability = "None";
    std::shared_ptr<std::vector<float>> OtherParameters;
};

std::string EquippedGunID();
std::string EquippedSecondWeaponID();
int GunCatalogueSize();
// How many melee weapons of a kind ("Sword", "Axe") the catalogue holds.
int SecondWeaponCountOfKind(const std::string& kind);
// One catalogue lookup (which logs the gun catalogue); `rowText`, when given, receives the row as
// text ("null" without a row) for the diagnostic line.
WeaponAbility GunAbility(const std::string& gunID, std::string* rowText = nullptr);
WeaponAbility SecondWeaponAbility(const std::string& secondWeaponID);

}  // namespace game::character
