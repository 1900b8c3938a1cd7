/*
 * Static calls set up a mover on the object and Update carries the order out frame by frame, with
 * status choosing between heading for a point, drifting along a direction and standing still. A
 * later call takes over the same mover, so it follows one order at a time. A timed move is an
 * ordinary drift plus a delayed task whose id sits in timedStop; a new order or a stop cancels
 * that task first.
 */
#include "game/foundation/SimpleMove.h"

#include "engine/Engine.h"

namespace game {

using engine::Vec3;

SimpleMove* SimpleMove::Get(engine::GameObject* go) {
    if (!go || !go->IsAlive()) return nullptr;
    SimpleMove* m = go->GetComponent<SimpleMove>();
    return m ? m : go->AddComponent<SimpleMove>();
}

void SimpleMove::CancelTimedStop() {
    // A new move must not be cut short by the timer of an earlier one.
    if (timedStop) CancelDelay(timedStop);
    timedStop = 0;
}

SimpleMove* SimpleMove::MoveTo(engine::GameObject* go, const Vec3& target, float speed, bool facingToTarget,
                               std::function<void()> onComplete) {
    SimpleMove* m = Get(go);
    if (!m) return nullptr;
    m->CancelTimedStop();
    m->target = target;
    m->speed = speed;
    m->facingToTarget = facingToTarget;
    m->onComplete = std::move(onComplete);
    m->status = Status::StartedMoveTo;
    return m;
}

SimpleMove* SimpleMove::Move(engine::GameObject* go, float speed, const Vec3& direction) {
    SimpleMove* m = Get(go);
    if (!m) return nullptr;
    m->CancelTimedStop();
    m->direction = direction;
    m->speed = speed;
    m->status = Status::StartedMove;
    return m;
}

SimpleMove* SimpleMove::Move(engine::GameObject* go, float speed, const Vec3& direction, float duration,
                             std::function<void()> onComplete) {
    SimpleMove* m = Move(go, speed, direction);
    if (!m) return nullptr;
    // The mover may be gone when the task fires, so the task checks a reference. The callback
    // lives in the task too, and cancelling drops it uncalled.
    engine::Ref<SimpleMove> self(m);
    m->timedStop = m->Delay(duration, [self, cb = std::move(onComplete)]() {
        SimpleMove* mover = self.Get();
        if (!mover) return;
        // Cleared before the callback, which may start another timed move and store a new id here.
        mover->timedStop = 0;
        mover->status = Status::Idle;
        if (cb) cb();
    });
    return m;
}

void SimpleMove::StopMove(engine::GameObject* go) {
    if (!go || !go->IsAlive()) return;
    if (SimpleMove* m = go->GetComponent<SimpleMove>()) {
        // A stop runs no completion callback.
        m->CancelTimedStop();
        m->status = Status::Idle;
    }
}

void SimpleMove::Update() {
    engine::Transform& t = GetTransform();
    float dt = GetWorld().GetTime().deltaTime;
    if (status == Status::StartedMoveTo) {
        // Speed counts in tenths here: 50 covers 5 units a second, while the drift below applies
        // speed in full.
        float step = speed * dt * 0.1f;
        Vec3 pos = t.Position();
        Vec3 next;
        if (target.z != 0) {
            next = engine::math::MoveTowards(pos, target, step);
        } else {
            // A target on the plane z = 0 pulls the object onto that plane.
            next = engine::math::MoveTowards(Vec3(pos.x, pos.y, 0), target, step);
            next.z = 0;
        }
        t.SetPosition(next);
        if (facingToTarget) {
            Vec3 look = target - next;
            if (glm::length(look) > 1e-6f) t.SetRotation(engine::math::LookRotation(look));
        }
        if (engine::math::Distance(next, target) < 0.1f) {
            t.SetPosition(target);
            // Idle is set before the callback so that a move started there is not overwritten.
            status = Status::Idle;
            if (onComplete) {
                auto cb = onComplete;  // the callback may start a new move
                cb();
            }
        }
    } else if (status == Status::StartedMove) {
        t.Translate(direction * speed * dt, engine::Space::Self);
    }
}

}  // namespace game
