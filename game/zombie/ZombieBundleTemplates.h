#pragma once
// Zombie templates as the director spawns them: the bundle "Zombie" describes each kind's
// object, built on a registered body (see engine/bundles/BundleTemplate.h).
#include <optional>

#include "engine/Resources.h"
#include "game/foundation/AssetBundleManager.h"

namespace game::zombie {

struct ZombieBundleTemplates {
    // The template of a looked-up asset (a bundle description, or a local template); none,
    // with an error line, when it cannot be built.
    static std::optional<engine::Template> FromAsset(const AssetBundleManager::Asset& asset);
    // A bare object on the "Zombie" tag and layer, with no behaviour (tests of the director).
    static constexpr const char* kMinimalBody = "ZombieBody";
    // The playable bodies: each carries its behaviour, collider, navigation agent, named
    // children and its animator's clip table.
    static constexpr const char* kBaseBody = "ZombieBase";       // ZombieController
    static constexpr const char* kKnifeBody = "ZombieKnife";     // Zombie_03
    static constexpr const char* kBomberBody = "ZombieBomber";   // Zombie_08
    static constexpr const char* kJumperBody = "ZombieJumper";   // Zombie_09
    static constexpr const char* kFlameBody = "ZombieFlame";     // Zombie_10
    static constexpr const char* kArcherBody = "ZombieArcher";   // Zombie_13
    static constexpr const char* kRollerBody = "ZombieRoller";      // Zombie_04
    static constexpr const char* kRockBossBody = "ZombieRockBoss";  // Zombie_05
    static constexpr const char* kHealerBody = "ZombieHealer";      // Zombie_14
    static constexpr const char* kNecromancerBody = "ZombieNecromancer";  // Zombie_15
    // What the kinds throw and shoot.
    static constexpr const char* kRockTemplate = "ZombieRock";
    static constexpr const char* kKnifeTemplate = "ZombieKnifeProjectile";
    static constexpr const char* kArrowTemplate = "ZombieArrow";
    static constexpr const char* kHealerBulletTemplate = "ZombieHealerBullet";
    static constexpr const char* kTornadoTemplate = "ZombieTornado";
    static void Register(engine::Resources& resources);
};

}  // namespace game::zombie
