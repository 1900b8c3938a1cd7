/*
 * Forwards picks to the world's `Physics` service, either as direct calls or as a function object
 * with default trigger handling.
 */
#include "engine/physics/RayPick.h"

#include "engine/World.h"

namespace engine {

std::vector<RaycastHit> PickAll(World& world, const Ray& ray, float maxDistance, LayerMask mask, QueryTriggers triggers) {
    return world.Service<Physics>().RaycastAll(ray, maxDistance, mask, triggers);
}

std::optional<RaycastHit> Pick(World& world, const Ray& ray, float maxDistance, LayerMask mask, QueryTriggers triggers) {
    return world.Service<Physics>().Raycast(ray, maxDistance, mask, triggers);
}

RayPicker MakeRayPicker(World& world) {
    // The closure keeps only this pointer, so the world must outlive the picker.
    World* w = &world;
    return [w](const Ray& ray, float maxDistance, LayerMask mask) { return PickAll(*w, ray, maxDistance, mask); };
}

}  // namespace engine
