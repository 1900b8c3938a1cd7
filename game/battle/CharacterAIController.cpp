/*
 * Drives a bot's fighter through four repeating checks: ScanEnemy picks the target and the weapon,
 * CheckMove walks to goToPosition, CheckAttack sets the aim point and starts or ends the attack,
 * and CheckUsingItems spends items. The scan also asks for a new goal, near the target or, without
 * one, at a spawn point. While isStartAttack is set, RotationController turns the body to the aim
 * point. isCanSwitchWeapon and isUsingItem act as cool-down flags that delayed calls reset.
 */
#include "game/battle/CharacterAIController.h"

#include <cmath>
#include <memory>

#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/World.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/Navigation.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "game/battle/BulletController.h"
#include "game/battle/CharacterControllerInMatch.h"
#include "game/battle/MatchContext.h"

namespace game {

using engine::Vec3;
using Fighter = CharacterControllerInMatch;
using ItemData = economy::ItemDataController::ItemData;

namespace {

bool IsZeroVector(const Vec3& v) { return v.x == 0 && v.y == 0 && v.z == 0; }

// The first entry of that ID in the bot's match items, or none.
ItemData* ItemEntry(Fighter& f, const char* id) {
    if (!f.data || !f.data->ItemsHaving) return nullptr;
    for (const auto& item : *f.data->ItemsHaving)
        if (item && item->ID == id) return item.get();
    return nullptr;
}

bool Has(const ItemData* item) { return item && item->Quantity >= 1; }

// Entries stay in the list at 0.
void UseOne(ItemData* item) {
    if (item && item->Quantity > 0) --item->Quantity;
}

}  // namespace

// The checks and cool-downs are scheduled by name, so each string here must equal the one given to
// Invoke, InvokeRepeating or CancelInvoke.
void CharacterAIController::RegisterOps(engine::OpRegistrar<CharacterAIController>& ops) {
    ops.Add("CheckMove", &CharacterAIController::CheckMove);
    ops.Add("ScanEnemy", &CharacterAIController::ScanEnemy);
    ops.Add("CheckAttack", &CharacterAIController::CheckAttack);
    ops.Add("CheckUsingItems", &CharacterAIController::CheckUsingItems);
    ops.Add("SetIsCanSwitchWeapon", &CharacterAIController::SetIsCanSwitchWeapon);
    ops.Add("SetIsUsingItemToFalse", &CharacterAIController::SetIsUsingItemToFalse);
}

void CharacterAIController::Start() {
    navMeshAgent = GetComponent<engine::NavMeshAgent>();
    characterController = GetComponent<Fighter>();
    canControl = true;
    Fighter* fighter = characterController.Get();
    if (fighter) fighter->Idle(false);
    isStartMove = true;
    // The first scan, at 1.5 seconds, comes before the first move check at 2, so there can be a
    // goal to walk to by then. All four checks do nothing until the match has started.
    InvokeRepeating("CheckMove", 2, 0.2f);
    InvokeRepeating("ScanEnemy", 1.5f, 2);
    InvokeRepeating("CheckAttack", 0.4f, 0.4f);
    InvokeRepeating("CheckUsingItems", 0.8f, 0.8f);
    rangeCanAttack = rangeCanShoot;
    if (engine::NavMeshAgent* agent = navMeshAgent.Get(); agent && fighter && fighter->data)
        agent->speed = fighter->data->MoveSpeed / 10;
}

// The common gate of the checks: a bot that is dead, respawning or out of control does not act.
// After a true result callers use characterController without a null check.
bool CharacterAIController::CanAct(bool needStarted) const {
    const Fighter* f = characterController.Get();
    if (!canControl || !f || f->IsDead() || f->status.Respawning) return false;
    return !needStarted || MatchContext::IsStarted();
}

Fighter* CharacterAIController::TargetFighter() const {
    engine::GameObject* t = target.Get();
    return t ? t->GetComponent<Fighter>() : nullptr;
}

// ---- target scan and weapon switch ----

void CharacterAIController::ScanEnemy() {
    if (!CanAct(true)) return;
    Fighter* self = characterController.Get();
    MatchContext* match = MatchContext::Current();
    if (!self->data || !match) return;
    const Vec3 here = GetTransform().Position();
    Fighter* nearest = nullptr;
    // The start value also limits the scan: a fighter at this distance or beyond is not picked.
    float best = kScanBound;
    for (Fighter* f : match->Players()) {
        if (!f || !f->data || f == self) continue;
        if (f->data->Team == self->data->Team || f->data->ID == self->data->ID || f->IsDead()) continue;
        const float d = glm::distance(here, f->GetTransform().Position());
        // Strictly nearer only: of two at one distance the earlier in the list stays.
        if (d < best) {
            best = d;
            nearest = f;
        }
    }
    // For whole numbers Range leaves out its upper bound, so a scan draws the second weapon with a
    // chance of 1 in 2 at close range and the gun with 1 in 4 otherwise. Each switch also sets the
    // attack range that goes with the weapon and ends the running attack, so CheckAttack has to
    // start it anew under that range.
    if (isCanSwitchWeapon) {
        auto& random = GetWorld().GetRandom();
        if (best <= rangeCanSecondWeaponAttack) {
            if (random.Range(0, 2) == 1) {
                self->SetWeapon(GameContrants::WeaponTypes::SecondWeapon);
                isCanSwitchWeapon = false;
                rangeCanAttack = rangeCanSecondWeaponAttack;
                RescheduleSwitchCoolDown();
                EndAttack();
            }
        } else if (random.Range(0, 4) == 1) {
            // Also when the gun is already in hand.
            isCanSwitchWeapon = false;
            self->SetWeapon(GameContrants::WeaponTypes::Gun);
            RescheduleSwitchCoolDown();
            rangeCanAttack = rangeCanShoot;
            EndAttack();
        }
    }
    // Set before the goal is worked out, because GetGoToPosition reads the target.
    target = nearest ? &nearest->GetGameObject() : nullptr;
    GetGoToPosition();
}

void CharacterAIController::RescheduleSwitchCoolDown() {
    // A pending call would end the new cool-down early, so it is dropped first. The wait is 5 to
    // 10 whole seconds.
    CancelInvoke("SetIsCanSwitchWeapon");
    Invoke("SetIsCanSwitchWeapon", float(GetWorld().GetRandom().Range(5, 11)));
}

// ---- where to go ----

void CharacterAIController::GetGoToPosition() {
    if (!CanAct(false)) return;
    Fighter* self = characterController.Get();
    Fighter* enemy = TargetFighter();
    if (!enemy) {
        GetRandomPosition();
        return;
    }
    // The new scan skips dead fighters and comes back here with a living target or none, so the
    // two methods do not call each other without end.
    if (enemy->IsDead()) {
        ScanEnemy();
        return;
    }
    if (self->data && self->data->DefaultWeapon == GameContrants::WeaponTypes::SecondWeapon)
        goToPosition = enemy->GetTransform().Position();
    else
        GetGoToPositionByPoint(enemy->GetTransform().Position());
}

void CharacterAIController::GetGoToPositionByPoint(Vec3 around) {
    // The answer may come when the bot is already gone, so the callback holds a Ref. An empty
    // answer leaves the old goal in place.
    engine::Ref<CharacterAIController> self(this);
    // Several searches may be out at once: the last to answer sets the point.
    GetWorld().Service<engine::Navigation>().QueryReachable(around, kGoToSearchCost, [self](const engine::NavQuery& q) {
        CharacterAIController* brain = self.Get();
        if (!brain || q.Nodes().empty()) return;
        const auto& nodes = q.Nodes();
        const auto& node = nodes[size_t(brain->GetWorld().GetRandom().Range(0, int(nodes.size())))];
        const Vec3 p = engine::NavGraph::ToWorld(node.position);
        brain->goToPosition = Vec3(p.x, brain->GetTransform().Position().y, p.z);
    });
}

void CharacterAIController::GetRandomPosition() {
    MatchContext* match = MatchContext::Current();
    const auto* points = match ? &match->SpawnPoints() : nullptr;
    if (!points || points->empty()) {
        // Nowhere to walk to: the bot stands where it is.
        if (!warnedNoSpawnPoint)
            GetWorld().GetLog().Warning("CharacterAIController: no spawn point to walk to, the bot stands still");
        warnedNoSpawnPoint = true;
        return;
    }
    const Vec3 p = (*points)[size_t(GetWorld().GetRandom().Range(0, int(points->size())))];
    goToPosition = Vec3(p.x, GetTransform().Position().y, p.z);
}

// ---- steering and turning ----

void CharacterAIController::CheckMove() {
    if (!CanAct(true) || !isStartMove) return;
    // The zero vector stands for having no goal yet.
    if (IsZeroVector(goToPosition)) return;
    engine::NavMeshAgent* agent = navMeshAgent.Get();
    if (agent && !agent->Enabled()) agent->SetEnabled(true);
    if (glm::distance(GetTransform().Position(), goToPosition) <= kArrivedDistance) {
        GetGoToPosition();
        return;
    }
    if (agent) {
        agent->SetDestination(goToPosition);
        // The agent turns the body only while the bot is not aiming.
        agent->angularSpeed = isStartAttack ? 0 : kMovingAngularSpeed;
    }
    characterController->Move(Vec3(0, 0, 0), false);
}

// Turns the body by a step scaled with deltaTime, so it has to run once per frame to keep the set
// rate. It works only while isStartAttack is set, when CheckMove gives the agent an angularSpeed
// of 0, so the two do not turn the body against each other.
void CharacterAIController::RotationController() {
    if (!MatchContext::IsStarted() || !isStartAttack) return;
    Fighter* self = characterController.Get();
    if (!self) return;
    const Vec3 direction = targetPosition - GetTransform().Position();
    if (IsZeroVector(direction)) return;
    const float dt = GetWorld().GetTime().deltaTime;
    const Vec3 facing = engine::math::RotateTowards(GetTransform().Forward(), direction, kTurnRadiansPerSecond * dt);
    // No rotation can be made from a zero or non-finite direction; the body then keeps the one it
    // has.
    if (IsZeroVector(facing) || !std::isfinite(facing.x) || !std::isfinite(facing.y) || !std::isfinite(facing.z)) return;
    self->Rotate(engine::math::LookRotation(facing));
}

// ---- attacking ----

void CharacterAIController::CheckAttack() {
    if (!CanAct(true)) return;
    Fighter* self = characterController.Get();
    Fighter* enemy = TargetFighter();
    if (!enemy) {
        EndAttack();
        return;
    }
    if (enemy->IsDead()) {
        // If an attack was running on the target that died, the scan is restarted with no delay
        // instead of waiting out the old interval. Later scans come every timeScanEnemy seconds.
        if (self->status.GunShooting || isStartAttack) {
            EndAttack();
            CancelInvoke("ScanEnemy");
            InvokeRepeating("ScanEnemy", 0, timeScanEnemy);
        }
        return;
    }
    const Vec3 at = enemy->GetTransform().Position();
    if (glm::distance(GetTransform().Position(), at) <= rangeCanAttack) {
        auto& random = GetWorld().GetRandom();
        // Each check draws a new aiming error on x and z. For an enemy at (10, 0, 5), draws of 0.5
        // and -0.5 give the aim point (9.5, 0, 5.5).
        const float rx = random.Range(-deflectionValue, deflectionValue);
        const float rz = random.Range(-deflectionValue, deflectionValue);
        targetPosition = at - Vec3(rx, 0, rz);
        StartAttack();
    } else {
        EndAttack();
    }
}

void CharacterAIController::StartAttack() {
    Fighter* self = characterController.Get();
    if (!canControl || !self || self->IsDead() || self->status.Respawning) return;
    // CheckAttack comes here at every check in range, so gunfire already under way is not started
    // again. While GunShooting is clear, the fighter is told again each time.
    if (self->status.GunShooting && isStartAttack) return;
    isStartAttack = true;
    self->StartAttack();
}

void CharacterAIController::EndAttack() {
    Fighter* self = characterController.Get();
    if (!canControl || !self || self->IsDead() || self->status.Respawning) return;
    // Either flag alone is enough to pass the end on to the fighter; with neither set there is
    // nothing to stop.
    if (!self->status.GunShooting && !isStartAttack) return;
    isStartAttack = false;
    self->EndAttack();
}

// ---- items ----

void CharacterAIController::CheckUsingItems() {
    if (!CanAct(true)) return;
    Fighter* self = characterController.Get();
    if (!self->data) return;
    auto& data = *self->data;
    ItemData* health = ItemEntry(*self, kItemHealth);
    ItemData* shield = ItemEntry(*self, kItemShield);
    ItemData* bomb = ItemEntry(*self, kItemBomb);
    ItemData* rocket = ItemEntry(*self, kItemRocket);
    ItemData* magnet = ItemEntry(*self, kItemMagnet);
    Fighter* enemy = TargetFighter();

    // Health comes first and ends the check, so no other item is used in the same turn. With a
    // MaxHealth of 200 the bot heals at 100 but not at 101.
    if (Has(health) && data.CurrentHealth <= 0.5f * data.MaxHealth) {
        self->GetHeal(-1);
        UseOne(health);
        return;
    }
    if (Has(shield)) {
        auto& physics = GetWorld().Service<engine::Physics>();
        for (engine::Collider* c : physics.OverlapSphere(GetTransform().Position(), kIncomingBulletRadius)) {
            auto* bullet = c ? c->GetGameObject().GetComponent<BulletController>() : nullptr;
            // One bullet with another shooter's ID is enough, and the return keeps a second one
            // from spending a second shield.
            if (bullet && bullet->bulletData.PlayerShotID != data.ID) {
                self->GetShield(-1);
                UseOne(shield);
                return;
            }
        }
    }
    if (Has(magnet) && enemy && isStartAttack && !self->status.UsingMagnet) {
        self->UseMagnet(-1);
        UseOne(magnet);
    }
    if (data.CurrentEnergy >= data.MaxEnergyToPowerUp && enemy) {
        if (self->status.UsingPowerUp) return;
        self->PowerUp();
    }
    if (bomb && !isUsingItem && Has(bomb)) {
        if (self->status.HoldingItem) {
            if (!enemy) isUsingItem = false;
            else ThrowBombAtTarget();
            return;
        }
        if (enemy && isStartAttack) {
            // Raised now although the throw follows 0.3 to 0.7 seconds later, so no other bomb or
            // rocket starts in between. If the target is gone by then, the flag is cleared at
            // once, as no throw will start the cool-down that resets it.
            isUsingItem = true;
            self->HoldItem(kItemBomb);
            engine::Ref<CharacterAIController> brain(this);
            Delay(GetWorld().GetRandom().Range(0.3f, 0.7f), [brain] {
                CharacterAIController* b = brain.Get();
                if (!b) return;
                if (!b->TargetFighter()) b->isUsingItem = false;
                else b->ThrowBombAtTarget();
            });
            return;
        }
    }
    if (rocket && !isUsingItem && Has(rocket) && enemy && isStartAttack) {
        isUsingItem = true;
        UseOne(rocket);
        // The fighter's rocket marks its target itself.
        self->FireRocket(enemy->data ? enemy->data->ID : std::string());
        RescheduleItemCoolDown(1, 2);
    }
}

void CharacterAIController::ThrowBombAtTarget() {
    Fighter* self = characterController.Get();
    Fighter* enemy = TargetFighter();
    if (!self || !enemy) return;
    // A bot that died or whose match ended meanwhile throws nothing and keeps its bomb.
    if (self->IsDead() || MatchContext::IsOver()) {
        isUsingItem = false;
        return;
    }
    self->ThrowItem(enemy->GetTransform().Position());
    // The entry is looked up afresh, because the throw can come after a delay in which the list
    // may have changed.
    UseOne(ItemEntry(*self, kItemBomb));
    RescheduleItemCoolDown(2, 3);
}

void CharacterAIController::RescheduleItemCoolDown(float minSeconds, float maxSeconds) {
    // Bombs and rockets share this cool-down, 2 to 3 seconds after a bomb and 1 to 2 after a
    // rocket. An older pending reset would cut it short and is cancelled.
    CancelInvoke("SetIsUsingItemToFalse");
    Invoke("SetIsUsingItemToFalse", GetWorld().GetRandom().Range(minSeconds, maxSeconds));
}

}  // namespace game
