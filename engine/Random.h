#pragma once
// Per-world random generator; seedable so tests can replay a run.
#include <cstdint>
#include <random>
#include <vector>

#include "engine/Math.h"

namespace engine {

class Random {
public:
    explicit Random(uint32_t seed = std::random_device{}()) : gen(seed) {}
    void Seed(uint32_t seed) { gen.seed(seed); }

    // Integers in [min, max); min when max <= min.
    int Range(int min, int max);
    // Floats in [min, max], both bounds possible.
    float Range(float min, float max);
    float Value() { return Range(0.0f, 1.0f); }
    Vec3 InsideUnitSphere();
    Vec2 InsideUnitCircle();
    template <class T>
    const T& Pick(const std::vector<T>& items) {
        return items[size_t(Range(0, int(items.size())))];
    }
    std::mt19937& Generator() { return gen; }

private:
    std::mt19937 gen;
};

}  // namespace engine
