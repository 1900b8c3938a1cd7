/*
 * Turns collider settings and the object's transform into world-space shapes, and derives bounds
 * from those shapes. Each collider kind builds its own shape with scale already applied, so the
 * bounds code needs only position, rotation and sizes. Shapes are computed anew on each call,
 * while the attached rigid body is remembered until the world's structure changes. Enabling and
 * disabling a collider adds it to and removes it from the physics service.
 */
#include "engine/physics/Collider.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/World.h"
#include "engine/physics/Physics.h"
#include "engine/GameObject.h"

namespace engine {

namespace {
// Mirrored objects have negative scale; the absolute value keeps shape sizes from turning
// negative.
Vec3 AbsScale(const Transform& t) {
    Vec3 s = t.LossyScale();
    return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
}
float ZAngleDegrees(const Transform& t) { return t.EulerAngles().z; }
}  // namespace

bool Bounds::Contains(const Vec3& p) const {
    Vec3 lo = Min(), hi = Max();
    return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
}

// The comparison is bitwise: 0.0 and -0.0 count as different, and identical NaNs as equal. The
// size check rules out padding bytes, whose contents could differ.
bool Collider::ShapeSettings::operator==(const ShapeSettings& o) const {
    static_assert(sizeof(ShapeSettings) == 9 * sizeof(float), "compared as plain floats");
    return std::memcmp(this, &o, sizeof(ShapeSettings)) == 0;
}

Bounds Collider::GetBounds() const {
    WorldShape s = GetWorldShape();
    Bounds b;
    b.center = s.position;
    switch (s.kind) {
        case ShapeKind::Sphere:
        case ShapeKind::Circle2D:
            b.extents = Vec3(s.radius);
            break;
        case ShapeKind::Capsule: {
            Vec3 axis = s.rotation * Vec3(0, 1, 0) * s.halfHeight;
            // The box encloses the balls at both ends of the axis. Upright, with half height 1 and
            // radius 0.5, the extents are (0.5, 1.5, 0.5).
            b.extents = glm::abs(axis) + Vec3(s.radius);
            break;
        }
        case ShapeKind::Box:
        case ShapeKind::Box2D: {
            // Column k of the matrix is the box's turned axis k, so each world extent sums what
            // all three axes reach along it. Half extents (2, 1, 1) turned 90 degrees about z
            // become (1, 2, 1).
            glm::mat3 m = glm::mat3_cast(s.rotation);
            for (int i = 0; i < 3; ++i)
                b.extents[i] = std::fabs(m[0][i]) * s.halfExtents.x + std::fabs(m[1][i]) * s.halfExtents.y +
                               std::fabs(m[2][i]) * s.halfExtents.z;
            break;
        }
    }
    return b;
}

Rigidbody* Collider::AttachedRigidbody() const {
    // Which rigid body is found depends only on the components of this object and its
    // ancestors and on the parent chain; every change to those moves the structure version.
    uint64_t version = GetWorld().StructureVersion();
    if (bodyMemoVersion != version) {
        // A null result is remembered as well, so objects without a body don't search their
        // ancestors on every call.
        bodyMemo = GetComponentInParent<Rigidbody>();
        bodyMemoVersion = version;
    }
    return bodyMemo;
}

void Collider::OnEnable() { GetWorld().Service<Physics>().Register(this); }

void Collider::OnDisable() {
    if (Physics* p = GetWorld().FindService<Physics>()) p->Unregister(this);
}

WorldShape BoxCollider::GetWorldShape() const {
    const Transform& t = GetTransform();
    WorldShape s;
    s.kind = ShapeKind::Box;
    s.position = t.TransformPoint(center);
    s.rotation = t.Rotation();
    s.halfExtents = glm::abs(size) * AbsScale(t) * 0.5f;
    return s;
}

WorldShape SphereCollider::GetWorldShape() const {
    const Transform& t = GetTransform();
    Vec3 sc = AbsScale(t);
    WorldShape s;
    s.kind = ShapeKind::Sphere;
    s.position = t.TransformPoint(center);
    s.rotation = t.Rotation();
    // A sphere can't stretch, so the largest scale wins: radius 0.5 under scale (1, 2, 3) becomes
    // 1.5.
    s.radius = std::fabs(radius) * std::max({sc.x, sc.y, sc.z});
    return s;
}

WorldShape CapsuleCollider::GetWorldShape() const {
    const Transform& t = GetTransform();
    Vec3 sc = AbsScale(t);
    int axis = std::clamp(direction, 0, 2);
    float along = sc[axis];
    // The two axes other than the capsule's own set its thickness; the larger keeps the
    // cross-section round.
    float across = std::max(sc[(axis + 1) % 3], sc[(axis + 2) % 3]);
    WorldShape s;
    s.kind = ShapeKind::Capsule;
    s.position = t.TransformPoint(center);
    // The shape's own axis is y; turn it onto the chosen local axis.
    Quat toAxis = axis == 0 ? math::AngleAxis(-90, Vec3(0, 0, 1)) : axis == 2 ? math::AngleAxis(90, Vec3(1, 0, 0)) : math::Identity();
    // The axis turn is applied first, in local space, and the object's rotation after it.
    s.rotation = glm::normalize(t.Rotation() * toAxis);
    s.radius = std::fabs(radius) * across;
    // Height includes both caps. Unscaled, height 2 and radius 0.5 leave a half height of 0.5;
    // height 0.8 would give -0.1, so it becomes 0 and the shape is a sphere.
    s.halfHeight = std::max(0.0f, std::fabs(height) * along * 0.5f - s.radius);
    return s;
}

void CapsuleCollider::GetEndPoints(Vec3& point1, Vec3& point2) const {
    WorldShape s = GetWorldShape();
    Vec3 axis = s.rotation * Vec3(0, 1, 0) * s.halfHeight;
    point1 = s.position - axis;
    point2 = s.position + axis;
}

WorldShape BoxCollider2D::GetWorldShape() const {
    const Transform& t = GetTransform();
    Vec3 sc = AbsScale(t);
    WorldShape s;
    s.kind = ShapeKind::Box2D;
    Vec3 p = t.TransformPoint(Vec3(offset, 0));
    // 2D shapes lie in the plane z = 0 whatever the object's depth, and only the z angle turns the
    // box.
    s.position = Vec3(p.x, p.y, 0);
    s.rotation = math::AngleAxis(ZAngleDegrees(t), Vec3(0, 0, 1));
    s.halfExtents = Vec3(std::fabs(size.x) * sc.x * 0.5f, std::fabs(size.y) * sc.y * 0.5f, 0);
    return s;
}

WorldShape CircleCollider2D::GetWorldShape() const {
    const Transform& t = GetTransform();
    Vec3 sc = AbsScale(t);
    WorldShape s;
    s.kind = ShapeKind::Circle2D;
    Vec3 p = t.TransformPoint(Vec3(offset, 0));
    s.position = Vec3(p.x, p.y, 0);
    s.radius = std::fabs(radius) * std::max(sc.x, sc.y);
    return s;
}

}  // namespace engine
