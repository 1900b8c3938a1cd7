#pragma once
// Moves an object toward a point or along a direction without the animation system. Lists use
// MoveTo with a huge speed to bring a row into view at once; dead zombies keep sliding with Move.
#include <functional>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Scheduler.h"

namespace game {

class SimpleMove : public engine::Component {
    VEX_COMPONENT(SimpleMove, engine::Component)

public:
    enum class Status { Idle = 0, StartedMoveTo = 1, StartedMove = 2 };

    // A mover placed on a template moves along its configured direction from the start.
    Status status = Status::StartedMove;
    std::function<void()> onComplete;
    engine::Vec3 target{0, 0, 0};
    float speed = 0;
    bool facingToTarget = false;
    engine::Vec3 direction{0, 0, 0};

    // Each returns the object's mover, added when missing; none for no object.
    static SimpleMove* MoveTo(engine::GameObject* go, const engine::Vec3& target, float speed,
                              bool facingToTarget = false, std::function<void()> onComplete = nullptr);
    static SimpleMove* Move(engine::GameObject* go, float speed, const engine::Vec3& direction);
    // Stops by itself after `duration` seconds of game time and then runs `onComplete`.
    static SimpleMove* Move(engine::GameObject* go, float speed, const engine::Vec3& direction, float duration,
                            std::function<void()> onComplete);
    static void StopMove(engine::GameObject* go);

    void Update() override;

private:
    static SimpleMove* Get(engine::GameObject* go);
    void CancelTimedStop();
    engine::TaskId timedStop = 0;
};

}  // namespace game
