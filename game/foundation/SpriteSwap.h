#pragma once
// Swaps its own image between two sprites; bound to a button on the template.
#include <string>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/ui/Graphic.h"

namespace game {

class SpriteSwap : public engine::Component {
    VEX_COMPONENT(SpriteSwap, engine::Component)
public:
    static void RegisterOps(engine::OpRegistrar<SpriteSwap>& ops) { ops.Add("OnChangeButton", &SpriteSwap::OnChangeButton); }
    std::string OnSprite;
    std::string OffSprite;
    engine::Ref<engine::Image> Target;

    void OnEnable() override {
        if (!Target) Target = GetComponent<engine::Image>();
    }
    void OnChangeButton(bool onOff) {
        if (engine::Image* image = Target.Get()) image->SetSprite(onOff ? OnSprite : OffSprite);
    }
};

}  // namespace game
