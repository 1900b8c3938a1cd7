#pragma once
// A help label that slides in and out through its animator.
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/anim/Animator.h"

namespace game {

class HelpTextScript : public engine::Component {
    VEX_COMPONENT(HelpTextScript, engine::Component)
public:
    static void RegisterOps(engine::OpRegistrar<HelpTextScript>& ops) {
        ops.Add("EnabledDisableHelp", &HelpTextScript::EnabledDisableHelp);
    }
    engine::Ref<engine::GameObject> animatedText;
    engine::Ref<engine::Animator> animator;

    void OnEnable() override {
        if (!animator) animator = GetComponent<engine::Animator>();
    }
    // Hiding only when the text is out: a hide of a hidden label would play its exit again.
    void EnabledDisableHelp(bool enable) {
        engine::Animator* a = animator.Get();
        if (!a) return;
        if (enable) a->SetTrigger("ShowHelp");
        else if (engine::GameObject* text = animatedText.Get(); text && text->ActiveInHierarchy()) a->SetTrigger("HideHelp");
    }
};

}  // namespace game
