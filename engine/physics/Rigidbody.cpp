/*
 * Stores move requests behind flags that `Physics`, a friend, can read, while SetRotation writes
 * straight to the transform; the body is registered while enabled.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/World.h"
#include "engine/physics/Physics.h"
#include "engine/GameObject.h"

namespace engine {

Vec3 Rigidbody::Position() const { return GetTransform().Position(); }
Quat Rigidbody::Rotation() const { return GetTransform().Rotation(); }

void Rigidbody::SetRotation(const Quat& q) {
    // A turn still pending would otherwise replace this rotation at the next step.
    hasTurn = false;
    GetTransform().SetRotation(q);
}

void Rigidbody::MovePosition(const Vec3& p) {
    movePosition = p;
    hasMove = true;
}

void Rigidbody::MoveRotation(const Quat& q) {
    moveRotation = q;
    hasTurn = true;
}

void Rigidbody::OnEnable() { GetWorld().Service<Physics>().Register(this); }

void Rigidbody::OnDisable() {
    if (Physics* p = GetWorld().FindService<Physics>()) p->Unregister(this);
}

}  // namespace engine
