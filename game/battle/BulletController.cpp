/*
 * Flies a pooled bullet and reports its hits. SetAndStart arms it, FixedUpdate moves it, and the
 * repeating OnUpdate steers it towards the target that CheckNearestEnemy picks for magnet shots.
 * Both contact messages lead to HitCollider, which sends the hit record and then lets
 * DestroyWhenHit decide whether the flight ends. isSet gates flight and contacts: SetAndStart
 * raises it and HideBullet, which hands the bullet back to its gun, clears it.
 */
#include "game/battle/BulletController.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/battle/CharacterControllerInMatch.h"
#include "game/battle/GunController.h"
#include "game/battle/MatchContext.h"

namespace game {

using engine::GameObject;
using engine::Vec3;

// OnUpdate and HideBullet are scheduled by name, so these strings must equal those given to
// Invoke, InvokeRepeating and CancelInvoke.
void BulletController::RegisterOps(engine::OpRegistrar<BulletController>& ops) {
    ops.Add("OnUpdate", &BulletController::OnUpdate);
    ops.Add("HideBullet", &BulletController::HideBullet);
    ops.Add("OnTriggerEnter", &BulletController::OnTriggerEnter);
    ops.Add("OnCollisionEnter", &BulletController::OnCollisionEnter);
}

void BulletController::Awake() {
    rb = GetComponent<engine::Rigidbody>();
    InvokeRepeating("OnUpdate", 0.2f, 0.2f);
}

void BulletController::FixedUpdate() {
    if (!isSet) return;
    const Vec3 next = GetTransform().Position() + GetTransform().Forward() * GetWorld().GetTime().deltaTime * bulletData.MoveSpeed;
    if (engine::Rigidbody* body = rb.Get()) body->MovePosition(next);
    else GetTransform().SetPosition(next);
}

void BulletController::OnUpdate() {
    // This check comes before the one of isSet, so bullets that are not in flight are destroyed as
    // well once the match is over.
    if (MatchContext::IsOver()) {
        GetWorld().Destroy(&GetGameObject());
        return;
    }
    if (!isSet || reachTheTarget) return;
    if (GameObject* target = playerTarget.Get()) {
        const Vec3 p = GetTransform().Position();
        // The target's point is taken at the bullet's own height, so homing turns it only
        // sideways. Within 0.2 units no new direction is set.
        const Vec3 look(target->GetTransform().Position().x, p.y, target->GetTransform().Position().z);
        if (glm::length(look - p) < 0.2f) reachTheTarget = true;
        else GetTransform().SetForward(look - p);
    }
    GetTransform().SetPosition(GetTransform().Position() +
                               GetTransform().Forward() * GetWorld().GetTime().deltaTime * bulletData.MoveSpeed);
    CheckNearestEnemy();
}

void BulletController::SetAndStart(const std::string& playerShotID, int playerTeam, GunController* gun, float damage,
                                   bool magnet, float randomNumberForCritical, float randomNumberForDodge) {
    usingMagnet = magnet;
    gunController = gun;
    bulletData.PlayerShotID = playerShotID;
    bulletData.PlayerTeam = playerTeam;
    bulletData.Damage = damage;
    // Accuracy and critical are copied at the moment of firing, so a later change of the gun's
    // stats does not alter this shot.
    if (gun) {
        bulletData.Accuracy = gun->gunData.Accuracy.Final;
        bulletData.Critical = gun->gunData.Critical.Final;
    }
    bulletData.RandomNumberForCritical = randomNumberForCritical;
    bulletData.RandomNumberForDodge = randomNumberForDodge;
    // A call left over from an earlier flight would end this one early, so it is cancelled before
    // the new life time starts.
    CancelInvoke("HideBullet");
    Invoke("HideBullet", timeToDestroy);
    isSet = true;
}

void BulletController::HideBullet() {
    // Cleared first, so contacts that still arrive are ignored. A bullet whose gun is gone has no
    // pool to return to and is destroyed.
    isSet = false;
    CancelInvoke("HideBullet");
    if (GunController* gun = gunController.Get()) gun->ReturnBullet(GetGameObject());
    else GetWorld().Destroy(&GetGameObject());
}

void BulletController::CheckNearestEnemy() {
    if (!usingMagnet || playerTarget) return;
    const Vec3 p = GetTransform().Position();
    float best = 100000;
    GameObject* nearest = nullptr;
    for (engine::Collider* c : GetWorld().Service<engine::Physics>().OverlapSphere(p, kHomingRadius)) {
        GameObject& other = c->GetGameObject();
        const bool candidate = other.CompareTag("Zombie") || (other.CompareTag("Player") && IsEnemyFighter(other));
        if (!candidate) continue;
        const float d = glm::length(other.GetTransform().Position() - p);
        if (d < best) {
            best = d;
            nearest = &other;
        }
    }
    playerTarget = nearest;
}

bool BulletController::IsEnemyFighter(GameObject& other) const {
    auto* f = other.GetComponent<CharacterControllerInMatch>();
    if (!f || !f->data) return false;
    return f->data->ID != bulletData.PlayerShotID && f->data->Team != bulletData.PlayerTeam;
}

bool BulletController::IsEnvironment(GameObject& other) const {
    const int env = GetWorld().Service<engine::Physics>().GetLayers().NameToLayer("Environment");
    // A negative index means the layer is not known; then the tag alone decides.
    return (env >= 0 && other.Layer() == env) || other.CompareTag("Environment");
}

void BulletController::OnTriggerEnter(engine::Collider* other) {
    if (other && isSet) HitCollider(other->GetGameObject());
}

void BulletController::OnCollisionEnter(engine::Collider* other) {
    if (other && isSet) HitCollider(other->GetGameObject());
}

void BulletController::HitCollider(GameObject& other) {
    if (MatchContext::IsOver()) {
        HideBullet();
        return;
    }
    // The receiver may be destroyed while it handles the message, so it is held by a Ref and
    // checked before DestroyWhenHit uses it.
    engine::Ref<GameObject> touched(&other);
    other.SendMessage(BulletDataController::kHitMessage, std::any(bulletData));
    if (touched) DestroyWhenHit(*touched);
}

void BulletController::DestroyWhenHit(GameObject& other) {
    bool ends = IsEnvironment(other) || other.CompareTag("Zombie");
    // The shooter, its team-mates and a shielded enemy let the bullet fly on. The hit record has
    // already been sent to them by then.
    if (!ends && other.CompareTag("Player") && IsEnemyFighter(other)) {
        auto* f = other.GetComponent<CharacterControllerInMatch>();
        ends = !f->status.UsingShield;
    }
    if (ends) HideBullet();
}

}  // namespace game
