#pragma once
// Per-map settings carried by a map scene; read by the renderer.
#include "engine/Component.h"

namespace game {

class MatchSeparateSettings : public engine::Component {
    VEX_COMPONENT(MatchSeparateSettings, engine::Component)
public:
    bool useBloom = false;
    float bloomAmount = 0.5f;
};

}  // namespace game
