/*
 * Replaces the bullet step of GunController::Shoot with a spread around the holder's heading; the
 * damage is read once and shared.
 */
#include "game/battle/Gun_10.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"

namespace game {

void Gun_10::CreatBullet(float randomNumberForCritical, float randomNumberForDodge) {
    if (bulletSpawns.size() < 3) {
        GetWorld().GetLog().Warning("Gun_10: needs three bullet spawn points, has " + std::to_string(bulletSpawns.size()));
        return;
    }
    const float damage = ShotDamage();
    const engine::Vec3 e = engine::math::ToEuler(CharacterRotation());
    // Angle i goes with spawn point i. A holder at yaw 90 with offerY 22 gives 90, 68 and 112; the
    // other two angles stay unchanged.
    const engine::Vec3 angles[3] = {e, {e.x, e.y - offerY, e.z}, {e.x, e.y + offerY, e.z}};
    for (size_t i = 0; i < 3; ++i) {
        engine::GameObject* spawn = bulletSpawns[i].Get();
        if (!spawn) continue;
        if (engine::GameObject* bullet =
                TakeBullet(spawn->GetTransform().Position(), engine::math::FromEuler(angles[i]), false))
            StartBullet(*bullet, damage, randomNumberForCritical, randomNumberForDodge);
    }
}

}  // namespace game
