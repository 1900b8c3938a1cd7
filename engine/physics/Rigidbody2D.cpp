/*
 * Wraps a Box2D body that may be absent: without one, poses are read from the transform, speeds
 * read zero, and forces and speed changes are dropped, not queued. Angles are degrees for callers
 * and radians inside Box2D. OnEnable and OnDisable register the component with `Physics2D`, which
 * as a friend can reach its private state.
 */
#include "engine/physics/Rigidbody2D.h"

#include <box2d/box2d.h>

#include <cmath>

#include "engine/GameObject.h"
#include "engine/World.h"
#include "engine/physics/Physics2D.h"

namespace engine {

namespace {
constexpr float kDegreesPerRadian = 57.29577951308232f;
}

void Rigidbody2D::AddForce(Vec2 force, ForceMode2D mode) {
    if (!body) return;
    if (mode == ForceMode2D::Impulse)
        body->ApplyLinearImpulseToCenter(b2Vec2(force.x, force.y), true);
    else
        body->ApplyForceToCenter(b2Vec2(force.x, force.y), true);
}

void Rigidbody2D::AddTorque(float torque, ForceMode2D mode) {
    if (!body) return;
    if (mode == ForceMode2D::Impulse)
        body->ApplyAngularImpulse(torque, true);
    else
        body->ApplyTorque(torque, true);
}

Vec2 Rigidbody2D::Position() const {
    if (body) return {body->GetPosition().x, body->GetPosition().y};
    const Vec3 p = GetTransform().Position();
    return {p.x, p.y};
}

float Rigidbody2D::Rotation() const {
    if (body) return body->GetAngle() * kDegreesPerRadian;
    const Quat q = GetTransform().Rotation();
    // A quaternion holds half the angle, hence the doubling: z = w = 0.7071 gives 45 degrees from
    // atan2, so 90.
    return 2.0f * std::atan2(q.z, q.w) * kDegreesPerRadian;
}

void Rigidbody2D::SetRotation(float degrees) {
    Transform& t = GetTransform();
    t.SetRotation(math::AngleAxis(degrees, Vec3(0, 0, 1)));
    if (!body) return;
    body->SetTransform(body->GetPosition(), degrees / kDegreesPerRadian);
    // The transform now shows our own pose: no take-over at the next step.
    const Quat q = t.Rotation();
    // Read back from the transform instead of copied from `degrees`, and wrapped to (-180, 180]:
    // 270 is stored as -90, while the body's own angle stays at 270.
    float read = 2.0f * std::atan2(q.z, q.w) * kDegreesPerRadian;
    if (read > 180) read -= 360;
    if (read <= -180) read += 360;
    writtenAngle = read;
}

Vec2 Rigidbody2D::Velocity() const {
    if (!body) return {0, 0};
    return {body->GetLinearVelocity().x, body->GetLinearVelocity().y};
}

void Rigidbody2D::SetVelocity(Vec2 v) {
    if (body) body->SetLinearVelocity(b2Vec2(v.x, v.y));
}

float Rigidbody2D::AngularVelocity() const { return body ? body->GetAngularVelocity() * kDegreesPerRadian : 0.0f; }

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
    if (body) body->SetAngularVelocity(degreesPerSecond / kDegreesPerRadian);
}

// Without a body this is false, so "not sleeping" does not mean simulated.
bool Rigidbody2D::IsSleeping() const { return body && !body->IsAwake(); }

void Rigidbody2D::WakeUp() {
    if (body) body->SetAwake(true);
}

void Rigidbody2D::OnEnable() { GetWorld().Service<Physics2D>().Register(this); }

void Rigidbody2D::OnDisable() {
    if (Physics2D* p = GetWorld().FindService<Physics2D>()) p->Unregister(this);
}

}  // namespace engine
