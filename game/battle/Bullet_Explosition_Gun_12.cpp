/*
 * Deals a blast in two passes: it gathers each object within the radius once, by instance ID, then
 * sends each the hit record. The blast object itself goes a second later.
 */
#include "game/battle/Bullet_Explosition_Gun_12.h"

#include <set>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/audio/Audio.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "game/foundation/AudioController.h"

namespace game {

void Bullet_Explosition_Gun_12::Explosion(const BulletDataController::BulletData& bulletData) {
    std::vector<engine::Ref<engine::GameObject>> hit;
    std::set<int> seen;
    // Once per object: an object with several colliders in the blast takes one hit, not several.
    for (engine::Collider* c : GetWorld().Service<engine::Physics>().OverlapSphere(GetTransform().Position(), kRadius))
        if (seen.insert(c->GetGameObject().InstanceId()).second) hit.emplace_back(&c->GetGameObject());
    // A hit may destroy other objects of the list too, so the targets are held as Refs and those
    // already gone are skipped.
    for (auto& target : hit)
        if (engine::GameObject* t = target.Get()) t->SendMessage(BulletDataController::kHitMessage, std::any(bulletData));
    if (AudioController::Instance()->isSoundOn)
        if (auto* source = GetComponent<engine::AudioSource>()) source->Play();
    GetWorld().Destroy(&GetGameObject(), 1);
}

}  // namespace game
