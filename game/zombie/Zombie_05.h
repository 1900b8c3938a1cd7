#pragma once
// The rock boss: a ground smash up close; far away it throws a rock along an arc and drops a
// rain of four rocks around its target, by turns. Zombie_05_Rock is the rock both attacks use.
//
// Animation events: "Attack1", "CreateRock", "ThrowRock", "CreateFallingRock".
// Timer by name: "doCreateFallingRock".
#include <functional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "game/zombie/ZombieController.h"

namespace engine {
class Collider;
}

namespace game::zombie {

class Zombie_05_Rock : public engine::Component {
    VEX_COMPONENT(Zombie_05_Rock, engine::Component)

public:
    static constexpr int kArcPoints = 7;
    static constexpr float kStepPerFrame = 0.8f;  // per frame, as the game runs at 30 frames a second

    static void RegisterOps(engine::OpRegistrar<Zombie_05_Rock>& ops);

    bool isThrow = false;
    std::vector<engine::Vec3> throwMovementPoints;
    int currentPointIndex = 0;
    std::function<void()> onCompleteMoveToPosition;
    engine::Ref<ZombieController> zombieThrow;

    virtual void Throw(const engine::Vec3& position, ZombieController* thrower, std::function<void()> onReachPosition);
    void FallingToPosition(const engine::Vec3& targetPosition, ZombieController* thrower,
                           std::function<void()> onReachPosition);
    // Seven points along the parabola from `startingPos` to `arrivingPos`, raised 2.5 at its middle;
    // the first lies a seventh of the way, the last is the arrival point.
    static std::vector<engine::Vec3> GetParabolicMovementPoints(const engine::Vec3& startingPos,
                                                                const engine::Vec3& arrivingPos);
    // Touching a fighter hurts it once with the boss's damage.
    void HitCollider(engine::GameObject& touched);
    // On arrival: live for a moment, burst and go. `shakeRig`: falling rocks shake the camera rig.
    void Land(bool shakeRig);

    void Update() override;

private:
    void OnTriggerEnter(engine::Collider* other);
    void SetColliderOn(bool on);
};

class Zombie_05 : public ZombieController {
    VEX_COMPONENT(Zombie_05, ZombieController)

public:
    static constexpr float kNear = 6;
    static constexpr int kRainRocks = 4;
    static constexpr float kRainSpacing = 0.4f;

    static void RegisterOps(engine::OpRegistrar<Zombie_05>& ops);

    std::string pfRock = "ZombieRock";
    engine::Vec3 rockFallFirstPos{0, 0, 0};
    std::string lastAttack;
    engine::Ref<Zombie_05_Rock> rock;
    std::vector<engine::Vec3> listFallingRockPos;
    int currentFallingRockIndex = 0;

    void OnStart() override;
    std::string Attack() override;

    void Attack1();
    void CreateRock();
    void ThrowRock();
    void CreateFallingRock();
    void doCreateFallingRock();

private:
    engine::Transform* RockPosition() const;
};

}  // namespace game::zombie
