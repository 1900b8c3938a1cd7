/*
 * Replaces only the bullet step of GunController::Shoot: one damage value and one pair of rolls
 * serve both bullets, which fly parallel along the holder's rotation.
 */
#include "game/battle/Gun_09.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"

namespace game {

void Gun_09::CreatBullet(float randomNumberForCritical, float randomNumberForDodge) {
    if (bulletSpawns.size() < 3) {
        GetWorld().GetLog().Warning("Gun_09: needs three bullet spawn points, has " + std::to_string(bulletSpawns.size()));
        return;
    }
    const float damage = ShotDamage();
    for (size_t i = 1; i <= 2; ++i) {
        engine::GameObject* spawn = bulletSpawns[i].Get();
        // A spawn point that is gone costs only its own bullet.
        if (!spawn) continue;
        if (engine::GameObject* bullet = TakeBullet(spawn->GetTransform().Position(), CharacterRotation(), false))
            StartBullet(*bullet, damage, randomNumberForCritical, randomNumberForDodge);
    }
}

}  // namespace game
