/*
 * Moves a content rectangle under a view rectangle, driven by drags, scroll input and its own
 * velocity. UpdateBounds measures both in the view's local space, and CalculateOffset turns that
 * into the correction that brings the content back to an edge. The drag and scroll handlers place
 * the content at once. LateUpdate springs or glides it while no drag runs, samples the drag speed
 * while one does, and reports the net movement through onValueChanged. OnDrag relies on the start
 * points that OnBeginDrag stores.
 */
#include "engine/ui/ScrollRect.h"

#include <cmath>
#include <limits>

#include "engine/World.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {
// Resistance past an edge: the result keeps the sign of `over`, grows ever more slowly and stays
// below viewSize. In a view of 200, an overshoot of 100 gives (1 - 1 / 1.275) * 200, about 43.
float RubberDelta(float over, float viewSize) {
    if (viewSize <= 0) return 0;
    return (1 - 1 / (std::fabs(over) * 0.55f / viewSize + 1)) * viewSize * (over < 0 ? -1.0f : 1.0f);
}

// Critically damped spring toward `target` (the usual smooth-damp).
float SmoothDamp(float current, float target, float& speed, float smoothTime, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2 / smoothTime;
    float x = omega * dt;
    // Approximates exp(-x) and stays within 0 to 1 for x >= 0, so a long frame can't make the
    // spring diverge.
    float e = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float temp = (speed + omega * change) * dt;
    speed = (speed - omega * temp) * e;
    float out = target + (change + temp) * e;
    // Reaching or passing the target ends the motion there with speed 0, so the spring doesn't
    // swing over to the other side.
    if ((target - current > 0) == (out > target)) {
        out = target;
        speed = dt > 0 ? (out - target) / dt : 0;
    }
    return out;
}
}  // namespace

void ScrollRect::Awake() { RectOf(GetGameObject()); }

RectTransform* ScrollRect::View() { return viewport ? viewport.Get() : &RectOf(GetGameObject()); }

bool ScrollRect::UpdateBounds(Bounds& view, Bounds& cb) {
    RectTransform* c = content.Get();
    RectTransform* v = View();
    if (!c || !v) return false;
    Rect vr = v->GetRect();
    view.min = vr.Min();
    view.max = vr.Max();
    Mat4 toView = glm::inverse(v->WorldMatrix());
    auto corners = c->GetWorldCorners();
    cb.min = Vec2(std::numeric_limits<float>::max());
    cb.max = Vec2(-std::numeric_limits<float>::max());
    for (auto& w : corners) {
        Vec2 p(toView * Vec4(w, 1));
        cb.min = glm::min(cb.min, p);
        cb.max = glm::max(cb.max, p);
    }
    // Content smaller than the view counts as the view's size, grown around its pivot.
    Vec2 pivot = c->Pivot();
    // With a view 300 high, content 100 high and pivot y 1, the missing 200 are added below, so
    // short content rests at the top.
    for (int a = 0; a < 2; ++a) {
        float diff = view.Size()[a] - cb.Size()[a];
        if (diff > 0) {
            cb.min[a] -= diff * pivot[a];
            cb.max[a] += diff * (1 - pivot[a]);
        }
    }
    return true;
}

// Judges a move that hasn't been made yet: `delta` is added to the measured bounds. For a view
// from 0 to 100 and content from -20 to 150, a delta of 30 puts the lower edge at 10, so the
// offset is -10. Disabled axes get 0.
Vec2 ScrollRect::CalculateOffset(Vec2 delta) {
    Vec2 offset(0, 0);
    if (movementType == MovementType::Unrestricted) return offset;
    Bounds view, cb;
    if (!UpdateBounds(view, cb)) return offset;
    Vec2 mn = cb.min + delta, mx = cb.max + delta;
    for (int a = 0; a < 2; ++a) {
        if ((a == 0 && !horizontal) || (a == 1 && !vertical)) continue;
        if (mn[a] > view.min[a]) offset[a] = view.min[a] - mn[a];
        else if (mx[a] < view.max[a]) offset[a] = view.max[a] - mx[a];
    }
    return offset;
}

void ScrollRect::SetContentPosition(Vec2 p) {
    RectTransform* c = content.Get();
    if (!c) return;
    Vec2 cur = c->AnchoredPosition();
    if (!horizontal) p.x = cur.x;
    if (!vertical) p.y = cur.y;
    if (p != cur) c->SetAnchoredPosition(p);
}

void ScrollRect::OnInitializePotentialDrag(const PointerEventData&) { velocity = {0, 0}; }

void ScrollRect::OnBeginDrag(const PointerEventData& e) {
    if (!content) return;
    // When the point can't be mapped, `dragging` stays unset and OnDrag ignores the moves that
    // follow.
    if (!View()->ScreenPointToLocalPoint(e.position, pointerStart)) return;
    contentStart = content->AnchoredPosition();
    dragging = true;
}

