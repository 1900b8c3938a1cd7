#include "game/battle/Bullet_Gun_08.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "game/battle/CharacterControllerInMatch.h"
#include "game/battle/CharacterControllerInMatchOnline.h"
#include "game/battle/ZombieMessages.h"
#include "game/battle/GunController.h"

namespace game {

void Bullet_Gun_08::HitCollider(engine::GameObject& other) {
    if (other.CompareTag("Player")) {
        auto* f = other.GetComponent<CharacterControllerInMatch>();
        // The shooter and its team-mates are neither slowed nor stop the bullet.
        if (!f || !f->data || f->data->ID == bulletData.PlayerShotID || f->data->Team == bulletData.PlayerTeam) return;
        GunController* gun = gunController.Get();
        const auto* params = gun ? gun->gunData.OtherParameters.get() : nullptr;
        if (params && params->size() >= 2) {
            // Every client flies this bullet into its own copy: the owner sends no slow of its own.
            CharacterControllerInMatchOnline::Simulating mark;
            f->SlowMovement((*params)[0], (*params)[1]);
        } else GetWorld().GetLog().Warning("Bullet_Gun_08: the gun has no slow parameters");
    }
    if (other.CompareTag("Zombie")) {
        GunController* gun = gunController.Get();
        const auto* params = gun ? gun->gunData.OtherParameters.get() : nullptr;
        if (params && params->size() >= 2) other.SendMessage("SlowMovement", std::any(SlowMessage{(*params)[0], (*params)[1]}));
    }
    BulletController::HitCollider(other);
}

}  // namespace game
