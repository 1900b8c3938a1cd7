#pragma once
// The world's collision world (on Bullet): colliders register while enabled, the physics step
// moves rigid bodies, detects contacts and delivers their events; queries answer at once.
//
//   auto& physics = world.Service<engine::Physics>();
//   if (auto hit = physics.Raycast(from, dir, 50, physics.GetLayers().GetMask({"Environment"}))) ...
//
// Queries see colliders where they were at the last sync: the physics step syncs every collider,
// the first query of a frame syncs the non-static ones, any query between frames syncs all;
// SyncTransforms() forces it after moving things.
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/camera/Ray.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Layers.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

class GameObject;
class World;

struct RaycastHit {
    Collider* collider = nullptr;
    GameObject* gameObject = nullptr;
    Rigidbody* rigidbody = nullptr;
    Vec3 point{0, 0, 0};
    Vec3 normal{0, 0, 0};
    float distance = 0;
};

// Whether a query reports trigger colliders.
enum class QueryTriggers { UseGlobal, Ignore, Collide };

inline constexpr float kInfiniteDistance = std::numeric_limits<float>::infinity();

class Physics {
public:
    explicit Physics(World& w);
    ~Physics();
    Physics(const Physics&) = delete;
    Physics& operator=(const Physics&) = delete;

    Layers& GetLayers() { return layers; }
    // Reads layer names and ignored pairs: {"layers": {"8": "Environment"},
    // "ignoreLayerCollisions": [["Zombie", "Zombie"]]}. Errors are logged; false on any.
    bool LoadSettings(const std::string& file);

    Vec3 gravity{0, -9.81f, 0};
    bool queriesHitTriggers = true;

    // ---- 3D queries (3D colliders only) ----
    // Rays: the nearest hit, or every hit sorted by distance. A ray that starts inside a
    // collider does not report it.
    std::optional<RaycastHit> Raycast(const Vec3& origin, const Vec3& direction, float maxDistance = kInfiniteDistance,
                                      LayerMask mask = kDefaultRaycastLayers, QueryTriggers triggers = QueryTriggers::UseGlobal);
    std::optional<RaycastHit> Raycast(const Ray& ray, float maxDistance = kInfiniteDistance,
                                      LayerMask mask = kDefaultRaycastLayers, QueryTriggers triggers = QueryTriggers::UseGlobal) {
        return Raycast(ray.origin, ray.direction, maxDistance, mask, triggers);
    }
    std::vector<RaycastHit> RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance = kInfiniteDistance,
                                       LayerMask mask = kDefaultRaycastLayers, QueryTriggers triggers = QueryTriggers::UseGlobal);
    std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = kInfiniteDistance,
                                       LayerMask mask = kDefaultRaycastLayers, QueryTriggers triggers = QueryTriggers::UseGlobal) {
        return RaycastAll(ray.origin, ray.direction, maxDistance, mask, triggers);
    }
    // The first collider on the segment from `start` to `end`.
    std::optional<RaycastHit> Linecast(const Vec3& start, const Vec3& end, LayerMask mask = kDefaultRaycastLayers,
                                       QueryTriggers triggers = QueryTriggers::UseGlobal);

    // Swept shapes. Colliders the shape already overlaps at the start are reported at distance 0
    // (point: a point of contact, normal: against the direction). The "All" forms sort by
    // distance; equal distances keep the order in which the colliders were enabled.
    std::optional<RaycastHit> SphereCast(const Vec3& origin, float radius, const Vec3& direction, float maxDistance = kInfiniteDistance,
                                         LayerMask mask = kDefaultRaycastLayers, QueryTriggers triggers = QueryTriggers::UseGlobal);
    std::vector<RaycastHit> SphereCastAll(const Vec3& origin, float radius, const Vec3& direction, float maxDistance = kInfiniteDistance,
                                          LayerMask mask = kDefaultRaycastLayers, QueryTriggers triggers = QueryTriggers::UseGlobal);
    // The capsule runs between the centres of its end spheres, `point1` and `point2`.
    std::optional<RaycastHit> CapsuleCast(const Vec3& point1, const Vec3& point2, float radius, const Vec3& direction,
                                          float maxDistance = kInfiniteDistance, LayerMask mask = kDefaultRaycastLayers,
                                          QueryTriggers triggers = QueryTriggers::UseGlobal);
    std::vector<RaycastHit> CapsuleCastAll(const Vec3& point1, const Vec3& point2, float radius, const Vec3& direction,
                                           float maxDistance = kInfiniteDistance, LayerMask mask = kDefaultRaycastLayers,
                                           QueryTriggers triggers = QueryTriggers::UseGlobal);

    // Colliders touching the sphere, in the order in which they were enabled.
    std::vector<Collider*> OverlapSphere(const Vec3& center, float radius, LayerMask mask = kAllLayers,
                                         QueryTriggers triggers = QueryTriggers::UseGlobal);
    bool CheckSphere(const Vec3& center, float radius, LayerMask mask = kDefaultRaycastLayers,
                     QueryTriggers triggers = QueryTriggers::UseGlobal);

    // ---- 2D queries (2D colliders only, exact on their shapes in the x-y plane) ----
    // Every 2D collider the ray meets within maxDistance, nearest first, then by collider id;
    // one that contains the origin counts at distance 0. A zero direction asks only for the
    // colliders that contain the origin.
    std::vector<RaycastHit> Raycast2DAll(Vec2 origin, Vec2 direction, float maxDistance = kInfiniteDistance,
                                         LayerMask mask = kDefaultRaycastLayers, QueryTriggers triggers = QueryTriggers::UseGlobal);
    // The 2D colliders that contain the point, by collider id.
    std::vector<Collider*> OverlapPoint2DAll(Vec2 point, LayerMask mask = kAllLayers, QueryTriggers triggers = QueryTriggers::UseGlobal);

    // ---- stepping ----
    // Called by the world's physics phase with the frame's physics time.
    void Step(float dt);
    void SyncTransforms();
    int ColliderCount() const;
    // Pairs whose contacts the last step looked at: only pairs with a receiver of contact
    // events on either side, on layers that collide.
    int ContactPairsTested() const;

    // Registration, called by the components themselves.
    void Register(Collider* c);
    void Unregister(Collider* c);
    void Register(Rigidbody* b);
    void Unregister(Rigidbody* b);

    struct Impl;

private:
    World& world;
    Layers layers;
    std::unique_ptr<Impl> impl;
    int hookToken = 0;
};

}  // namespace engine
