#pragma once
// A periodic attention animation on a button: every 3 seconds the object's animator gets the
// trigger "Effect", the first time after a random 0.5 to 2 seconds so that buttons side by side
// do not pulse together.
#include <memory>

#include "engine/Component.h"
#include "engine/Object.h"

namespace engine {
class Animator;
struct AnimatorController;
}  // namespace engine

namespace game {

class ButtonEffect : public engine::Component {
    VEX_COMPONENT(ButtonEffect, engine::Component)

public:
    static void RegisterOps(engine::OpRegistrar<ButtonEffect>& ops);

    bool startEnable = false;  // set on the template
    engine::Ref<engine::Animator> animator;
    bool effect = false;  // the attention animation is running

    void Awake() override;

    void EnableDisableEffect(bool enable);
    void DoEffect();

    // The pulse a button's animator plays on "Effect": from "Idle" it swells by kPulseScale and
    // shrinks back within kPulseLength seconds, then rests in "Idle" again.
    static std::shared_ptr<const engine::AnimatorController> PulseController();
    static constexpr float kPulseLength = 0.6f;
    static constexpr float kPulseScale = 0.15f;

    static constexpr float kPeriod = 3.0f;
    static constexpr float kFirstDelayMin = 0.5f;
    static constexpr float kFirstDelayMax = 2.0f;
};

}  // namespace game
