/*
 * Turns the landing of a thrown bomb into hits. The base class flies the bomb and runs the
 * callback that OnAwake installs; Explode then plays the effects, gathers what the swept capsule
 * touches, deals the damage and destroys the bomb. Gathering is finished before the first hit, so
 * the hits cannot change what is found.
 */
#include "game/battle/ItemBombController.h"

#include <set>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "game/battle/CharacterControllerInMatch.h"
#include "game/battle/ZombieMessages.h"
#include "game/foundation/AudioController.h"
#include "game/foundation/EffectController.h"
#include "game/liveops/GoalProgress.h"

namespace game {

using engine::GameObject;
using engine::Vec3;

void ItemBombController::OnAwake() {
    // The callback holds a Ref rather than a bare `this`, so it does nothing once the component is
    // gone.
    engine::Ref<ItemBombController> self(this);
    forThrowableItem.onCompleteMoveToPosition = [self] {
        if (auto* b = self.Get()) b->Explode();
    };
}

void ItemBombController::Explode() {
    engine::World& w = GetWorld();
    if (thrownByOwnPlayer) liveops::GoalProgress::ItemUsed(liveops::GoalProgress::Item::Bomb);
    if (w.GetResources().HasTemplate("Eff_BombExplosion"))
        EffectController::CreateEffect("Eff_BombExplosion", GetTransform().Position(), nullptr, 1, 2);
    if (GameObject* cam = w.Find("PlayerCamera")) EffectController::Instance()->Shake(cam, 0.5f, 0.3f, 1);
    AudioController::Instance()->PlaySound("snd_bombExplosion");

    // These sizes stand in when the bomb has no capsule collider.
    float radius = 1, height = 2;
    Vec3 centre{0, 0, 0};
    if (auto* capsule = GetComponent<engine::CapsuleCollider>()) {
        radius = capsule->radius;
        height = capsule->height;
        centre = capsule->center;
    }
    const Vec3 lower = GetTransform().Position() + centre - Vec3(0, height / 2, 0);
    const Vec3 forward = GetTransform().Forward();
    auto& physics = w.Service<engine::Physics>();
    // The capsule swept forward: spheres along its way cover what it touches.
    std::vector<engine::Ref<GameObject>> touched;
    std::set<int> seen;
    // Radius 1 gives 11 steps of about 0.91 units, less than a radius, so neighbouring spheres
    // overlap. The floor of 0.1 avoids a division by zero here and an endless height loop below.
    const int steps = int(kSweepDistance / (radius > 0.1f ? radius : 0.1f)) + 1;
    for (int i = 0; i <= steps; ++i) {
        const Vec3 along = forward * (kSweepDistance * float(i) / float(steps));
        // Height 2 and radius 1 stack three spheres, at 0, 1 and 2 above the lower end.
        for (float h = 0; h <= height; h += radius > 0.1f ? radius : 0.1f)
            for (engine::Collider* c : physics.OverlapSphere(lower + along + Vec3(0, h, 0), radius))
                // Once per object: a fighter of several colliders takes one hit.
                if (&c->GetGameObject() != &GetGameObject() && seen.insert(c->GetGameObject().InstanceId()).second)
                    touched.emplace_back(&c->GetGameObject());
    }
    const float damage = FirstParameter();
    // One hit may remove another object on the list, so each Ref is resolved again before use.
    for (auto& ref : touched) {
        GameObject* g = ref.Get();
        if (!g) continue;
        // Sent to everything touched, the thrower and teammates included; the team test below
        // guards only the fighters' GetHit.
        g->SendMessage("HitByBomb", std::any(damage));
        if (g->CompareTag("Player")) {
            auto* f = g->GetComponent<CharacterControllerInMatch>();
            if (!f || !f->data || f->data->ID == playerID || f->data->Team == playerTeam) continue;
            f->GetHit(damage, playerID, false);
        }
        // A bomb shakes a zombie: it plays its hit animation.
        if (g->CompareTag("Zombie")) g->SendMessage("GetHit", std::any(HitMessage{damage, playerID, true}));
    }
    // Comes last, because the hits above still read the bomb's damage, playerID and team.
    w.Destroy(&GetGameObject());
}

}  // namespace game
