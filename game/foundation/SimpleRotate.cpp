/*
 * Turns an object about its own axes, endlessly or until it reaches given Euler angles. Rotate and
 * RotateTo fill in the object's rotator, and Update applies a step each frame while status is
 * Rotating. With a target, an axis drops out once its remaining way is covered; when all are done
 * the exact angles are set, which removes overshoot, and the callback runs.
 */
#include "game/foundation/SimpleRotate.h"

#include "engine/Engine.h"

#include <cmath>

namespace game {

using engine::Vec3;

namespace {

float Wrap360(float a) {
    // fmod keeps the sign of its argument: -30 stays -30 here and becomes 330 below.
    float r = std::fmod(a, 360.0f);
    if (r < 0) r += 360.0f;
    return r;
}

float Sign(float v) { return v > 0 ? 1.0f : (v < 0 ? -1.0f : 0.0f); }

SimpleRotate* Get(engine::GameObject* go) {
    if (!go || !go->IsAlive()) return nullptr;
    SimpleRotate* r = go->GetComponent<SimpleRotate>();
    return r ? r : go->AddComponent<SimpleRotate>();
}

}  // namespace

SimpleRotate* SimpleRotate::Rotate(engine::GameObject* go, const Vec3& rotateDirection, float speed,
                                   std::function<void()> onComplete) {
    SimpleRotate* r = Get(go);
    if (!r) return nullptr;
    r->rotateDirection = rotateDirection;
    r->speed = speed;
    r->onComplete = std::move(onComplete);
    r->isRotateToDirection = false;
    r->status = Status::Rotating;
    return r;
}

SimpleRotate* SimpleRotate::RotateTo(engine::GameObject* go, const Vec3& rotateToDirection, float speed,
                                     std::function<void()> onComplete) {
    SimpleRotate* r = Get(go);
    if (!r) return nullptr;
    Vec3 current = go->GetTransform().EulerAngles();
    // The sign of the plain difference picks the way, not the shorter arc: from 350 to 10 the axis
    // turns down through 340 degrees.
    for (int axis = 0; axis < 3; ++axis) r->rotateDirection[axis] = Sign(rotateToDirection[axis] - current[axis]);
    r->rotateToDirection = rotateToDirection;
    r->speed = speed;
    r->onComplete = std::move(onComplete);
    r->isRotateToDirection = true;
    r->status = Status::Rotating;
    return r;
}

void SimpleRotate::Update() {
    if (status != Status::Rotating) return;
    engine::Transform& t = GetTransform();
    float dt = GetWorld().GetTime().deltaTime;
    Vec3 step = rotateDirection * dt * speed * 10.0f;

    // Angles run 0..360 and wrap, so "at or past the target" is read as: this frame's turn covers
    // what is left of the way in the axis's direction. Comparing raw angles instead never
    // arrives when the way crosses 0/360.
    bool done[3] = {true, true, true};
    if (isRotateToDirection) {
        Vec3 before = t.EulerAngles();
        for (int axis = 0; axis < 3; ++axis) {
            float rate = rotateDirection[axis];
            if (rate == 0) continue;
            // With target -90 and angle 0 the rate is -1 and 90 are left; after a turn of 10 the
            // angle reads 350 and 80 are left.
            float left = rate > 0 ? Wrap360(rotateToDirection[axis] - before[axis])
                                  : Wrap360(before[axis] - rotateToDirection[axis]);
            // An angle 0.0005 past the target would otherwise read as 359.9995 left, almost a
            // whole turn.
            if (left > 360.0f - 1e-3f) left = 0;  // already there, up to rounding
            done[axis] = std::fabs(step[axis]) >= left - 1e-3f;
        }
    }

    t.Rotate(step, engine::Space::Self);
    if (!isRotateToDirection) return;

    // A finished axis gets rate 0, so later frames skip it and its done flag stays true while the
    // others turn.
    for (int axis = 0; axis < 3; ++axis)
        if (done[axis]) rotateDirection[axis] = 0;
    if (done[0] && done[1] && done[2]) {
        t.SetEulerAngles(rotateToDirection);
        status = Status::Idle;
        if (onComplete) {
            // Copied because the callback may call RotateTo, which replaces onComplete while it
            // runs.
            auto cb = onComplete;
            cb();
        }
    }
}

}  // namespace game
