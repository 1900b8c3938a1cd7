/*
 * Launches a rocket at one target and steers it until it hits. `Fire` creates the object, copies
 * the shooter's identity into it and hands over to `StartFire`; from then on `OnUpdate` moves it
 * each frame and calls `Explode` once it is close enough. `isStartFire` gates the flight, so a
 * rocket placed without `StartFire` stays still.
 */
#include "game/battle/ItemRocketController.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "game/battle/CharacterControllerInMatch.h"
#include "game/battle/ZombieMessages.h"
#include "game/battle/MatchContext.h"
#include "game/foundation/AudioController.h"
#include "game/foundation/EffectController.h"

namespace game {

using engine::GameObject;
using engine::Vec3;

// Returns null when there is no target or the template cannot be created. `player` may be null:
// the rocket still flies, but carries no shooter's ID or team.
GameObject* ItemRocketController::Fire(GameObject* target, CharacterControllerInMatch* player) {
    if (!target) return nullptr;
    engine::World& w = engine::CurrentWorld();
    GameObject* rocket = w.GetResources().Instantiate(kTemplate);
    if (!rocket) return nullptr;
    const Vec3 t = target->GetTransform().Position();
    // Without a match to give the overhead height, the rocket comes in 15 above its target.
    MatchContext* match = MatchContext::Current();
    const float height = match ? match->OverHeadPosition().y : t.y + 15;
    rocket->GetTransform().SetPosition({t.x - 6, height, t.z});
    auto* r = rocket->GetComponent<ItemRocketController>();
    if (!r) return rocket;
    // The template name doubles as the item ID. No `data` record is set here, so `FirstParameter`
    // finds the damage through this ID in the catalogue.
    r->itemID = kTemplate;
    r->player = player;
    if (player && player->data) {
        r->playerID = player->data->ID;
        r->playerTeam = player->data->Team;
        r->thrownByOwnPlayer = player->isMine;
    }
    r->StartFire(target);
    return rocket;
}

void ItemRocketController::StartFire(GameObject* newTarget) {
    isStartFire = true;
    target = newTarget;
    AudioController::Instance()->PlaySound("snd_rocket");
}

void ItemRocketController::OnUpdate() {
    if (!isStartFire) return;
    GameObject* t = target.Get();
    if (!t) {
        isStartFire = false;
        GetWorld().Destroy(&GetGameObject());
        return;
    }
    const Vec3 to = t->GetTransform().Position() - GetTransform().Position();
    // At zero distance there is no direction to face, so the last one is kept.
    if (glm::length(to) > 0) GetTransform().SetForward(to);
    // The step scales with frame time: at 60 frames a second it is 35 / 60, about 0.58 units,
    // which is less than the explosion distance. The distance is measured again after the move.
    GetTransform().SetPosition(GetTransform().Position() + GetTransform().Forward() * (kSpeed * GetWorld().GetTime().deltaTime));
    if (glm::length(t->GetTransform().Position() - GetTransform().Position()) < kExplodeDistance) Explode(*t);
}

void ItemRocketController::Explode(GameObject& hit) {
    engine::World& w = GetWorld();
    if (w.GetResources().HasTemplate("Eff_RocketExplosion"))
        EffectController::CreateEffect("Eff_RocketExplosion", GetTransform().Position(), nullptr, 1, 1);
    if (GameObject* cam = w.Find("PlayerCamera")) EffectController::Instance()->Shake(cam, 0.5f, 0.3f, 1);
    AudioController::Instance()->PlaySound("snd_bombExplosion");
    if (hit.CompareTag("Player")) {
        if (auto* f = hit.GetComponent<CharacterControllerInMatch>()) {
            // The lock is lifted before the damage is dealt. Zombies get the same two steps in the
            // same order, as messages rather than direct calls.
            f->UnlockedTarget("LockedTargetByRocket");
            f->GetHit(FirstParameter(), playerID, true);
        }
    }
    if (hit.CompareTag("Zombie")) {
        hit.SendMessage("UnlockedTarget", std::any(std::string("LockedTargetByRocket")));
        hit.SendMessage("GetHit", std::any(HitMessage{FirstParameter(), playerID, true}));
    }
    isStartFire = false;
    w.Destroy(&GetGameObject());
}

}  // namespace game
