/*
 * Moves 2D rigid bodies with Box2D and keeps each one in step with its object's transform. A step
 * sends changed settings to Box2D, takes in outside transform writes, advances the simulation and
 * writes the moved poses back. The pose read after the last write stays on the component, so a
 * later difference shows that someone else moved the object.
 */
#include "engine/physics/Physics2D.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/GameObject.h"
#include "engine/World.h"
#include "engine/physics/Rigidbody2D.h"

namespace engine {

namespace {

constexpr float kDegreesPerRadian = 57.29577951308232f;

// The transform's pose in the plane: world x, y and the turn about z in degrees (-180..180].
void ReadPose(const Transform& t, Vec2& position, float& degrees) {
    const Vec3 p = t.Position();
    const Quat q = t.Rotation();
    position = {p.x, p.y};
    // A turn about z has z = sin(half) and w = cos(half). The doubled result can leave the range:
    // 90 degrees stored as z = w = -0.707 gives -270, and adding 360 restores 90.
    degrees = 2.0f * std::atan2(q.z, q.w) * kDegreesPerRadian;
    if (degrees > 180) degrees -= 360;
    if (degrees <= -180) degrees += 360;
}

b2BodyType TypeOf(RigidbodyType2D t) {
    switch (t) {
        case RigidbodyType2D::Kinematic: return b2_kinematicBody;
        case RigidbodyType2D::Static: return b2_staticBody;
        case RigidbodyType2D::Dynamic: break;
    }
    return b2_dynamicBody;
}

}  // namespace

struct Physics2D::Impl {
    // This gravity is only a start value; Step overwrites it before simulating.
    b2World b2{b2Vec2(0, -9.81f)};
    std::vector<Rigidbody2D*> bodies;  // in the order they were enabled

    // Hands changed settings to Box2D.
    static void Apply(Rigidbody2D& rb) {
        auto& a = rb.applied;
        b2Body* body = rb.body;
        const bool pinned = rb.freezePosition;
        if (!a.set || a.bodyType != rb.bodyType) body->SetType(TypeOf(rb.bodyType));
        if (!a.set || a.drag != rb.drag) body->SetLinearDamping(std::max(0.0f, rb.drag));
        if (!a.set || a.angularDrag != rb.angularDrag) body->SetAngularDamping(std::max(0.0f, rb.angularDrag));
        // A pinned body gets no gravity; unpinning counts as a change too, which restores its own
        // scale.
        if (!a.set || a.gravityScale != rb.gravityScale || a.freezePosition != pinned)
            body->SetGravityScale(pinned ? 0.0f : rb.gravityScale);
        const bool noTurn = rb.freezeRotation || rb.inertia <= 0;
        // A type change is included because SetType makes Box2D recompute the mass data,
        // discarding the values set here.
        if (!a.set || a.bodyType != rb.bodyType || a.mass != rb.mass || a.inertia != rb.inertia ||
            a.freezeRotation != rb.freezeRotation) {
            // Fixing the rotation resets the mass data, so it goes first.
            body->SetFixedRotation(noTurn);
            if (rb.bodyType == RigidbodyType2D::Dynamic) {
                b2MassData m;
                m.mass = rb.mass > 0 ? rb.mass : 1.0f;
                // The centre of mass sits at the body's origin, so it turns about the transform's
                // position.
                m.center.SetZero();
                m.I = noTurn ? 0.0f : rb.inertia;
                body->SetMassData(&m);
            }
        }
        a.bodyType = rb.bodyType;
        a.mass = rb.mass;
        a.inertia = rb.inertia;
        a.drag = rb.drag;
        a.angularDrag = rb.angularDrag;
        a.gravityScale = rb.gravityScale;
        a.freezePosition = pinned;
        a.freezeRotation = rb.freezeRotation;
        a.set = true;
    }

    // Takes over what someone else wrote to the transform since our last write.
    static void PoseIn(Rigidbody2D& rb) {
        Vec2 p;
        float deg = 0;
        ReadPose(rb.GetTransform(), p, deg);
        // Exact comparison works because the stored values came from the same ReadPose
        // calculation; an untouched transform yields identical floats.
        const bool moved = p != rb.writtenPosition;
        const bool turned = deg != rb.writtenAngle;
        if (!moved && !turned) return;
        b2Body* body = rb.body;
        // A moved transform keeps the body's own (unwrapped) angle unless it was turned too.
        const float angle = turned ? deg / kDegreesPerRadian : body->GetAngle();
        body->SetTransform(b2Vec2(p.x, p.y), angle);
        rb.writtenPosition = p;
        rb.writtenAngle = deg;
    }

