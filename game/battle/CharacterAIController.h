#pragma once
// The battle bot's brain on a bot fighter. Its presence makes the fighter a bot this client
// runs. It drives the fighter only through the fighter's own operations: it picks the nearest
// enemy, walks the navigation agent to points near it, turns toward a scattered aim point,
// starts and ends attacks, switches weapons at random and uses the match items it picked up.
// Every decision runs on a repeating timer ("CheckMove", "ScanEnemy", "CheckAttack",
// "CheckUsingItems"); only the turning runs every frame, and only while attacking.
#include <string>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {
class GameObject;
class NavMeshAgent;
}  // namespace engine

namespace game {

class CharacterControllerInMatch;

class CharacterAIController : public engine::Component {
    VEX_COMPONENT(CharacterAIController, engine::Component)

public:
    static constexpr const char* kItemHealth = "Item_Health";
    static constexpr const char* kItemShield = "Item_Shield";
    static constexpr const char* kItemBomb = "Item_Bomb";
    static constexpr const char* kItemRocket = "Item_Rocket";
    static constexpr const char* kItemMagnet = "Item_Magnet";
    // Path cost bound of the go-to search around a target (thousandths of a unit).
    static constexpr int kGoToSearchCost = 15000;
    static constexpr float kArrivedDistance = 0.7f;
    static constexpr float kIncomingBulletRadius = 3;
    // Turning speed while attacking, radians per second.
    static constexpr float kTurnRadiansPerSecond = 7;
    static constexpr float kMovingAngularSpeed = 1000;
    static constexpr float kScanBound = 100000;

    static void RegisterOps(engine::OpRegistrar<CharacterAIController>& ops);

    engine::Ref<engine::NavMeshAgent> navMeshAgent;
    // Any fighter class: offline and networked bots alike.
    engine::Ref<CharacterControllerInMatch> characterController;
    engine::Ref<engine::GameObject> target;
    float rangeCanShoot = 18;
    float rangeCanSecondWeaponAttack = 3;
    float rangeCanAttack = 18;
    // The zero vector means no point: steering does nothing.
    engine::Vec3 goToPosition{0, 0, 0};
    engine::Vec3 targetPosition{0, 0, 0};
    bool isStartMove = false;
    // The brain wants to keep attacking: the fighter's attack repeat goes on while it is set.
    bool isStartAttack = false;
    bool isCanSwitchWeapon = true;
    bool canControl = false;
    // A bomb or rocket is in use or cooling down.
    bool isUsingItem = false;
    // The bot aims at its target offset by up to this much on both ground axes.
    float deflectionValue = 2;
    // The scan period after a target died.
    float timeScanEnemy = 2.2f;

    void Start() override;
    void Update() override { RotationController(); }

    void RotationController();
    void CheckMove();
    void ScanEnemy();
    void CheckAttack();
    void CheckUsingItems();
    void GetGoToPosition();
    void GetRandomPosition();
    void StartAttack();
    void EndAttack();
    void SetIsCanSwitchWeapon() { isCanSwitchWeapon = true; }
    void SetIsUsingItemToFalse() { isUsingItem = false; }

private:
    // canControl, alive, not respawning; `needStarted` adds the match status.
    bool CanAct(bool needStarted) const;
    CharacterControllerInMatch* TargetFighter() const;
    // The reachable-nodes search around `around`; its answer becomes the go-to point.
    void GetGoToPositionByPoint(engine::Vec3 around);
    void RescheduleSwitchCoolDown();
    void RescheduleItemCoolDown(float minSeconds, float maxSeconds);
    // The bomb leaves the hand at the target, if the bot can still throw.
    void ThrowBombAtTarget();
    bool warnedNoSpawnPoint = false;
};

}  // namespace game
