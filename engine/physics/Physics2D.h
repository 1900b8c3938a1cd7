#pragma once
// The world's 2D dynamics on Box2D: the bodies of the enabled `Rigidbody2D` components, stepped
// by the world's physics phase at the fixed step (`Time.fixedDeltaTime`). Collisions of 2D
// colliders stay with `Physics` (queries and contact events); these bodies carry no shapes.
//
//   auto& physics2D = world.Service<engine::Physics2D>();
//   physics2D.gravity = {0, 0};
#include <memory>

#include "engine/Math.h"

namespace engine {

class Rigidbody2D;
class World;

class Physics2D {
public:
    explicit Physics2D(World& w);
    ~Physics2D();
    Physics2D(const Physics2D&) = delete;
    Physics2D& operator=(const Physics2D&) = delete;

    Vec2 gravity{0, -9.81f};
    int velocityIterations = 8;
    int positionIterations = 3;

    // One step of `dt` seconds: poses written to the transforms are taken over, the bodies move,
    // and their new poses are written back. The physics phase calls it.
    void Step(float dt);
    int BodyCount() const;

    // Called by the components themselves.
    void Register(Rigidbody2D* body);
    void Unregister(Rigidbody2D* body);

    struct Impl;

private:
    World& world;
    std::unique_ptr<Impl> impl;
    int hookToken = 0;
};

}  // namespace engine
