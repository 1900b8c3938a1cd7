#include "game/foundation/GradientStyle.h"

#include "engine/Engine.h"

#include <algorithm>

namespace game {

void GradientStyle::ModifyMesh(std::vector<engine::UIVertex>& vertices) {
    if (!IsActiveAndEnabled() || vertices.empty()) return;
    float lowest = vertices.front().position.y, highest = lowest;
    for (const auto& v : vertices) {
        lowest = std::min(lowest, v.position.y);
        highest = std::max(highest, v.position.y);
    }
    engine::Color bottom = bottomColor.ToColor(), top = topColor.ToColor();
    float span = highest - lowest;
    for (auto& v : vertices) {
        // A flat mesh has no height to spread over: all of it takes the bottom colour.
        float f = span > 0 ? (v.position.y - lowest) / span : 0.0f;
        v.color = engine::Color::Lerp(bottom, top, f);
    }
}

}  // namespace game
