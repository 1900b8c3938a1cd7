/*
 * Animates a transform or a graphic by a frame-time step, in the mode animationType selects. The
 * first enable puts the object at its starting scale or alpha, and Update then carries it toward
 * the target, reading the present value back from the object instead of keeping a copy. Scale and
 * alpha runs end on the exact target, set finished and raise their event; rotation has no end.
 */
#include "game/foundation/SimpleAnimation.h"

#include "engine/Engine.h"

#include <algorithm>

namespace game {

void SimpleAnimation::OnEnable() {
    // Later enables return here, so switching the object off and on neither rewinds the run nor
    // clears finished.
    if (prepared) return;
    prepared = true;
    finished = false;
    if (animationType == AnimationType::Alpha) {
        if (engine::GameObject* t = textureObject.Get()) {
            spriteAlpha = t->GetComponent<engine::SpriteRenderer>();
            imageAlpha = t->GetComponent<engine::Image>();
        }
        SetAlpha(fromAlpha);
    } else if (animationType == AnimationType::Scale) {
        engine::Transform& t = GetTransform();
        t.SetLocalScale({firstScale, firstScale, t.LocalScale().z});
    }
}

float SimpleAnimation::Alpha() const {
    if (engine::SpriteRenderer* s = spriteAlpha.Get()) return s->color.a;
    if (engine::Image* i = imageAlpha.Get()) return i->GetColor().a;
    return 0;
}

void SimpleAnimation::SetAlpha(float a) {
    if (engine::SpriteRenderer* s = spriteAlpha.Get()) s->color.a = a;
    else if (engine::Image* i = imageAlpha.Get()) i->SetAlpha(a);
}

void SimpleAnimation::Update() {
    float dt = GetWorld().GetTime().deltaTime;
    engine::Transform& t = GetTransform();
    switch (animationType) {
    case AnimationType::Rotate: {
        float sign = rotateDirection == RotateDirection::Left ? 1.0f : -1.0f;
        t.Rotate({0, 0, sign * rotateSpeed * dt * 10.0f}, engine::Space::Self);
        break;
    }
    case AnimationType::Scale: {
        if (firstScale == toScale || finished) break;
        // The pulse stops on its target and raises its event once: bound actions (sounds,
        // spawns) must not repeat every frame.
        engine::Vec3 s = t.LocalScale();
        bool growing = firstScale < toScale;
        if (growing ? s.x < toScale : s.x > toScale) {
            float step = (growing ? 1.0f : -1.0f) * scaleSpeed * dt;
            s.x += step;
            s.y += step;
            // Cuts off the overshoot: growing to 1.2 from 1.18 with a step of 0.05, 1.23 becomes
            // 1.2. Only x is tested; y is set with it.
            if (growing ? s.x >= toScale : s.x <= toScale) s.x = s.y = toScale;
            t.SetLocalScale(s);
        }
        // Tested apart from the step, so a scale already at or past the target still finishes.
        if (growing ? s.x >= toScale : s.x <= toScale) {
            finished = true;
            scaleFinish.Invoke();
        }
        break;
    }
    case AnimationType::Alpha: {
        if (finished || fromAlpha == toAlpha) break;
        bool falling = fromAlpha > toAlpha;
        // From 1 to 0 at alphaSpeed 0.5, a 0.1 s frame takes off 0.05 and the fade lasts about two
        // seconds.
        float a = Alpha() + (falling ? -1.0f : 1.0f) * alphaSpeed * dt;
        if (falling ? a <= toAlpha : a >= toAlpha) {
            SetAlpha(toAlpha);
            finished = true;
            alphaFinish.Invoke();
        } else {
            SetAlpha(a);
        }
        break;
    }
    }
}

}  // namespace game
