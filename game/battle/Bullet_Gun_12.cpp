#include "game/battle/Bullet_Gun_12.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "game/battle/Bullet_Explosition_Gun_12.h"
#include "game/battle/CharacterControllerInMatch.h"

namespace game {

void Bullet_Gun_12::DestroyWhenHit(engine::GameObject& other) {
    // The shooter and its team-mates never set it off: a bullet through a friend would burst
    // over and over, and one leaving the muzzle inside its shooter at once.
    bool bursts = IsEnvironment(other) || other.CompareTag("Zombie") || (other.CompareTag("Player") && IsEnemyFighter(other));
    if (bursts) {
        if (engine::GameObject* blast = GetWorld().GetResources().Instantiate(pf_explosion)) {
            blast->GetTransform().SetPosition(GetTransform().Position());
            blast->GetTransform().SetRotation(engine::Quat(1, 0, 0, 0));
            if (auto* e = blast->GetComponent<Bullet_Explosition_Gun_12>()) e->Explosion(bulletData);
        }
    }
    BulletController::DestroyWhenHit(other);
}

}  // namespace game
