/*
 * Draws uniform numbers and points from the world's one generator; the point functions redraw
 * through the float Range until a candidate fits.
 */
#include "engine/Random.h"

namespace engine {

int Random::Range(int min, int max) {
    if (max <= min) return min;
    // The distribution includes both ends, hence max - 1: (0, 3) yields 0, 1 or 2.
    return std::uniform_int_distribution<int>(min, max - 1)(gen);
}

float Random::Range(float min, float max) {
    if (max <= min) return min;
    // 2^24 + 1 evenly spaced values, so both ends can come up.
    uint32_t k = std::uniform_int_distribution<uint32_t>(0, 1u << 24)(gen);
    float t = float(k) / float(1u << 24);
    float v = min + (max - min) * t;
    return v > max ? max : v;
}

Vec3 Random::InsideUnitSphere() {
    for (;;) {
        Vec3 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        // Corner points are redrawn, not scaled inward, which would spoil the uniform spread.
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

Vec2 Random::InsideUnitCircle() {
    for (;;) {
        Vec2 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

}  // namespace engine
