/*
 * Finds the objects under a pointer by casting rays into the world. Each raycast hands the whole
 * question to its hook when one is set, else asks the Physics service, and gives an empty list
 * when there is neither. ObjectsAtScreenPoint makes one ray per camera and merges the hits of both
 * raycasts, so it follows the hooks too.
 */
#include "engine/input/PointerQueries.h"

#include <algorithm>
#include <limits>

#include "engine/World.h"
#include "engine/camera/Camera.h"
#include "engine/physics/Physics.h"

namespace engine {

std::vector<PointerHit> PointerQueries::Raycast3D(const Ray& ray, float maxDistance) const {
    if (raycast3D) return raycast3D(ray, maxDistance);
    std::vector<PointerHit> out;
    if (Physics* p = world.FindService<Physics>())
        for (const RaycastHit& h : p->RaycastAll(ray, maxDistance)) out.push_back({h.gameObject, h.distance, h.point});
    return out;
}

bool PointerQueries::Available() const { return raycast3D || raycast2D || world.FindService<Physics>(); }

std::vector<PointerHit> PointerQueries::Raycast2D(Vec2 origin, Vec2 direction, float maxDistance) const {
    if (raycast2D) return raycast2D(origin, direction, maxDistance);
    std::vector<PointerHit> out;
    // Touch blockers are triggers: a pointer always sees them.
    if (Physics* p = world.FindService<Physics>())
        for (const RaycastHit& h : p->Raycast2DAll(origin, direction, maxDistance, kDefaultRaycastLayers, QueryTriggers::Collide))
            out.push_back({h.gameObject, h.distance, h.point});
    return out;
}

std::vector<GameObject*> PointerQueries::ObjectsAtScreenPoint(Vec2 screen, const std::vector<Camera*>& cameras) const {
    std::vector<Camera*> cams = cameras.empty() ? Camera::AllCameras(world) : cameras;
    std::vector<GameObject*> out;
    // Drops hits without an object and keeps the first place of one hit through several colliders
    // or cameras.
    auto add = [&out](GameObject* g) {
        if (g && std::find(out.begin(), out.end(), g) == out.end()) out.push_back(g);
    };
    const float inf = std::numeric_limits<float>::infinity();
    for (Camera* cam : cams) {
        if (!cam) continue;
        Ray ray = cam->ScreenPointToRay(screen);
        for (auto& h : Raycast3D(ray, inf)) add(h.object);
        Vec2 dir(ray.direction.x, ray.direction.y);
        // A ray straight along z leaves no length in the x-y plane, and normalizing that would
        // divide by zero, so it goes on as the zero direction. A ray of (0.6, 0, 0.8) becomes (1,
        // 0).
        if (glm::length(dir) > 1e-6f) dir = glm::normalize(dir);
        else dir = {0, 0};
        for (auto& h : Raycast2D(Vec2(ray.origin.x, ray.origin.y), dir, inf)) add(h.object);
    }
    return out;
}

}  // namespace engine
