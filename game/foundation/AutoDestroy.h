#pragma once
// Settings carried on effect templates; the component itself does nothing.
#include "engine/Component.h"

namespace game {

class AutoDestroy : public engine::Component {
    VEX_COMPONENT(AutoDestroy, engine::Component)
public:
    float timeToDestroy = 1.0f;
    bool ignoreTimeScale = false;
};

}  // namespace game
