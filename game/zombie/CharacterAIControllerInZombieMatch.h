#pragma once
// The brain of a bot team-mate in a zombie level. It never touches the fighter's record or
// weapons: it picks the nearest zombie, chooses where to walk (chase it, or kite away when it
// is close), steers the fighter's navigation agent there, turns the fighter toward its target
// and tells the fighter when to start and stop attacking. It derives from the battle brain so
// that the fighter finds a brain on the object (and so is a bot) and reads `isStartAttack`.
// Everything runs on this device; the brain sends nothing to others.
//
// Timers by name: "CheckMove" (0.25 s), "RotationController" (0.02 s), "CheckAttack" (0.2 s).
#include <optional>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "game/battle/CharacterAIController.h"

namespace engine {
class NavMeshAgent;
}

namespace game {
class CharacterControllerInMatch;
}

namespace game::zombie {

class ZombieController;

class CharacterAIControllerInZombieMatch : public CharacterAIController {
    VEX_COMPONENT(CharacterAIControllerInZombieMatch, CharacterAIController)

public:
    static constexpr float kAttackRange = 12;
    static constexpr float kArrivedDistance = 0.7f;
    static constexpr int kKiteSearchCost = 15000;
    static constexpr int kKiteNodeStep = 100;
    static constexpr float kTurnRadiansPerSecond = 7;

    static void RegisterOps(engine::OpRegistrar<CharacterAIControllerInZombieMatch>& ops);

    engine::Ref<CharacterControllerInMatch> characterController;
    engine::Ref<engine::NavMeshAgent> navMeshAgent;
    // Zero: no point chosen yet, and the move and turn timers do nothing.
    engine::Vec3 moveToPosition{0, 0, 0};
    engine::Ref<ZombieController> nearestEnemy;
    float attackRange = kAttackRange;

    // The battle brain's hooks are not this brain's: each is replaced.
    void Awake() override {}
    void Start() override;
    void Update() override {}
    void OnDestroy() override;

    // Picks the target now and again after 0.5 to 1 s, for as long as the bot lives.
    void GetNearestEnemy();
    // Starts a go-to routine now (unless dead) and again after 0.3 to 1 s, until the level is over.
    void GetToPosition();
    // Chooses the next point to walk to; a kite waits for its reachable-nodes query.
    void GetGoToPosition();
    void CheckMove();
    void RotationController();
    void CheckAttack();
    void StartAttack();
    void EndAttack();
    engine::Vec3 GetRandomPosition();

    // The nearest living zombie on the ground (not mid-jump) among `zombies`; the first of
    // equal distances wins. None when there is none.
    static ZombieController* NearestOf(const std::vector<ZombieController*>& zombies, const engine::Vec3& from);
    // Of the nodes `reached` (in the query's order), every 100th from the last, the one farthest
    // from `target`; none when nothing was reached.
    static std::optional<engine::Vec3> KitePoint(const std::vector<engine::Vec3>& reached, const engine::Vec3& target);

private:
    // One run of the choice, without re-arming (a dead target is replaced at once this way).
    void ChooseTarget();
    bool FighterDead() const;
    bool TargetAlive() const;
};

}  // namespace game::zombie