    static void PoseOut(Rigidbody2D& rb, b2Vec2 before, float angleBefore) {
        b2Body* body = rb.body;
        Transform& t = rb.GetTransform();
        if (rb.freezePosition) {
            // Undoes the step's movement but keeps its turn, so a pinned body can still rotate.
            body->SetTransform(before, body->GetAngle());
            body->SetLinearVelocity(b2Vec2(0, 0));
        } else if (body->GetPosition() != before) {
            const Vec3 old = t.Position();
            t.SetPosition({body->GetPosition().x, body->GetPosition().y, old.z});
        }
        // This replaces the whole rotation with a turn about z, so it is written only when the
        // step changed the angle.
        if (body->GetAngle() != angleBefore)
            t.SetRotation(math::AngleAxis(body->GetAngle() * kDegreesPerRadian, Vec3(0, 0, 1)));
        // Reads back instead of storing the body's angle: a body at 370 degrees is remembered as
        // 10, so the next PoseIn sees no turn and the body keeps 370.
        ReadPose(t, rb.writtenPosition, rb.writtenAngle);
    }
};

Physics2D::Physics2D(World& w) : world(w), impl(std::make_unique<Impl>()) {
    hookToken = world.AddPhaseHook(FramePhase::Physics, [this](World& wd) { Step(wd.GetTime().fixedDeltaTime); });
}

Physics2D::~Physics2D() {
    world.RemovePhaseHook(hookToken);
    // The Box2D world frees its bodies when destroyed, so registered components, which must still
    // be alive here, drop their pointers first.
    for (Rigidbody2D* rb : impl->bodies) rb->body = nullptr;
}

int Physics2D::BodyCount() const { return int(impl->bodies.size()); }

void Physics2D::Register(Rigidbody2D* rb) {
    // A non-null body marks a component as registered, so repeated calls do nothing.
    if (!rb || rb->body) return;
    b2BodyDef def;
    Vec2 p;
    float deg = 0;
    ReadPose(rb->GetTransform(), p, deg);
    def.type = TypeOf(rb->bodyType);
    def.position.Set(p.x, p.y);
    def.angle = deg / kDegreesPerRadian;
    rb->body = impl->b2.CreateBody(&def);
    rb->writtenPosition = p;
    rb->writtenAngle = deg;
    // A new body has Box2D's defaults; clearing the record makes Apply send every setting.
    rb->applied = {};
    Impl::Apply(*rb);
    impl->bodies.push_back(rb);
}

void Physics2D::Unregister(Rigidbody2D* rb) {
    if (!rb || !rb->body) return;
    impl->b2.DestroyBody(rb->body);
    rb->body = nullptr;
    impl->bodies.erase(std::remove(impl->bodies.begin(), impl->bodies.end(), rb), impl->bodies.end());
}

void Physics2D::Step(float dt) {
    // Written this way, the test also rejects a NaN time step.
    if (impl->bodies.empty() || !(dt > 0)) return;
    impl->b2.SetGravity(b2Vec2(gravity.x, gravity.y));
    struct Before {
        b2Vec2 position;
        float angle;
    };
    std::vector<Before> before;
    before.reserve(impl->bodies.size());
    for (Rigidbody2D* rb : impl->bodies) {
        Impl::Apply(*rb);
        Impl::PoseIn(*rb);
        if (rb->freezePosition) rb->body->SetLinearVelocity(b2Vec2(0, 0));
        // Recorded after PoseIn, so outside moves don't count as the step's; entry i belongs to
        // bodies[i].
        before.push_back({rb->body->GetPosition(), rb->body->GetAngle()});
    }
    impl->b2.Step(dt, std::max(1, velocityIterations), std::max(1, positionIterations));
    // Components enabled or disabled meanwhile cannot happen: Box2D calls nothing of ours.
    for (size_t i = 0; i < impl->bodies.size(); ++i) Impl::PoseOut(*impl->bodies[i], before[i].position, before[i].angle);
}

}  // namespace engine
