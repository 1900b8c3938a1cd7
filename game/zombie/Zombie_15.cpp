/*
 * Runs a caster that raises minions whenever that is ready and otherwise picks a close or a far
 * attack by distance. Raising is spread over time: ChooseState stores the place and starts the
 * cooldown, the clip's event asks the pathfinder for free points there, and RaiseAt spawns the
 * minions when the answer arrives. Each stage checks again what may have changed since the one
 * before, such as the target, the caster or the match.
 */
#include "game/zombie/Zombie_15.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "game/battle/DetectCollision.h"
#include "game/battle/MatchContext.h"
#include "game/zombie/PathfindingController.h"
#include "game/zombie/ZombieMatchController.h"

namespace game::zombie {

using engine::GameObject;
using engine::Vec3;

void Zombie_15::RegisterOps(engine::OpRegistrar<Zombie_15>& ops) {
    ops.Add("RaiseMinions", &Zombie_15::RaiseMinions);
    ops.Add("CreateTornado", &Zombie_15::CreateTornado);
    ops.Add("EnableCanRaiseMinion", &Zombie_15::EnableCanRaiseMinion);
    ops.Add("DisableIsRaising", &Zombie_15::DisableIsRaising);
}

void Zombie_15::AttackController() {
    if (!BeginAttack()) return;
    std::string state = ChooseState();
    if (state.empty()) {
        // Nobody to face: no clip, but the attack still ends as a far one would.
        ScheduleAttackEnd("Attack2");
        return;
    }
    PlayAnimation(state, 0.1f, 0, [this] { Idle(); }, false);
    ScheduleAttackEnd(state);
}

std::string Zombie_15::ChooseState() {
    GameObject* target = currentTarget.Get();
    // Returning before the flags change keeps the raise ready for the next attack that has a
    // target.
    if (!target) return {};
    if (!isCanRaiseMinion) return DistanceToTarget() <= kNear ? "Attack1" : "Attack2";
    // The place is fixed here, so minions rise where the target stood when the clip began, even if
    // it has moved by the time RaiseMinions runs.
    startPositionToRaiseMinion = target->GetTransform().Position();
    isCanRaiseMinion = false;
    isRaisingMinion = true;
    if (raiseReadyTask) CancelDelay(raiseReadyTask);
    // With 17 and 22 the wait is 17 to 21 seconds, running from the choice itself; a raise that
    // later yields no minions still uses it up.
    const int wait = GetWorld().GetRandom().Range(timeToRaiseMinion[0], timeToRaiseMinion[1]);
    raiseReadyTask = Delay(float(wait), [this] {
        raiseReadyTask = 0;
        EnableCanRaiseMinion();
    });
    if (raisingDoneTask) CancelDelay(raisingDoneTask);
    raisingDoneTask = Delay(ClipLength("RaiseMinion"), [this] {
        raisingDoneTask = 0;
        DisableIsRaising();
    });
    return "RaiseMinion";
}

void Zombie_15::RaiseMinions() {
    if (!currentTarget.Get()) return;
    // The bound is exclusive, so the + 1 lets the second number be drawn: 5 to 8 minions by
    // default.
    const int amount =
        GetWorld().GetRandom().Range(minionAmountCanBeRaiseEachTime[0], minionAmountCanBeRaiseEachTime[1] + 1);
    PathfindingController* paths = PathfindingController::Instance();
    if (!paths) return;
    // The answer comes on a later frame; the necromancer may be gone by then.
    engine::Ref<ZombieController> self(this);
    paths->GetPointsAtPosition(startPositionToRaiseMinion, kSearchRadius, kSearchRate,
                               [self, amount](const std::vector<Vec3>& points) {
                                   if (auto* z = dynamic_cast<Zombie_15*>(self.Get())) z->RaiseAt(points, amount);
                               });
}

int Zombie_15::RaiseAt(const std::vector<Vec3>& points, int amount) {
    ZombieMatchController* director = ZombieMatchController::Instance();
    // Checked here because the points arrive late and the match may have ended meanwhile. The
    // empty list must be ruled out before Pick draws from it.
    if (!director || listMinionIDCanRaise.empty() || MatchContext::IsOver()) return 0;
    // The clamp comes before the cast, since a negative amount would become a huge size_t. Asked
    // for 6 with 4 points found, this raises 4.
    const size_t count = std::min(points.size(), size_t(std::max(amount, 0)));
    int raised = 0;
    for (size_t i = 0; i < count; ++i) {
        // Repeated ids act as weights: Zombie_11 fills three of the six default entries, Zombie_13
        // one.
        const std::string& kind = GetWorld().GetRandom().Pick(listMinionIDCanRaise);
        // A refused kind uses up its point and is not drawn again, so the number returned can be
        // lower than `count`.
        if (director->InitZombie(kind, level, points[i])) ++raised;
        else GetWorld().GetLog().Warning("Zombie_15: cannot raise " + kind + " in this level");
    }
    return raised;
}

void Zombie_15::CreateTornado() {
    GameObject* tornado = GetWorld().GetResources().Instantiate(pfTornado);
    if (!tornado) {
        GetWorld().GetLog().Error("Zombie_15: no tornado template " + pfTornado);
        return;
    }
    GameObject* spot = Child("TornadoPosition");
    // Without the marker child the tornado starts at the caster's own position.
    tornado->GetTransform().SetPosition(spot ? spot->GetTransform().Position() : GetTransform().Position());
    tornado->GetTransform().SetRotation(GetTransform().Rotation());
    if (auto* relay = tornado->GetComponent<DetectCollision>()) {
        // The tornado lives up to four seconds and may outlast its caster; the Ref turns later
        // hits into nothing.
        engine::Ref<ZombieController> self(this);
        relay->onHit = [self](GameObject& touched) {
            if (ZombieController* z = self.Get()) z->AttackHitObject(touched);
        };
    }
    GetWorld().Destroy(tornado, 4);
}

}  // namespace game::zombie
