#pragma once
// Colliders: shapes that register with the world's Physics while enabled on an active object.
// Contacts reach every component of the collider's object (and of its rigid body's object)
// by operation name, with the other collider as the argument:
//   3D: "OnTriggerEnter" / "OnTriggerStay" / "OnTriggerExit" (a trigger is involved),
//       "OnCollisionEnter" / "OnCollisionStay" / "OnCollisionExit" (both solid), taking Collider*;
//   2D: the same names ending in "2D", taking Collider2D*.
#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class Rigidbody;
namespace detail {
struct PhysicsEntry;
}

enum class ShapeKind { Box, Sphere, Capsule, Box2D, Circle2D };

// A collider's shape in world space, scale applied. Capsules and boxes are oriented by
// `rotation`; a capsule's axis is its local y, `halfHeight` the distance from the centre to the
// centre of an end sphere.
struct WorldShape {
    ShapeKind kind = ShapeKind::Box;
    Vec3 position{0, 0, 0};
    Quat rotation{1, 0, 0, 0};
    Vec3 halfExtents{0, 0, 0};
    float radius = 0;
    float halfHeight = 0;
};

// Axis-aligned box in world space.
struct Bounds {
    Vec3 center{0, 0, 0};
    Vec3 extents{0, 0, 0};
    Vec3 Min() const { return center - extents; }
    Vec3 Max() const { return center + extents; }
    bool Contains(const Vec3& p) const;
};

class Collider : public Component {
    VEX_COMPONENT(Collider, Component)
public:
    bool isTrigger = false;
    // Static colliders (ground, walls) never report contacts with each other; set before enabling.
    bool isStatic = false;

    virtual bool Is2D() const { return false; }
    virtual WorldShape GetWorldShape() const = 0;
    Bounds GetBounds() const;
    // The rigid body on this object or the nearest ancestor, if any. Remembered until the
    // world's structure changes (a component added or destroyed, an object re-parented).
    Rigidbody* AttachedRigidbody() const;
    bool IsRegistered() const { return entry != nullptr; }
    // The shape's own settings (centre, size, radius, ...), apart from the transform: when these
    // and the transform chain are unchanged, GetWorldShape() gives the same shape.
    struct ShapeSettings {
        Vec3 center{0, 0, 0};
        Vec3 size{0, 0, 0};
        float radius = 0;
        float height = 0;
        float direction = 0;
        bool operator==(const ShapeSettings& o) const;  // bit for bit
    };
    virtual ShapeSettings GetShapeSettings() const = 0;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class Physics;
    detail::PhysicsEntry* entry = nullptr;
    mutable Rigidbody* bodyMemo = nullptr;
    mutable uint64_t bodyMemoVersion = 0;  // World::StructureVersion of bodyMemo; 0: never looked
};

class BoxCollider : public Collider {
    VEX_COMPONENT(BoxCollider, Collider)
public:
    Vec3 center{0, 0, 0};
    Vec3 size{1, 1, 1};
    WorldShape GetWorldShape() const override;
    ShapeSettings GetShapeSettings() const override { return {center, size, 0, 0, 0}; }
};

class SphereCollider : public Collider {
    VEX_COMPONENT(SphereCollider, Collider)
public:
    Vec3 center{0, 0, 0};
    float radius = 0.5f;
    WorldShape GetWorldShape() const override;
    ShapeSettings GetShapeSettings() const override { return {center, Vec3(0), radius, 0, 0}; }
};

class CapsuleCollider : public Collider {
    VEX_COMPONENT(CapsuleCollider, Collider)
public:
    Vec3 center{0, 0, 0};
    float radius = 0.5f;
    float height = 2;  // end to end, caps included
    int direction = 1;  // axis of the capsule: 0 x, 1 y, 2 z
    WorldShape GetWorldShape() const override;
    ShapeSettings GetShapeSettings() const override { return {center, Vec3(0), radius, height, float(direction)}; }
    // Centres of the two end spheres in world space (the lower / first one first).
    void GetEndPoints(Vec3& point1, Vec3& point2) const;
};

// 2D colliders live in the xy plane and touch only other 2D colliders.
class Collider2D : public Collider {
    VEX_COMPONENT(Collider2D, Collider)
public:
    Vec2 offset{0, 0};
    bool Is2D() const override { return true; }
};

class BoxCollider2D : public Collider2D {
    VEX_COMPONENT(BoxCollider2D, Collider2D)
public:
    Vec2 size{1, 1};
    WorldShape GetWorldShape() const override;
    ShapeSettings GetShapeSettings() const override { return {Vec3(offset, 0), Vec3(size, 0), 0, 0, 0}; }
};

class CircleCollider2D : public Collider2D {
    VEX_COMPONENT(CircleCollider2D, Collider2D)
public:
    float radius = 0.5f;
    WorldShape GetWorldShape() const override;
    ShapeSettings GetShapeSettings() const override { return {Vec3(offset, 0), Vec3(0), radius, 0, 0}; }
};

}  // namespace engine
