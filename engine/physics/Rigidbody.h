#pragma once
// Rigid body stand-in: kinematic bodies go where MovePosition / MoveRotation say in the next
// physics step; non-kinematic ones also fall under gravity and stop on solid colliders.
// Colliders on its object and below it move with it and report their contacts to it as well.
#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class Rigidbody : public Component {
    VEX_COMPONENT(Rigidbody, Component)
public:
    bool isKinematic = false;
    bool useGravity = true;
    float mass = 1;
    Vec3 velocity{0, 0, 0};

    Vec3 Position() const;
    Quat Rotation() const;
    // Sets the rotation at once (and drops a pending MoveRotation).
    void SetRotation(const Quat& q);
    // Applied in the next physics step.
    void MovePosition(const Vec3& p);
    void MoveRotation(const Quat& q);
    bool HasPendingMove() const { return hasMove || hasTurn; }

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class Physics;
    Vec3 movePosition{0, 0, 0};
    Quat moveRotation{1, 0, 0, 0};
    bool hasMove = false;
    bool hasTurn = false;
};

}  // namespace engine