void ScrollRect::OnDrag(const PointerEventData& e) {
    if (!dragging || !content) return;
    Vec2 local;
    if (!View()->ScreenPointToLocalPoint(e.position, local)) return;
    // Measured from the start of the drag, not from the last event, so edge corrections don't
    // accumulate.
    Vec2 position = contentStart + (local - pointerStart);
    Vec2 offset = CalculateOffset(position - content->AnchoredPosition());
    position += offset;
    // The content sits at the edge by now; Elastic lets it out again by the damped share. The
    // offset points inward, hence the subtraction.
    if (movementType == MovementType::Elastic) {
        Bounds view, cb;
        UpdateBounds(view, cb);
        for (int a = 0; a < 2; ++a)
            if (offset[a] != 0) position[a] -= RubberDelta(offset[a], view.Size()[a]);
    }
    SetContentPosition(position);
}

void ScrollRect::OnEndDrag(const PointerEventData&) { dragging = false; }

void ScrollRect::OnScroll(const PointerEventData& e) {
    if (!content) return;
    Vec2 delta = e.scrollDelta;
    delta.y *= -1;
    if (vertical && !horizontal) {
        // On a one-axis view the stronger input axis drives the movement, so sideways scrolling
        // also works on a vertical list.
        if (std::fabs(delta.x) > std::fabs(delta.y)) delta.y = delta.x;
        delta.x = 0;
    }
    if (horizontal && !vertical) {
        if (std::fabs(delta.y) > std::fabs(delta.x)) delta.x = delta.y;
        delta.y = 0;
    }
    Vec2 position = content->AnchoredPosition() + delta * scrollSensitivity;
    if (movementType == MovementType::Clamped) position += CalculateOffset(position - content->AnchoredPosition());
    SetContentPosition(position);
}

void ScrollRect::LateUpdate() {
    RectTransform* c = content.Get();
    if (!c) return;
    float dt = GetWorld().GetTime().unscaledDeltaTime;
    Vec2 before = c->AnchoredPosition();
    Vec2 offset = CalculateOffset({0, 0});
    if (!dragging && dt > 0 && (offset != Vec2(0, 0) || velocity != Vec2(0, 0))) {
        Vec2 position = before;
        for (int a = 0; a < 2; ++a) {
            if (movementType == MovementType::Elastic && offset[a] != 0) {
                float speed = velocity[a];
                position[a] = SmoothDamp(before[a], before[a] + offset[a], speed, elasticity, dt);
                if (std::fabs(speed) < 1) speed = 0;
                velocity[a] = speed;
            } else if (inertia) {
                // Scaling by a power of dt makes the decay independent of the frame rate: at
                // 0.135, a velocity of 1000 is about 367 after half a second. The cutoff below 1
                // ends a glide that would otherwise only approach zero.
                velocity[a] *= std::pow(decelerationRate, dt);
                if (std::fabs(velocity[a]) < 1) velocity[a] = 0;
                position[a] += velocity[a] * dt;
            } else {
                velocity[a] = 0;
            }
        }
        if (movementType == MovementType::Clamped) {
            // The content is still at `before`, so the planned step is passed as the delta. An
            // axis that hits an edge loses its velocity.
            Vec2 o = CalculateOffset(position - before);
            position += o;
            for (int a = 0; a < 2; ++a)
                if (o[a] != 0) velocity[a] = 0;
        }
        if (!horizontal) velocity.x = 0;
        if (!vertical) velocity.y = 0;
        SetContentPosition(position);
    }
    // Blends toward the measured speed, by 0.16 for a frame of 0.016 s. Holding the pointer still
    // lets the velocity fade, so a later release doesn't fling the content.
    if (dragging && inertia && dt > 0 && hasPrev) {
        Vec2 now = (c->AnchoredPosition() - prevPosition) / dt;
        velocity = velocity + (now - velocity) * std::min(1.0f, dt * 10);
    }
    Vec2 after = c->AnchoredPosition();
    // `after` was read before the call, so a move made by a listener is reported on the next
    // frame. The first frame only records the position.
    if (hasPrev && after != prevPosition) onValueChanged.Invoke(NormalizedPosition());
    prevPosition = after;
    hasPrev = true;
}

Vec2 ScrollRect::NormalizedPosition() {
    Bounds view, cb;
    if (!UpdateBounds(view, cb)) return {0, 0};
    Vec2 out;
    for (int a = 0; a < 2; ++a) {
        float hidden = cb.Size()[a] - view.Size()[a];
        if (hidden <= 0) out[a] = view.min[a] > cb.min[a] ? 1.0f : 0.0f;
        else out[a] = (view.min[a] - cb.min[a]) / hidden;
    }
    return out;
}

void ScrollRect::SetNormalizedPosition(Vec2 v) {
    SetNormalizedPosition(v.x, 0);
    SetNormalizedPosition(v.y, 1);
}

// `v` isn't clamped and the axis switches aren't consulted. With view.min 0 and 100 hidden, v = 1
// asks for a content minimum of -100; content now at -50 moves by -50.
void ScrollRect::SetNormalizedPosition(float v, int axis) {
    Bounds view, cb;
    RectTransform* c = content.Get();
    if (!c || !UpdateBounds(view, cb)) return;
    float hidden = cb.Size()[axis] - view.Size()[axis];
    float targetMin = view.min[axis] - v * hidden;
    Vec2 p = c->AnchoredPosition();
    p[axis] += targetMin - cb.min[axis];
    c->SetAnchoredPosition(p);
    velocity = {0, 0};
}

}  // namespace engine
