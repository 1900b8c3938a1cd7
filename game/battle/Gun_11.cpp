/*
 * Fires a lasting beam in place of pooled bullets. Set or OnStart fills the bulletData record from
 * the gun and its holder, and Shoot adds the rolls, shows the beam and starts the damage timer.
 * Update then casts a ray each frame to place the beam's end and choose the target, which
 * SendDamage reads at every tick. EndShoot hides the beam and stops the timer.
 */
#include "game/battle/Gun_11.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/audio/Audio.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "game/battle/CharacterControllerInMatch.h"
#include "game/battle/JoystickController.h"
#include "game/foundation/Extension.h"

namespace game {

using engine::GameObject;
using engine::Vec3;

// StartSendDamage and StopSendDamage use this same string for the timer, so the names have to
// change together.
void Gun_11::RegisterOps(engine::OpRegistrar<Gun_11>& ops) { ops.Add("SendDamage", &Gun_11::SendDamage); }

void Gun_11::OnAwake() {
    // The base call collects bulletSpawns, which Shoot and Update rely on.
    GunController::OnAwake();
    GameObject& go = GetGameObject();
    bullet = Extension::GetChildByName(&go, "Beam", true);
    maxEndPoint = Extension::GetChildByName(&go, "MaxEndPoint", true);
    endPoint = Extension::GetChildByName(&go, "EndPoint", true);
    muzzleSplashStart = Extension::GetChildByName(&go, "MuzzleSplashStart", true);
    muzzleSplashEnd = Extension::GetChildByName(&go, "MuzzleSplashEnd", true);
    if (GameObject* b = bullet.Get()) bulletCollider = b->GetComponent<engine::Collider>();
    ShowBeam(false);
    if (engine::Collider* c = bulletCollider.Get()) c->SetEnabled(false);
    // Measured once, from the muzzle splash, while the ray in Update starts at the first spawn
    // point. If either object is absent it stays 0, and hits farther than that are dropped.
    if (maxEndPoint && muzzleSplashStart)
        maxDistance = glm::length(maxEndPoint->GetTransform().Position() - muzzleSplashStart->GetTransform().Position());
}

void Gun_11::OnStart() {
    GunController::OnStart();
    FillRecord();
}

void Gun_11::Set(const GunData& data, GameObject* characterObject) {
    GunController::Set(data, characterObject);
    FillRecord();
}

void Gun_11::FillRecord() {
    CharacterControllerInMatch* f = characterController.Get();
    // Runs from both Set and OnStart, whichever order they come in; a call without a holder or its
    // data leaves the record as it was.
    if (isInMenu || !f || !f->data) return;
    bulletData.BulletID = "Bullet_11";
    bulletData.Damage = gunData.Damage.Final;
    bulletData.Accuracy = gunData.Accuracy.Final;
    bulletData.Critical = gunData.Critical.Final;
    bulletData.MoveSpeed = 0;
    bulletData.PlayerShotID = f->data->ID;
    bulletData.PlayerTeam = f->data->Team;
    if (auto* source = GetComponent<engine::AudioSource>()) source->volume = 3;
}

void Gun_11::ShowBeam(bool on) {
    for (GameObject* g : {bullet.Get(), muzzleSplashStart.Get(), muzzleSplashEnd.Get()})
        if (g) g->SetActive(on);
}

void Gun_11::Shoot(std::vector<Vec3> positions, float randomNumberForCritical, float randomNumberForDodge) {
    // A repeated call during a beam changes nothing, so the rolls and the timer's rhythm stay
    // those of its start.
    if (isShooting) return;
    bulletSpawnPositions = std::move(positions);
    if (bulletSpawnPositions.empty())
        for (auto& s : bulletSpawns)
            if (GameObject* g = s.Get()) bulletSpawnPositions.push_back(g->GetTransform().Position());
    isShooting = true;
    ShowBeam(true);
    bulletData.RandomNumberForCritical = randomNumberForCritical;
    bulletData.RandomNumberForDodge = randomNumberForDodge;
    StartSendDamage();
}

void Gun_11::StartSendDamage() {
    // Drops an earlier timer first, so that two never run side by side and double the damage.
    CancelInvoke("SendDamage");
    SendDamage();
    const auto* params = gunData.OtherParameters.get();
    // A first parameter of 0.5 calls SendDamage at 0, 0.5, 1.0 seconds and so on.
    const float period = params && !params->empty() ? (*params)[0] : 0;
    // No period, or one of 0 or less, would repeat every frame: the beam then hurts once.
    if (!(period > 0)) {
        // The negated comparison also sends a NaN period here.
        GetWorld().GetLog().Warning("Gun_11: no damage period in the gun's parameters, the beam hurts once");
        return;
    }
    InvokeRepeating("SendDamage", period, period);
}

void Gun_11::StopSendDamage() { CancelInvoke("SendDamage"); }

void Gun_11::SendDamage() {
    GameObject* t = target.Get();
    // A tick without a target is skipped but the timer runs on, so a target found later is hurt at
    // the next tick.
    if (!t) return;
    // Read again per tick from the base record, not through ShotDamage, so a power-up leaves the
    // beam's damage alone.
    bulletData.Damage = gunData.Damage.Final;
    t->SendMessage(BulletDataController::kHitMessage, std::any(bulletData));
}

void Gun_11::EndShoot() {
    ShowBeam(false);
    isShooting = false;
    StopSendDamage();
}

void Gun_11::Update() {
    if (!isShooting) return;
    CharacterControllerInMatch* f = characterController.Get();
    // The attack button ends only the own fighter's beam; a beam held by another fighter lasts
    // until EndShoot is called on it.
    if (f && f->isMine && !JoystickController::S().isPressingAttack) {
        EndShoot();
        return;
    }
    GameObject* from = bulletSpawns.empty() ? nullptr : bulletSpawns.front().Get();
    GameObject* far = maxEndPoint.Get();
    if (!from || !far) return;
    const Vec3 a = from->GetTransform().Position();
    const Vec3 d = far->GetTransform().Position() - a;
    const float length = glm::length(d);
    bool hitSomething = false;
    // A zero length has no direction and would divide by zero below; it counts as hitting nothing.
    if (length > 0) {
        auto& physics = GetWorld().Service<engine::Physics>();
        auto hit = physics.Raycast(a, d / length, length, engine::kAllLayers, engine::QueryTriggers::Ignore);
        if (hit && hit->distance <= maxDistance && hit->gameObject) {
            GameObject& g = *hit->gameObject;
            const int env = physics.GetLayers().NameToLayer("Environment");
            // Either the layer or a tag qualifies an object. The env >= 0 test keeps a failed
            // layer lookup from being compared with an object's layer.
            const bool kind = (env >= 0 && g.Layer() == env) || g.CompareTag("Player") || g.CompareTag("Environment") ||
                              g.CompareTag("Zombie");
            bool friendly = false;
            if (g.CompareTag("Player"))
                if (auto* other = g.GetComponent<CharacterControllerInMatch>(); other && other->data && f && f->data)
                    friendly = other->data->Team == f->data->Team;
            // Only the one hit returned by the cast is judged: with a teammate in front the beam
            // is drawn at full length and nobody behind is targeted. A fighter whose team cannot
            // be compared counts as no friend.
            if (kind && !friendly) {
                hitSomething = true;
                isHit = true;
                if (GameObject* e = endPoint.Get()) e->GetTransform().SetPosition(hit->point);
                // Scenery becomes the target too, so the damage message is sent to it as well.
                target = &g;
            }
        }
    }
    if (!hitSomething) {
        isHit = false;
        if (GameObject* e = endPoint.Get()) e->GetTransform().SetPosition(far->GetTransform().Position());
        // Forgetting the target stops the damage as soon as the beam leaves it, even though the
        // timer goes on.
        target.Reset();
    }
    if (GameObject* m = muzzleSplashEnd.Get(); m && endPoint) m->GetTransform().SetPosition(endPoint->GetTransform().Position());
}

}  // namespace game
