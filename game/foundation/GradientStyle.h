#pragma once
// A vertical colour gradient over a UI graphic, from bottomColor at its lowest vertex to
// topColor at its highest.
#include <cstdint>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/ui/Graphic.h"

namespace game {

struct Color32 {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    engine::Color ToColor() const { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }
};

class GradientStyle : public engine::MeshEffect {
    VEX_COMPONENT(GradientStyle, engine::MeshEffect)

public:
    Color32 topColor{255, 255, 255, 255};
    Color32 bottomColor{0, 0, 0, 255};

    void ModifyMesh(std::vector<engine::UIVertex>& vertices) override;
};

}  // namespace game
