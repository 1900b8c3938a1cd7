#include "game/foundation/ButtonEffect.h"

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
    if (enable == effect) return;
    effect = enable;
    log.Info("EnableDisableEffect_01");
    CancelInvoke();
    if (!enable) return;
    log.Info("EnableDisableEffect_02");
    InvokeRepeating("DoEffect", GetWorld().GetRandom().Range(kFirstDelayMin, kFirstDelayMax), kPeriod);
}

void ButtonEffect::DoEffect() {
    if (engine::Animator* a = animator.Get()) a->SetTrigger("Effect");
}

}  // namespace game
