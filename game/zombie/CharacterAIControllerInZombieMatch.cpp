/*
 * Drives a bot fighter in a zombie match by picking a target, choosing where to go, and steering,
 * turning and shooting on separate timers. The timers talk only through shared state: nearestEnemy
 * feeds the destination, turning and attack checks, moveToPosition feeds CheckMove, and
 * isStartAttack decides whether the nav agent may turn the body. Out of range the bot walks at its
 * target; within range it looks for a reachable point far from it while firing. Start must choose
 * a target before a destination, and the timed methods must be registered by name in RegisterOps.
 */
#include "game/zombie/CharacterAIControllerInZombieMatch.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/Navigation.h"
#include "game/battle/CharacterControllerInMatch.h"
#include "game/battle/MatchContext.h"
#include "game/zombie/ZombieController.h"
#include "game/zombie/ZombieMatchController.h"

namespace game::zombie {

using engine::Vec3;

namespace {
// Exact comparison is intended: a zero moveToPosition is read as "no destination chosen yet", and
// a zero facing as "no direction to look in".
bool IsZero(const Vec3& v) { return v.x == 0 && v.y == 0 && v.z == 0; }
}  // namespace

// The strings must match those given to InvokeRepeating in Start, which finds the methods by these
// names.
void CharacterAIControllerInZombieMatch::RegisterOps(engine::OpRegistrar<CharacterAIControllerInZombieMatch>& ops) {
    ops.Add("CheckMove", &CharacterAIControllerInZombieMatch::CheckMove);
    ops.Add("RotationController", &CharacterAIControllerInZombieMatch::RotationController);
    ops.Add("CheckAttack", &CharacterAIControllerInZombieMatch::CheckAttack);
}

void CharacterAIControllerInZombieMatch::Start() {
    navMeshAgent = GetComponent<engine::NavMeshAgent>();
    characterController = GetComponent<CharacterControllerInMatch>();
    // The agent's speed is a tenth of the fighter's MoveSpeed, so 40 becomes 4. It is set here
    // once; a later change to MoveSpeed does not reach the agent through this class.
    if (auto* agent = navMeshAgent.Get(); agent && characterController && characterController->data)
        agent->speed = characterController->data->MoveSpeed / 10;
    // Has to precede GetToPosition, which reads nearestEnemy; in the other order the first
    // destination would be a random spawn point even with zombies about.
    GetNearestEnemy();
    GetToPosition();
    // Movement is checked four times a second, turning fifty times and attacking five times.
    // Turning has the shortest period because it moves in small steps that would otherwise look
    // jerky.
    InvokeRepeating("CheckMove", 0.25f, 0.25f);
    InvokeRepeating("RotationController", 0.02f, 0.02f);
    InvokeRepeating("CheckAttack", 0.2f, 0.2f);
}

// Ends the repeating calls begun in Start, so that none is made on a destroyed brain.
void CharacterAIControllerInZombieMatch::OnDestroy() { CancelInvoke(); }

// A missing fighter counts as dead. Callers that have passed this check may therefore use
// characterController without a null test, as RotationController does.
bool CharacterAIControllerInZombieMatch::FighterDead() const {
    const CharacterControllerInMatch* f = characterController.Get();
    return !f || f->IsDead();
}

// False for a missing target as well as a dead one, so a true result also means that nearestEnemy
// can be dereferenced.
bool CharacterAIControllerInZombieMatch::TargetAlive() const {
    const ZombieController* z = nearestEnemy.Get();
    return z && !z->status.dead;
}

// Linear search for the smallest distance; returns null when no zombie qualifies. With distances
// 7, 4 and 4 the second zombie wins, because a later equal distance does not replace the first.
ZombieController* CharacterAIControllerInZombieMatch::NearestOf(const std::vector<ZombieController*>& zombies,
                                                               const Vec3& from) {
    ZombieController* best = nullptr;
    float bound = 9999999;
    for (ZombieController* z : zombies) {
        // The null test is needed because ChooseTarget stores the GetComponent result unchecked.
        // Jumping zombies are passed over, so a bot can switch targets while its old one is in the
        // air.
        if (!z || z->status.dead || z->status.isJumping) continue;
        const float d = engine::math::Distance(z->GetTransform().Position(), from);
        if (d < bound) {
            bound = d;
            best = z;
        }
    }
    return best;
}

// Picks, from a sample of the reachable nodes, the one farthest from the target, or nothing when
// no node was reached.
std::optional<Vec3> CharacterAIControllerInZombieMatch::KitePoint(const std::vector<Vec3>& reached, const Vec3& target) {
    if (reached.empty()) return std::nullopt;
    // Should every sampled node lie on the target itself, the last reached one is still a place to go.
    Vec3 best = reached.back();
    float farthest = 0;
    // Samples from the last node backwards to save distance checks: ten nodes with a step of 4
    // would test 9, 5 and 1. The index is signed because the loop ends by going below zero, which
    // an unsigned one would never do.
    for (long i = long(reached.size()) - 1; i >= 0; i -= kKiteNodeStep) {
        const float d = engine::math::Distance(reached[size_t(i)], target);
        // On equal distances the node tested first, the one later in the list, is kept.
        if (d > farthest) {
            farthest = d;
            best = reached[size_t(i)];
        }
    }
    return best;
}

void CharacterAIControllerInZombieMatch::ChooseTarget() {
    if (FighterDead() && MatchContext::IsOver()) return;
    std::vector<ZombieController*> zombies;
    // With no director the list stays empty and the target is cleared below. Entries whose object
    // is gone are dropped here.
    if (ZombieMatchController* director = ZombieMatchController::Instance())
        for (const auto& ref : director->listZombieAlive)
            if (engine::GameObject* go = ref.Get()) zombies.push_back(go->GetComponent<ZombieController>());
    // Assigned even when the result is null, so a bot with nobody left to fight forgets its old
    // target and GetGoToPosition falls back to a spawn point.
    nearestEnemy = NearestOf(zombies, GetTransform().Position());
}

// Chooses now and books its own next run in half a second to a second. Each outside call would
// begin another endless chain, so code that only needs a new target calls ChooseTarget.
void CharacterAIControllerInZombieMatch::GetNearestEnemy() {
    ChooseTarget();
    // One chain for the bot's life: the go-to routine's at-once choice does not start another.
    Delay(GetWorld().GetRandom().Range(0.5f, 1.0f), [this] { GetNearestEnemy(); });
}

// Books its own next run until the match is over, and then the chain ends for good. A dead fighter
// skips only the choice of destination, so choosing resumes if it is alive at a later run.
void CharacterAIControllerInZombieMatch::GetToPosition() {
    if (MatchContext::IsOver()) return;
    if (!FighterDead()) GetGoToPosition();
    Delay(GetWorld().GetRandom().Range(0.3f, 1.0f), [this] { GetToPosition(); });
}

Vec3 CharacterAIControllerInZombieMatch::GetRandomPosition() {
    ZombieMatchController* director = ZombieMatchController::Instance();
    // The director always has a point once bots exist; without one the bot stays where it is.
    if (!director || director->listSpawnPoint.empty()) return GetTransform().Position();
    const auto& points = director->listSpawnPoint;
    // Relies on the integer Range leaving out its upper bound: five points give indexes 0 to 4.
    // The empty list was ruled out above, so there is at least one to pick.
    return points[size_t(GetWorld().GetRandom().Range(0, int(points.size())))];
}

// Sets moveToPosition for one of three cases: no target gives a random spawn point, a target out
// of range gives the target's own place, and a target in range starts a search for a point away
// from it.
void CharacterAIControllerInZombieMatch::GetGoToPosition() {
    if (!nearestEnemy.Get()) {
        moveToPosition = GetRandomPosition();
        return;
    }
    // A target can die between two runs of the targeting chain, so a replacement is sought at once
    // instead of walking to a corpse.
    if (nearestEnemy->status.dead) {
        ChooseTarget();
        if (!nearestEnemy.Get()) {
            moveToPosition = GetRandomPosition();
            return;
        }
    }
    const Vec3 self = GetTransform().Position();
    const Vec3 enemy = nearestEnemy->GetTransform().Position();
    // Keeps the bot's own height, so an enemy at (4, 3, 2) seen from height 1 gives (4, 1, 2). The
    // range test below still uses the enemy's true position.
    const Vec3 target(enemy.x, self.y, enemy.z);
    if (engine::math::Distance(enemy, self) > attackRange) {
        moveToPosition = target;
        return;
    }
    // The answer comes through a callback, and the bot may be destroyed before it arrives. The Ref
    // lets the callback notice that, where a captured this would dangle.
    engine::Ref<CharacterAIControllerInZombieMatch> ref(this);
    GetWorld().Service<engine::Navigation>().QueryReachable(self, kKiteSearchCost, [ref, target](const engine::NavQuery& q) {
        CharacterAIControllerInZombieMatch* brain = ref.Get();
        if (!brain) return;
        // An empty result leaves the previous destination in place, so the bot carries on to its
        // old point.
        if (auto point = KitePoint(q.WorldPositions(), target)) brain->moveToPosition = *point;
    });
}

// Gives the current destination to the nav agent, or holds the bot still before the start, when
// dead, and while no destination exists.
void CharacterAIControllerInZombieMatch::CheckMove() {
    if (IsZero(moveToPosition)) return;
    CharacterControllerInMatch* fighter = characterController.Get();
    engine::NavMeshAgent* agent = navMeshAgent.Get();
    if (!fighter) return;
    // Destinations are already chosen before the match starts, so the agent is switched off here
    // to keep the bot from setting out early.
    if (!MatchContext::IsStarted()) {
        if (agent && agent->Enabled()) agent->SetEnabled(false);
        fighter->Idle(false);
        return;
    }
    if (fighter->IsDead()) {
        if (agent && agent->Enabled()) agent->SetEnabled(false);
        return;
    }
    // Undoes the disabling done above before the match or at death; it must come before
    // SetDestination, which needs an active agent.
    if (agent && !agent->Enabled()) agent->SetEnabled(true);
    // On arrival the next destination is chosen at once instead of waiting for the GetToPosition
    // chain. Movement towards it begins on a later check, a quarter of a second on.
    if (engine::math::Distance(GetTransform().Position(), moveToPosition) <= kArrivedDistance) {
        GetGoToPosition();
        return;
    }
    if (agent) {
        agent->SetDestination(moveToPosition);
        // The agent turns the body only while the bot is not aiming at its target.
        agent->angularSpeed = isStartAttack ? 0.0f : 1000.0f;
    }
    fighter->Move(Vec3(0, 0, 0), false);
}

// Turns the body towards the target, a limited angle per call. The guards also make the two
// unchecked dereferences below valid: FighterDead covers the fighter and TargetAlive the zombie.
void CharacterAIControllerInZombieMatch::RotationController() {
    if (IsZero(moveToPosition) || MatchContext::IsOver() || FighterDead() || !TargetAlive()) return;
    const Vec3 direction = nearestEnemy->GetTransform().Position() - GetTransform().Position();
    // Scales the turn by elapsed time: a deltaTime of 0.02 allows one fiftieth of
    // kTurnRadiansPerSecond.
    const float step = kTurnRadiansPerSecond * GetWorld().GetTime().deltaTime;
    const Vec3 facing = engine::math::RotateTowards(GetTransform().Forward(), direction, step);
    // A zero vector has no direction, so no rotation could be built from it.
    if (IsZero(facing)) return;
    characterController->Rotate(engine::math::LookRotation(facing));
}

void CharacterAIControllerInZombieMatch::CheckAttack() {
    if (FighterDead() || MatchContext::IsOver()) return;
    // TargetAlive must be tested first, as it guards the dereference. A distance equal to
    // attackRange counts as in range here and in GetGoToPosition, so at exactly that distance the
    // bot both fires and looks for a point to back off to.
    if (TargetAlive() && engine::math::Distance(nearestEnemy->GetTransform().Position(), GetTransform().Position()) <= attackRange)
        StartAttack();
    else
        EndAttack();
}

void CharacterAIControllerInZombieMatch::StartAttack() {
    CharacterControllerInMatch* fighter = characterController.Get();
    if (!fighter || MatchContext::IsOver()) return;
    // Repeats are skipped only when both flags agree that firing is under way. If the fighter has
    // stopped shooting by itself, GunShooting is false and the order is given again on the next
    // check.
    if (fighter->status.GunShooting && isStartAttack) return;
    isStartAttack = true;
    fighter->StartAttack();
}

void CharacterAIControllerInZombieMatch::EndAttack() {
    CharacterControllerInMatch* fighter = characterController.Get();
    if (!fighter || MatchContext::IsOver()) return;
    // Either flag is enough to send the stop, which covers an attack that was ordered but is not
    // yet shooting. With both false nothing is sent, so the five checks a second do not keep
    // repeating the order.
    if (fighter->status.GunShooting || isStartAttack) {
        // Clearing this also lets the next CheckMove give turning back to the nav agent.
        isStartAttack = false;
        fighter->EndAttack();
    }
}

}  // namespace game::zombie
