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
    // The body the shipped kinds build on until the zombie behaviour lands: a capsule-sized
    // object on the "Zombie" tag and layer.
    static constexpr const char* kMinimalBody = "ZombieBody";
    static void Register(engine::Resources& resources);
};

}  // namespace game::zombie
