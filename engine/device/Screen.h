#pragma once
// Size of the screen the game draws to, in pixels. The front end sets it; tests may too.
#include "engine/Math.h"

namespace engine {

struct Screen {
    int width = 1920;
    int height = 1080;
    float dpi = 160;
    Vec2 Size() const { return {float(width), float(height)}; }
};

}  // namespace engine
