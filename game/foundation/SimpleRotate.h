#pragma once
// Turns an object continuously, or to given Euler angles, without the animation system.
#include <functional>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Math.h"

namespace game {

class SimpleRotate : public engine::Component {
    VEX_COMPONENT(SimpleRotate, engine::Component)

public:
    enum class Status { Idle = 0, Rotating = 1 };

    Status status = Status::Rotating;
    engine::Vec3 rotateDirection{0, 0, 0};  // per-axis rates, -1, 0 or 1
    float speed = 5;
    bool isRotateToDirection = true;  // stop at rotateToDirection
    engine::Vec3 rotateToDirection{0, 0, 0};
    std::function<void()> onComplete;

    // Both return the object's rotator, added when missing; none for no object.
    static SimpleRotate* Rotate(engine::GameObject* go, const engine::Vec3& rotateDirection, float speed,
                                std::function<void()> onComplete = nullptr);
    static SimpleRotate* RotateTo(engine::GameObject* go, const engine::Vec3& rotateToDirection, float speed,
                                  std::function<void()> onComplete = nullptr);

    void Update() override;
};

}  // namespace game
