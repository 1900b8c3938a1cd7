#pragma once
// A ray: cameras make them from screen points, physics answers what lies on them.
#include "engine/Math.h"

namespace engine {

struct Ray {
    Vec3 origin{0, 0, 0};
    Vec3 direction{0, 0, 1};  // unit length
    Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace engine
