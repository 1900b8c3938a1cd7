#pragma once
// Carries an object along a precomputed arc to a point (a jumping zombie). The object is
// detached from its parent first and stops within 1 unit of the arrival point.
#include <functional>
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace game {

class ParabolMovement : public engine::Component {
    VEX_COMPONENT(ParabolMovement, engine::Component)

public:
    bool startedMove = false;
    std::vector<engine::Vec3> throwMovementPoints;
    int currentPointIndex = 0;
    std::function<void()> onCompleteMoveToPosition;
    engine::Ref<engine::GameObject> belongTo;  // the owner of the moving object; kept for callers
    float heightVal = 10;
    float speed = 10;
    int framesNum = 20;
    bool isRotate = false;
    engine::Vec3 moveToPosition{0, 0, 0};

    void StartMove(const engine::Vec3& position, float height, float speed, int framesNum, bool isRotate,
                   engine::GameObject* belongTo, std::function<void()> onReachPosition);
    void StartMoveWithSetOption(const engine::Vec3& position, engine::GameObject* belongTo,
                                std::function<void()> onReachPosition);

    // The `n` points of the arc from `start` to `end` that rises `height` above the straight
    // line at its middle; the last point is `end`.
    static std::vector<engine::Vec3> ComputeArc(const engine::Vec3& start, const engine::Vec3& end, float height,
                                                int n);

    void Update() override;
};

}  // namespace game
