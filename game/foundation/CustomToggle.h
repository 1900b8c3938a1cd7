#pragma once
// A toggle whose image shows one sprite when on and another when off.
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"

namespace game {

class CustomToggle : public engine::Component {
    VEX_COMPONENT(CustomToggle, engine::Component)
public:
    engine::Ref<engine::Image> Target;
    std::string On;
    std::string Off;

    void OnEnable() override;
    void Show(bool isOn);

private:
    bool listening = false;
};

}  // namespace game
