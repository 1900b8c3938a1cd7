#pragma once
// A 2D rigid body on Box2D, in the x-y plane: mass, rotational inertia about its centre, linear
// and angular drag, forces and torques. Its body lives in the world's `Physics2D` while the
// component is enabled; each physics step takes over a pose someone wrote to the transform, steps,
// and writes the body's new pose back (position x, y and the rotation about z).
//
//   auto* rb = wheel->AddComponent<engine::Rigidbody2D>();
//   rb->freezePosition = true;        // turns about its centre
//   rb->inertia = 2; rb->angularDrag = 0.8f;
//   rb->AddTorque(600);               // over the next physics step
#include "engine/Component.h"
#include "engine/Math.h"

class b2Body;

namespace engine {

enum class RigidbodyType2D { Dynamic, Kinematic, Static };
// Force: applied over the next physics step (a change of speed of force x step / mass);
// Impulse: the change of speed at once (impulse / mass).
enum class ForceMode2D { Force, Impulse };

class Rigidbody2D : public Component {
    VEX_COMPONENT(Rigidbody2D, Component)
public:
    RigidbodyType2D bodyType = RigidbodyType2D::Dynamic;
    float mass = 1;
    // About the body's centre; 0 or less: the body does not turn.
    float inertia = 1;
    float drag = 0;
    float angularDrag = 0.05f;
    float gravityScale = 1;
    // Held at its place by a pin at its centre: it only turns.
    bool freezePosition = false;
    bool freezeRotation = false;

    // Added up until the next step (Force) or applied at once (Impulse); they wake the body.
    void AddForce(Vec2 force, ForceMode2D mode = ForceMode2D::Force);
    void AddTorque(float torque, ForceMode2D mode = ForceMode2D::Force);

    Vec2 Position() const;
    // Degrees about z, counter-clockwise, not wrapped: a body two turns on reads 720.
    float Rotation() const;
    // Teleports the body (and its transform) to the angle; its speed is kept.
    void SetRotation(float degrees);
    Vec2 Velocity() const;
    void SetVelocity(Vec2 v);
    // Degrees per second, counter-clockwise.
    float AngularVelocity() const;
    void SetAngularVelocity(float degreesPerSecond);
    // Box2D puts a body that has turned and moved almost nothing for half a second to sleep;
    // a sleeping body has no speed at all.
    bool IsSleeping() const;
    void WakeUp();
    // Whether the body is in the physics world now (the component enabled and active).
    bool IsSimulated() const { return body != nullptr; }

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class Physics2D;
    b2Body* body = nullptr;
    // The pose last written to the transform (as the transform reads it back), to tell a move
    // someone else made from our own.
    Vec2 writtenPosition{0, 0};
    float writtenAngle = 0;
    // Settings last handed to Box2D.
    struct Applied {
        RigidbodyType2D bodyType = RigidbodyType2D::Dynamic;
        float mass = -1, inertia = -1, drag = -1, angularDrag = -1, gravityScale = -1;
        bool freezePosition = false, freezeRotation = false;
        bool set = false;
    } applied;
};

}  // namespace engine
