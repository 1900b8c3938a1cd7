/*
 * Drives a boss that picks its attack by distance and leaves the work to methods called by name
 * from the clips. A thrown rock is made in the hand by CreateRock, kept in `rock` and released by
 * ThrowRock, so those two must run in that order; a falling rock is spawned and released in one
 * step by a repeating timer. Both paths end in Land, which turns the rock's collider on for the
 * short time it has left. Damage goes back through the boss's AttackHitObject, and rock and boss
 * hold each other by Ref, since either may be destroyed first.
 */
#include "game/zombie/Zombie_05.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/physics/Collider.h"
#include "game/battle/MatchContext.h"
#include "game/foundation/CameraPlayerController.h"
#include "game/foundation/EffectController.h"
#include "game/foundation/Extension.h"
#include "game/foundation/SimpleMove.h"
#include "game/foundation/SimpleRotate.h"

namespace game::zombie {

using engine::GameObject;
using engine::Vec3;

// --- the rock ----------------------------------------------------------------------------------

void Zombie_05_Rock::RegisterOps(engine::OpRegistrar<Zombie_05_Rock>& ops) {
    ops.Add("OnTriggerEnter", &Zombie_05_Rock::OnTriggerEnter);
}

std::vector<Vec3> Zombie_05_Rock::GetParabolicMovementPoints(const Vec3& s, const Vec3& e) {
    std::vector<Vec3> points;
    for (int i = 1; i <= kArcPoints; ++i) {
        // Counting from 1 leaves the start out, and i = 7 gives t = 1, where the lift is zero. At
        // i = 3, t is about 0.43 and the lift about 2.45, the most a sampled point gets; the full
        // 2.5 lies between points 3 and 4.
        const float t = float(i) / kArcPoints;
        points.emplace_back(s.x + (e.x - s.x) * t, s.y + (e.y - s.y) * t + 10 * t * (1 - t), s.z + (e.z - s.z) * t);
    }
    return points;
}

void Zombie_05_Rock::SetColliderOn(bool on) {
    if (auto* c = GetComponent<engine::Collider>()) c->SetEnabled(on);
}

// Turns only the "Main" child, so the root that moves and carries the collider keeps its own
// rotation. A rock without that child or its SimpleRotate flies unspun.
static void Spin(GameObject& rock) {
    if (GameObject* main = Extension::GetChildByName(&rock, "Main"))
        if (auto* rotate = main->GetComponent<SimpleRotate>()) rotate->status = SimpleRotate::Status::Rotating;
}

void Zombie_05_Rock::Throw(const Vec3& position, ZombieController* thrower, std::function<void()> onReachPosition) {
    zombieThrow = thrower;
    // An empty callback leaves one set earlier in place instead of clearing it.
    if (onReachPosition) onCompleteMoveToPosition = std::move(onReachPosition);
    // The rock leaves the hand first, or the hand's animation would go on carrying it while Update
    // moves it.
    GetTransform().SetParent(nullptr, true);
    throwMovementPoints = GetParabolicMovementPoints(GetTransform().Position(), position);
    currentPointIndex = 0;
    isThrow = true;
    Spin(GetGameObject());
}

// Hands the motion to a SimpleMove, added if the rock has none. `isThrow` is not set here, so
// Update stays idle and the two movers don't compete.
void Zombie_05_Rock::FallingToPosition(const Vec3& targetPosition, ZombieController* thrower,
                                       std::function<void()> onReachPosition) {
    zombieThrow = thrower;
    Spin(GetGameObject());
    auto* mover = GetComponent<SimpleMove>();
    if (!mover) mover = GetGameObject().AddComponent<SimpleMove>();
    mover->target = targetPosition;
    mover->onComplete = std::move(onReachPosition);
    mover->status = SimpleMove::Status::StartedMoveTo;
}

void Zombie_05_Rock::Update() {
    if (!isThrow || currentPointIndex >= int(throwMovementPoints.size())) return;
    const Vec3 here = GetTransform().Position();
    const Vec3 point = throwMovementPoints[size_t(currentPointIndex)];
    const Vec3 toward = point - here;
    const float distance = glm::length(toward);
    // Snapping to a point within one step avoids overshooting it, and also keeps the division away
    // from a zero distance.
    const Vec3 next = distance <= kStepPerFrame ? point : here + toward / distance * kStepPerFrame;
    GetTransform().SetPosition(next);
    // The tolerance of 1 is wider than a step, so corners are cut: from 1.7 away the rock moves
    // 0.8, is 0.9 short and already turns to the next point. At the last point this means the
    // flight can end up to one unit short of the target.
    if (glm::length(point - next) <= 1) ++currentPointIndex;
    if (currentPointIndex >= int(throwMovementPoints.size())) {
        isThrow = false;
        // The callback is moved out and the field emptied before the call, so it runs once and may
        // itself start another throw without its new callback being wiped.
        auto done = std::move(onCompleteMoveToPosition);
        onCompleteMoveToPosition = nullptr;
        if (done) done();
    }
}

void Zombie_05_Rock::Land(bool shakeRig) {
    SetColliderOn(true);
    if (GameObject* main = Extension::GetChildByName(&GetGameObject(), "Main")) main->SetActive(false);
    EffectController::CreateEffect("Eff_RockExplosion", GetTransform().Position(), nullptr, 1, 2);
    GameObject* shaken = nullptr;
    if (shakeRig) {
        if (auto* rig = GetWorld().FindObjectOfType<CameraPlayerController>(); rig && rig->camera.Get())
            if (engine::Transform* parent = rig->camera->GetTransform().Parent()) shaken = &parent->GetGameObject();
    } else {
        shaken = GetWorld().Find("PlayerCamera");
    }
    if (shaken)
        if (EffectController* effects = EffectController::Instance()) effects->Shake(shaken, 0.5f, 0.3f, 1);
    // The 0.4 second delay is the damage window: the collider is on while the visible rock is
    // already hidden.
    GetWorld().Destroy(&GetGameObject(), 0.4f);
}

void Zombie_05_Rock::OnTriggerEnter(engine::Collider* other) {
    if (other) HitCollider(other->GetGameObject());
}

void Zombie_05_Rock::HitCollider(GameObject& touched) {
    if (!touched.CompareTag("Player")) return;
    // Switching the collider off at the first player touched limits a rock to one hit; other
    // objects return above and leave it on.
    SetColliderOn(false);
    // The boss may be gone by the time its rock lands; then the rock only bursts.
    if (ZombieController* boss = zombieThrow.Get()) boss->AttackHitObject(touched);
}

// --- the boss ----------------------------------------------------------------------------------

void Zombie_05::RegisterOps(engine::OpRegistrar<Zombie_05>& ops) {
    ops.Add("Attack1", &Zombie_05::Attack1);
    ops.Add("CreateRock", &Zombie_05::CreateRock);
    ops.Add("ThrowRock", &Zombie_05::ThrowRock);
    ops.Add("CreateFallingRock", &Zombie_05::CreateFallingRock);
    // This name must match the string given to InvokeRepeating and CancelInvoke below.
    ops.Add("doCreateFallingRock", &Zombie_05::doCreateFallingRock);
}

void Zombie_05::OnStart() {
    // Only the height of this point is used, as the level from which rocks fall; without a current
    // match it stays 0.
    if (MatchContext* match = MatchContext::Current()) rockFallFirstPos = match->OverHeadPosition();
}

std::string Zombie_05::Attack() {
    // Far attacks alternate through `lastAttack`, which close attacks overwrite too. Far, far,
    // near, far gives Attack2, Attack3, Attack1, Attack2: after a smash the turn restarts at
    // Attack2.
    const std::string far = lastAttack == "Attack2" ? "Attack3" : "Attack2";
    const std::string state = DistanceToTarget() <= kNear ? "Attack1" : far;
    lastAttack = state;
    GetWorld().GetLog().Info("Attack - " + state);
    PlayAnimation(state, 0.1f, 0, [this] { Idle(); }, false);
    return state;
}

engine::Transform* Zombie_05::RockPosition() const {
    GameObject* hand = Child("RockPosition");
    return hand ? &hand->GetTransform() : nullptr;
}

void Zombie_05::Attack1() {
    GameObject* spot = Child("Attack1Position");
    EffectController::CreateEffect("Eff_SmashGroundExplosion",
                                   spot ? spot->GetTransform().Position() : GetTransform().Position(), nullptr, 1, 3);
    ShakePlayerCamera();
    if (GameObject* v = Child("MeleeAttackCollider")) v->SetActive(true);
    // A second smash within half a second cancels the earlier timer, which would otherwise switch
    // the collider off too soon for the new one.
    if (meleeHideTask) CancelDelay(meleeHideTask);
    meleeHideTask = Delay(0.5f, [this] {
        meleeHideTask = 0;
        DisableMeleeAttackCollider();
    });
}

void Zombie_05::CreateRock() {
    engine::Transform* hand = RockPosition();
    GameObject* copy = GetWorld().GetResources().Instantiate(pfRock, hand);
    if (!copy) {
        GetWorld().GetLog().Error("Zombie_05: no rock template " + pfRock);
        return;
    }
    copy->GetTransform().SetLocalPosition(Vec3(0));
    copy->GetTransform().SetLocalRotation(engine::Quat(1, 0, 0, 0));
    rock = copy->GetComponent<Zombie_05_Rock>();
    // A rock in the hand must not touch anything; Land turns the collider back on.
    if (auto* c = copy->GetComponent<engine::Collider>()) c->SetEnabled(false);
}

void Zombie_05::ThrowRock() {
    Zombie_05_Rock* held = rock.Get();
    if (!held) return;
    // The aim is taken once, at release, so a target that keeps moving can dodge. With no target
    // left, the held rock is removed instead of staying in the hand.
    GameObject* target = currentTarget.Get();
    if (!target) {
        GetWorld().Destroy(&held->GetGameObject(), 0.4f);
        return;
    }
    // The callback is stored in the rock itself and runs frames later, so it holds a Ref and not
    // the raw pointer.
    engine::Ref<Zombie_05_Rock> thrown(held);
    held->Throw(target->GetTransform().Position(), this, [thrown] {
        if (Zombie_05_Rock* r = thrown.Get()) r->Land(false);
    });
}

void Zombie_05::CreateFallingRock() {
    EffectController::CreateEffect("Eff_SmashGroundExplosion", GetTransform().Position(), nullptr, 1, 2.5f);
    ShakePlayerCamera();
    GameObject* target = currentTarget.Get();
    if (!target) return;
    const Vec3 at = target->GetTransform().Position();
    // Positions are appended and the index is never reset, so casts continue one list: the first
    // uses entries 0 to 3, the second 4 to 7. If a new cast comes after two rocks, the two left
    // over fall first and then the new four.
    listFallingRockPos.push_back(at);
    for (int i = 1; i < kRainRocks; ++i) {
        // The upper bound is excluded, so offsets run from -9 to 8 in whole units. The first rock
        // gets none and falls where the target stood.
        const int a = GetWorld().GetRandom().Range(-9, 9);
        const int b = GetWorld().GetRandom().Range(-9, 9);
        listFallingRockPos.emplace_back(at.x + float(a), at.y, at.z + float(b));
    }
    // Stopping a timer still running keeps one rain at one rock per 0.4 seconds; two timers would
    // share the index and drop at double pace.
    CancelInvoke("doCreateFallingRock");
    InvokeRepeating("doCreateFallingRock", 0, kRainSpacing);
}

void Zombie_05::doCreateFallingRock() {
    if (currentFallingRockIndex >= int(listFallingRockPos.size())) {
        CancelInvoke("doCreateFallingRock");
        return;
    }
    const Vec3 spot = listFallingRockPos[size_t(currentFallingRockIndex)];
    if (GameObject* copy = GetWorld().GetResources().Instantiate(pfRock)) {
        // Taking x and z from the landing spot makes the fall vertical.
        copy->GetTransform().SetPosition({spot.x, rockFallFirstPos.y, spot.z});
        copy->GetTransform().SetRotation(engine::Quat(1, 0, 0, 0));
        if (auto* falling = copy->GetComponent<Zombie_05_Rock>()) {
            engine::Ref<Zombie_05_Rock> ref(falling);
            falling->FallingToPosition(spot, this, [ref] {
                if (Zombie_05_Rock* r = ref.Get()) r->Land(true);
            });
        }
    }
    // The index advances even if the template could not be instantiated, so a failure costs one
    // rock and cannot keep the timer running forever.
    ++currentFallingRockIndex;
    if (currentFallingRockIndex == int(listFallingRockPos.size())) CancelInvoke("doCreateFallingRock");
}

}  // namespace game::zombie
