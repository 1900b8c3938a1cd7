#pragma once
// The weapons' templates, built in code: a gun model per gun of the catalogue (with "Body" and
// "BulletSpawns"), its bullet "Bullet_" + ID and muzzle flash "MuzzleSplash_" + ID, the beam
// gun's parts, the exploding bullet's blast, a sword or axe model per melee weapon, the bomb
// "Item_Bomb" and the coin "GoldDrop".
#include <string>
#include <vector>

namespace engine {
class Resources;
}

namespace game {

struct WeaponTemplates {
    // The guns and melee weapons of the shipped weapon tables.
    static const std::vector<std::string>& GunIDs();
    static const std::vector<std::string>& SecondWeaponIDs();
    static void Register(engine::Resources& resources);
};

}  // namespace game
