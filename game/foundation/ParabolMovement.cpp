#include "game/foundation/ParabolMovement.h"

#include "engine/Engine.h"
#include "game/foundation/SimpleRotate.h"

namespace game {

using engine::Vec3;

std::vector<Vec3> ParabolMovement::ComputeArc(const Vec3& start, const Vec3& end, float height, int n) {
    // Parametrised by the share t of the way: x and z run linearly, y is the straight line plus
    // 4h·t(1−t). Through the start, the raised middle and the end this is the same parabola as
    // y fitted over z, and it still exists when start and end share their z (a jump along x).
    if (n < 1) n = 1;
    std::vector<Vec3> points;
    points.reserve(size_t(n));
    for (int i = 1; i <= n; ++i) {
        if (i == n) {
            points.push_back(end);
            break;
        }
        float t = float(i) / float(n);
        Vec3 p = start + (end - start) * t;
        p.y += 4.0f * height * t * (1.0f - t);
        points.push_back(p);
    }
    return points;
}

void ParabolMovement::StartMove(const Vec3& position, float height, float speed_, int framesNum_, bool isRotate_,
                                engine::GameObject* belongTo_, std::function<void()> onReachPosition) {
    moveToPosition = position;
    heightVal = height;
    speed = speed_;
    framesNum = framesNum_;
    isRotate = isRotate_;
    StartMoveWithSetOption(position, belongTo_, std::move(onReachPosition));
}

void ParabolMovement::StartMoveWithSetOption(const Vec3& position, engine::GameObject* belongTo_,
                                             std::function<void()> onReachPosition) {
    moveToPosition = position;
    belongTo = belongTo_;
    onCompleteMoveToPosition = std::move(onReachPosition);
    currentPointIndex = 0;
    engine::Transform& t = GetTransform();
    t.SetParent(nullptr, true);
    throwMovementPoints = ComputeArc(t.Position(), position, heightVal, framesNum);
    startedMove = true;
    if (isRotate)
        if (SimpleRotate* r = GetComponent<SimpleRotate>()) r->status = SimpleRotate::Status::Rotating;
}

void ParabolMovement::Update() {
    if (!startedMove) return;
    if (currentPointIndex >= int(throwMovementPoints.size())) {
        startedMove = false;
        currentPointIndex = 0;
        return;
    }
    engine::Transform& t = GetTransform();
    const Vec3& point = throwMovementPoints[size_t(currentPointIndex)];
    float dt = GetWorld().GetTime().deltaTime;
    Vec3 next = engine::math::MoveTowards(t.Position(), point, speed * 10.0f * dt);
    t.SetPosition(next);
    if (engine::math::Distance(next, point) <= 1.0f) {
        ++currentPointIndex;
        if (currentPointIndex >= int(throwMovementPoints.size())) {
            startedMove = false;
            currentPointIndex = 0;
            auto cb = std::move(onCompleteMoveToPosition);
            onCompleteMoveToPosition = nullptr;
            if (cb) cb();
        }
    }
}

}  // namespace game
