#pragma once
// The physics side of picking through a camera: the camera turns a screen point into a ray,
// this answers which colliders lie on it (nearest first).
#include <functional>
#include <optional>
#include <vector>

#include "engine/physics/Physics.h"

namespace engine {

// Default reach of a touch pick.
inline constexpr float kPickDistance = 1000.0f;

std::vector<RaycastHit> PickAll(World& world, const Ray& ray, float maxDistance = kPickDistance,
                                LayerMask mask = kDefaultRaycastLayers, QueryTriggers triggers = QueryTriggers::UseGlobal);
std::optional<RaycastHit> Pick(World& world, const Ray& ray, float maxDistance = kPickDistance,
                               LayerMask mask = kDefaultRaycastLayers, QueryTriggers triggers = QueryTriggers::UseGlobal);

// The same as a function object, to plug into whatever turns touches into rays.
using RayPicker = std::function<std::vector<RaycastHit>(const Ray& ray, float maxDistance, LayerMask mask)>;
RayPicker MakeRayPicker(World& world);

}  // namespace engine
