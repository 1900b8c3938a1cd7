#pragma once
// What lies under a screen point outside the widget tree: objects with 3D or 2D colliders.
// Without a hook the world's Physics service answers (when the world has one): its 3D rays and
// its 2D rays over the 2D colliders. A hook replaces that answer (a test's, another module's).
//
//   auto& q = world.Service<engine::PointerQueries>();
//   q.raycast3D = [&](const engine::Ray& ray, float maxDistance) { ... nearest first ... };
//   q.raycast2D = [&](engine::Vec2 origin, engine::Vec2 direction, float maxDistance) { ... };
#include <functional>
#include <vector>

#include "engine/camera/Geometry.h"

namespace engine {

class Camera;
class GameObject;
class World;

struct PointerHit {
    GameObject* object = nullptr;
    float distance = 0;
    Vec3 point{0, 0, 0};
};

class PointerQueries {
public:
    explicit PointerQueries(World& w) : world(w) {}

    // Every 3D collider the ray hits within maxDistance, nearest first, triggers included.
    std::function<std::vector<PointerHit>(const Ray& ray, float maxDistance)> raycast3D;
    // Every 2D collider along the ray in the x-y plane, nearest first. A zero direction asks
    // for the colliders that contain the origin.
    std::function<std::vector<PointerHit>(Vec2 origin, Vec2 direction, float maxDistance)> raycast2D;

    std::vector<PointerHit> Raycast3D(const Ray& ray, float maxDistance) const;
    std::vector<PointerHit> Raycast2D(Vec2 origin, Vec2 direction, float maxDistance) const;

    // Objects under a screen point seen through `cameras` (every camera when empty): for each
    // camera in turn its 3D hits, then the 2D hits along the same ray. Each object once, at its
    // first place.
    std::vector<GameObject*> ObjectsAtScreenPoint(Vec2 screen, const std::vector<Camera*>& cameras = {}) const;
    // True when some query can answer.
    bool Available() const;

private:
    World& world;
};

}  // namespace engine
