/*
 * Adds a rolling attack to the base zombie. A delayed task that keeps renewing itself calls
 * Decide, which sets isCanRolling; MoveController reads that flag and either rolls or stops the
 * roll and runs. OnStart wires the rolling volume and starts the task, so without it the zombie
 * would only run and attack.
 */
#include "game/zombie/Zombie_04.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/nav/NavMeshAgent.h"
#include "game/battle/MatchContext.h"

namespace game::zombie {

using engine::GameObject;

void Zombie_04::RegisterOps(engine::OpRegistrar<Zombie_04>& ops) {
    ops.Add("RollingController", &Zombie_04::RollingController);
}

void Zombie_04::OnStart() {
    WireVolume(Child("RollingAttackCollider"));
    RollingController();
}

void Zombie_04::RollingController() {
    Delay(float(GetWorld().GetRandom().Range(3, 5)), [this] {
        Decide(GetWorld().GetRandom().Range(0, 10));
        RollingController();
    });
}

void Zombie_04::Decide(int draw) {
    if (status.isAttacking || status.reachedTarget) return;
    isCanRolling = currentTarget.Get() && draw <= 5;
}

void Zombie_04::StopRolling() {
    isStartedRoll = isRolling = false;
    // The rolling volume goes in with the roll, not only at the next attack.
    if (GameObject* v = Child("RollingAttackCollider")) v->SetActive(false);
}

void Zombie_04::HideAttackVolumes() {
    ZombieController::HideAttackVolumes();
    // A roll under way keeps its volume out, even when the other attack volumes are hidden.
    if (!isRolling)
        if (GameObject* v = Child("RollingAttackCollider")) v->SetActive(false);
}

void Zombie_04::MoveController() {
    if (status.gettingHit || status.dead || status.isSpawning || !MatchContext::IsStarted()) return;
    if (GameObject* t = currentTarget.Get()) {
        if (status.reachedTarget) {
            if (action != Action::Attack) Idle();
            StopRolling();
        } else if (isCanRolling) {
            Roll();
        } else {
            StopRolling();
            // Half the rolling speed: a MoveSpeed of 20 gives 2 here and 4 in Roll.
            SetNavSpeed(data.MoveSpeed / 10);
            Run();
        }
        if (auto* a = Agent(); a && a->Enabled()) a->SetDestination(t->GetTransform().Position());
        return;
    }
    Run();
    if (auto* a = Agent(); a && a->Enabled()) a->SetDestination(moveToPosition);
}

void Zombie_04::Roll() {
    // Set up once per roll. MoveController calls Roll repeatedly, and without this flag the
    // animation would start over each time. StopRolling clears it for the next roll.
    if (!isStartedRoll) {
        SetAgentOn(true);
        SetNavSpeed(data.MoveSpeed / 5);
        isRolling = isStartedRoll = true;
        PlayAnimation("Attack2", 0.1f, 0, [this] { PlayAnimation("Attack2_1", 0.1f, 0, nullptr, true); }, true);
        action = Action::Run;
    }
    if (GameObject* v = Child("RollingAttackCollider")) v->SetActive(isRolling);
}

}  // namespace game::zombie
