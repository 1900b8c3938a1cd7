/*
 * Creates effects from named templates, shakes one object at a time and sets up alpha fades. Shake
 * only records the rest pose and the timing; Update then moves the object each frame and restores
 * it when the time runs out. Fades are handed to an EffectFading component on the target, which
 * advances itself, so the static fade calls need no controller instance. Update also drives the
 * particle systems while the time scale is zero.
 */
#include "game/foundation/EffectController.h"

#include "engine/Engine.h"
#include "engine/anim/ParticleSystem.h"
#include "game/foundation/EffectFading.h"
#include "game/foundation/Extension.h"

namespace game {

using engine::Vec3;

void EffectController::RegisterEffectTemplates(engine::World& world) {
    engine::Resources& res = world.GetResources();
    for (std::string_view name : kEffectNames) {
        std::string path(name);
        // A template already registered under the name is kept, so richer versions must be
        // registered before this runs, and calling it again changes nothing.
        if (res.HasTemplate(path)) continue;
        res.RegisterTemplate(path, [](engine::GameObject& root) {
            auto* ps = root.AddComponent<engine::ParticleSystem>();
            ps->duration = 0.5f;
            ps->startLifetime = 0.5f;
        });
    }
}

engine::GameObject* EffectController::CreateEffect(const std::string& effectName, const Vec3& position,
                                                   engine::GameObject* parent, float scale, float timeToDestroy) {
    engine::World& world = engine::CurrentWorld();
    if (!world.GetResources().HasTemplate(effectName)) {
        // Callers place and scale what they get: hand them none rather than a dangling copy.
        world.GetLog().Error("EffectController: no effect template <" + effectName + ">");
        return nullptr;
    }
    engine::GameObject* effect = Extension::AddChild(parent, effectName, -1, nullptr);
    if (!effect) return nullptr;
    engine::Transform& t = effect->GetTransform();
    if (parent) t.SetLocalPosition(position);
    else t.SetPosition(position);
    if (timeToDestroy > 0) world.Destroy(effect, timeToDestroy);
    t.SetLocalScale({scale, scale, scale});
    return effect;
}

void EffectController::Shake(engine::GameObject* go, float time, float amount, float decreaseFactor) {
    // The running shake must end before the new pose is read: on the same object, LocalPosition
    // would otherwise return a shaken offset and that would become the rest position. This comes
    // before the null check, so Shake(nullptr) stops a running shake.
    if (isShaking) EndShake(true);
    if (!go || !go->IsAlive()) return;
    shakeGO = go;
    firstPositionShake = go->GetTransform().LocalPosition();
    firstRotationShake = go->GetTransform().LocalRotation();
    shakeTime = time;
    shakeAmount = amount;
    shakeDecreaseFactor = decreaseFactor;
    isShaking = true;
}

void EffectController::EndShake(bool restore) {
    if (restore)
        if (engine::GameObject* go = shakeGO.Get()) {
            go->GetTransform().SetLocalPosition(firstPositionShake);
            go->GetTransform().SetLocalRotation(firstRotationShake);
        }
    isShaking = false;
    shakeTime = 0;
}

EffectFading* EffectController::FadeIn(engine::GameObject* go, float speed, std::function<void()> onComplete) {
    return Fading(go, speed, Status::FadingIn, std::move(onComplete));
}

EffectFading* EffectController::FadeOut(engine::GameObject* go, float speed, std::function<void()> onComplete) {
    return Fading(go, speed, Status::FadingOut, std::move(onComplete));
}

// Reuses the EffectFading already on the object, so a new fade replaces the running one and drops
// its callback without calling it. The fade starts from the graphic's current alpha, and a sprite
// renderer wins over an image when both are present.
EffectFading* EffectController::Fading(engine::GameObject* go, float speed, Status status,
                                       std::function<void()> onComplete) {
    if (!go || !go->IsAlive()) return nullptr;
    EffectFading* f = go->GetComponent<EffectFading>();
    if (!f) f = go->AddComponent<EffectFading>();
    if (auto* s = go->GetComponent<engine::SpriteRenderer>()) {
        f->spriteRenderer = s;
        f->fadingTextureType = FadingTextureType::Sprite;
    } else if (auto* i = go->GetComponent<engine::Image>()) {
        f->image = i;
        f->fadingTextureType = FadingTextureType::Image;
    } else {
        return nullptr;
    }
    f->fadingSpeed = speed;
    f->onFadingComplete = std::move(onComplete);
    f->status = status;
    return f;
}

void EffectController::Update() {
    engine::World& world = GetWorld();
    const engine::Time& time = world.GetTime();

    if (isShaking) {
        engine::GameObject* go = shakeGO.Get();
        // The shaken object is gone, so there is no pose to restore.
        if (!go) {
            shakeTime = 0;
            isShaking = false;
        } else if (shakeTime > 0) {
            // Around the rest position: the shaken rig child need not rest at its parent's origin.
            Vec3 offset = world.GetRandom().InsideUnitSphere() * shakeAmount;
            go->GetTransform().SetLocalPosition(firstPositionShake + offset);
            float dt = time.deltaTime;
            // With the clock stopped, dt is 0 and a fixed 0.02 is used, so the shake still ends:
            // 0.5 seconds at factor 1 takes about 25 updates. A factor of 2 halves the duration; a
            // factor of 0 would shake without end.
            shakeTime -= (dt > 0 ? dt : 0.02f) * shakeDecreaseFactor;
        } else {
            // Reached on the update after the time ran out, so the last offset stays for one frame
            // before the rest pose returns.
            EndShake(true);
        }
    }

    // Only the app-wide instance advances particles, or a stray second one would run them
    // twice as fast.
    if (time.timeScale <= 0 && world.SingletonSlot<EffectController>().Get() == this)
        for (engine::ParticleSystem* ps : world.FindObjectsOfType<engine::ParticleSystem>())
            ps->Simulate(time.unscaledDeltaTime, false, false);
}

}  // namespace game
