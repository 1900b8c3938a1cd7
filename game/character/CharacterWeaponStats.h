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
WeaponAbility GunAbility(const std::string& gunID);
WeaponAbility SecondWeaponAbility(const std::string& secondWeaponID);
// The catalogue row of a gun as text, for the diagnostic line.
std::string GunRowText(const std::string& gunID);

}  // namespace game::character
