/*
 * Runs a repeating timer that fires an animator trigger, and builds the controller that answers
 * it. Awake caches the animator and applies the start setting, EnableDisableEffect starts or
 * cancels the timer, and DoEffect, which the timer calls by name, sets the trigger. The parameter
 * declared in PulseController must keep the name DoEffect sets.
 */
#include "game/foundation/ButtonEffect.h"

#include <cmath>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/World.h"
#include "engine/anim/Animator.h"

namespace game {

void ButtonEffect::RegisterOps(engine::OpRegistrar<ButtonEffect>& ops) {
    ops.Add("DoEffect", &ButtonEffect::DoEffect);
    ops.Add("EnableDisableEffect", &ButtonEffect::EnableDisableEffect);
}

void ButtonEffect::Awake() {
    animator = GetGameObject().GetComponent<engine::Animator>();
    EnableDisableEffect(startEnable);
}

void ButtonEffect::EnableDisableEffect(bool enable) {
    engine::Log& log = GetWorld().GetLog();
    log.Info("EnableDisableEffect_00");
    // Asking for the current state changes nothing, so enabling twice neither restarts the timer
    // nor draws a new delay. With startEnable false, the call from Awake ends here.
    if (enable == effect) return;
    effect = enable;
    log.Info("EnableDisableEffect_01");
    CancelInvoke();
    if (!enable) return;
    log.Info("EnableDisableEffect_02");
    InvokeRepeating("DoEffect", GetWorld().GetRandom().Range(kFirstDelayMin, kFirstDelayMax), kPeriod);
}

std::shared_ptr<const engine::AnimatorController> ButtonEffect::PulseController() {
    static const std::shared_ptr<const engine::AnimatorController> controller = [] {
        auto c = std::make_shared<engine::AnimatorController>();
        c->AddParameter("Effect", engine::AnimatorParameterType::Trigger);
        auto& layer = c->AddLayer("Base Layer");
        layer.AddState("Idle", 1, true);
        auto& pulse = layer.AddState("Effect", kPulseLength);
        // Up in the first half, down in the second, back to the rest size at the end.
        pulse.effects.push_back({"", [](engine::GameObject& g, float t, engine::EffectContext& ctx) {
                                     // With t from 0 to 1, 0.25 gives 1 + 0.15 * 0.5 = 1.075, 0.5
                                     // gives the peak 1.15 and 1 gives 1.
                                     const float swell = 1 + kPulseScale * (1 - std::abs(2 * t - 1));
                                     // Scaling the rest size, not the current one, keeps the swell
                                     // from compounding frame by frame.
                                     g.GetTransform().SetLocalScale(ctx.RestOf(g).localScale * swell);
                                 }});
        layer.AddTransition("Idle", "Effect", {{"Effect", engine::AnimatorCondition::Mode::If, 0}});
        auto& back = layer.AddTransition("Effect", "Idle");
        back.hasExitTime = true;
        back.exitTime = 1;
        return c;
    }();
    return controller;
}

void ButtonEffect::DoEffect() {
    if (engine::Animator* a = animator.Get()) a->SetTrigger("Effect");
}

}  // namespace game
