/*
 * Moves the alpha of one sprite or image towards 0 or 1 by fadingSpeed per second of scaled time,
 * then goes idle and calls its callback once.
 */
#include "game/foundation/EffectFading.h"

#include "engine/Engine.h"
#include "engine/anim/ParticleSystem.h"
#include "game/foundation/Extension.h"

namespace game {

void EffectFading::Update() {
    if (status != EffectController::Status::FadingIn && status != EffectController::Status::FadingOut) return;
    bool in = status == EffectController::Status::FadingIn;
    float step = (in ? -fadingSpeed : fadingSpeed) * GetWorld().GetTime().deltaTime;
    float target = in ? 0.0f : 1.0f;

    float alpha;
    engine::SpriteRenderer* s = fadingTextureType == EffectController::FadingTextureType::Sprite ? spriteRenderer.Get() : nullptr;
    engine::Image* i = fadingTextureType == EffectController::FadingTextureType::Image ? image.Get() : nullptr;
    if (s) alpha = s->color.a;
    else if (i) alpha = i->GetColor().a;
    else {
        // The graphic is gone: the fade stops and its callback does not run.
        status = EffectController::Status::NoEffect;
        return;
    }
    auto set = [&](float a) {
        if (s) s->color.a = a;
        else i->SetAlpha(a);
    };
    // Clamping makes the exact comparison below work: 0.95 plus a step of 0.1 is stored as 1.05,
    // and the next update sets it to 1 and completes.
    if (alpha < 0) set(alpha = 0);
    else if (alpha > 1) set(alpha = 1);
    if (alpha != target) {
        set(alpha + step);
        return;
    }
    // State is cleared before the call so that the callback can start another fade on this
    // component without it being overwritten.
    status = EffectController::Status::NoEffect;
    if (onFadingComplete) {
        auto cb = std::move(onFadingComplete);
        onFadingComplete = nullptr;
        cb();
    }
}

}  // namespace game
