// 2D rigid bodies on Box2D: what mass, inertia, forces, torques and drag do over the world's
// fixed steps, and how the body and its transform follow each other.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/GameObject.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "support/Harness.h"

using namespace engine;

namespace {

constexpr float kStep = 0.02f;  // the world's fixed step
constexpr float kDeg = 57.29577951308232f;

// A wheel: pinned at its centre, turning only.
Rigidbody2D* MakeWheel(vtest::TestWorld& tw, float inertia, float angularDrag, const std::string& name = "Wheel") {
    GameObject* go = tw.Make(name);
    go->GetTransform().SetPosition({3, 4, 0});
    auto* rb = go->AddComponent<Rigidbody2D>();
    rb->freezePosition = true;
    rb->inertia = inertia;
    rb->angularDrag = angularDrag;
    return rb;
}

float TransformDegrees(const Rigidbody2D& rb) {
    Quat q = rb.GetTransform().Rotation();
    return 2.0f * std::atan2(q.z, q.w) * kDeg;
}

// Steps until the body sleeps; the number of fixed steps it took, or -1.
int StepsToRest(vtest::TestWorld& tw, Rigidbody2D& rb, int maxFrames = 3000) {
    for (int f = 0; f < maxFrames; ++f) {
        if (rb.IsSleeping()) return f;
        tw.Step(1, kStep);
    }
    return -1;
}

float WrapDegrees(float d) {
    d = std::fmod(d, 360.0f);
    if (d > 180) d -= 360;
    if (d <= -180) d += 360;
    return d;
}

}  // namespace

TEST(Rigidbody2D, TorqueAndImpulseTurnTheBodyByItsInertia) {
    vtest::TestWorld tw;
    struct Case {
        float inertia;
        float torque;
        ForceMode2D mode;
        float expectedDegreesPerSecond;
    };
    // Force: torque x step / inertia over the one step; impulse: impulse / inertia at once.
    const Case cases[] = {
        {1, 100, ForceMode2D::Force, 100 * kStep * kDeg},
        {4, 100, ForceMode2D::Force, 100 * kStep / 4 * kDeg},
        {2, 3, ForceMode2D::Impulse, 1.5f * kDeg},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "inertia " << c.inertia << " torque " << c.torque);
        Rigidbody2D* rb = MakeWheel(tw, c.inertia, 0);
        tw.Step(1, kStep);
        rb->AddTorque(c.torque, c.mode);
        tw.Step(1, kStep);
        EXPECT_NEAR(rb->AngularVelocity(), c.expectedDegreesPerSecond, 1e-3f * c.expectedDegreesPerSecond);
        // The torque was spent in its step: the speed stays without drag.
        const float speed = rb->AngularVelocity();
        tw.Step(5, kStep);
        EXPECT_FLOAT_EQ(rb->AngularVelocity(), speed);
        // The transform shows the body's rotation; the pinned centre has not moved.
        EXPECT_NEAR(WrapDegrees(rb->Rotation()), TransformDegrees(*rb), 1e-3f);
        EXPECT_GT(rb->Rotation(), 0.0f);
        EXPECT_EQ(rb->GetTransform().Position(), Vec3(3, 4, 0));
        rb->GetGameObject().SetActive(false);
    }
}

TEST(Rigidbody2D, AngularDragBringsASpunWheelToRestWhereItStays) {
    vtest::TestWorld tw;
    float restAngle[2] = {0, 0};
    int restSteps[2] = {0, 0};
    const float drags[2] = {0.5f, 2.0f};
    for (int k = 0; k < 2; ++k) {
        Rigidbody2D* rb = MakeWheel(tw, 2, drags[k], "Wheel" + std::to_string(k));
        tw.Step(1, kStep);
        rb->AddTorque(650);
        restSteps[k] = StepsToRest(tw, *rb);
        ASSERT_GT(restSteps[k], 0) << "the wheel with drag " << drags[k] << " comes to rest";
        EXPECT_EQ(rb->AngularVelocity(), 0.0f);
        restAngle[k] = rb->Rotation();
        // At rest the transform no longer changes, not even in its last bit.
        const Quat before = rb->GetTransform().LocalRotation();
        tw.Step(30, kStep);
        EXPECT_EQ(rb->GetTransform().LocalRotation(), before);
        rb->GetGameObject().SetActive(false);
    }
    // More drag: it turns less far and stops sooner.
    EXPECT_GT(restAngle[0], restAngle[1]);
    EXPECT_GT(restSteps[0], restSteps[1]);
    // The same spin again ends at the same angle to the bit.
    Rigidbody2D* again = MakeWheel(tw, 2, drags[0], "Again");
    tw.Step(1, kStep);
    again->AddTorque(650);
    ASSERT_GT(StepsToRest(tw, *again), 0);
    EXPECT_EQ(again->Rotation(), restAngle[0]);
}

TEST(Rigidbody2D, MassGravityAndThePinDecideHowABodyMoves) {
    vtest::TestWorld tw;
    auto& physics = tw->Service<Physics2D>();
    GameObject* freeGo = tw.Make("Falling");
    auto* falling = freeGo->AddComponent<Rigidbody2D>();
    GameObject* heavyGo = tw.Make("Pushed");
    auto* pushed = heavyGo->AddComponent<Rigidbody2D>();
    pushed->mass = 4;
    pushed->gravityScale = 0;
    Rigidbody2D* pinned = MakeWheel(tw, 1, 0);
    EXPECT_EQ(physics.BodyCount(), 3);

    tw.Step(1, kStep);
    pushed->AddForce({8, 0});
    pinned->AddForce({100, 100});
    tw.Step(10, kStep);
    // Gravity pulls the free body down; the force on the heavy one gave force x step / mass.
    EXPECT_LT(freeGo->GetTransform().Position().y, -0.01f);
    EXPECT_NEAR(falling->Velocity().y, -9.81f * kStep * 11, 0.05f);
    EXPECT_NEAR(pushed->Velocity().x, 8 * kStep / 4, 1e-4f);
    EXPECT_GT(heavyGo->GetTransform().Position().x, 0.0f);
    EXPECT_EQ(heavyGo->GetTransform().Position().y, 0.0f);
    // The pinned body neither falls nor yields to a push.
    EXPECT_EQ(pinned->GetTransform().Position(), Vec3(3, 4, 0));
    EXPECT_EQ(pinned->Velocity(), Vec2(0, 0));
}

TEST(Rigidbody2D, TheBodyTakesOverATransformSomeoneTurnedAndKeepsItsSpeed) {
    vtest::TestWorld tw;
    Rigidbody2D* rb = MakeWheel(tw, 1, 0);
    tw.Step(1, kStep);
    rb->AddTorque(50, ForceMode2D::Impulse);
    tw.Step(3, kStep);
    const float speed = rb->AngularVelocity();
    // Put back to zero from outside, as a screen resets its wheel.
    rb->GetTransform().SetLocalRotation(Quat(1, 0, 0, 0));
    tw.Step(1, kStep);
    EXPECT_NEAR(rb->Rotation(), speed * kStep, 1e-3f);
    EXPECT_FLOAT_EQ(rb->AngularVelocity(), speed);
    // SetRotation does the same at once.
    rb->SetRotation(90);
    EXPECT_FLOAT_EQ(rb->Rotation(), 90);
    EXPECT_NEAR(TransformDegrees(*rb), 90, 1e-3f);
}

TEST(Rigidbody2D, OnlyEnabledBodiesOfTheSteppingWorldMove) {
    vtest::TestWorld a("a");
    vtest::TestWorld b("b");
    Rigidbody2D* wheelA;
    Rigidbody2D* wheelB;
    {
        auto use = a.Use();
        wheelA = MakeWheel(a, 1, 0);
    }
    {
        auto use = b.Use();
        wheelB = MakeWheel(b, 1, 0);
    }
    EXPECT_EQ(a->Service<Physics2D>().BodyCount(), 1);
    wheelA->AddTorque(10, ForceMode2D::Impulse);
    wheelB->AddTorque(10, ForceMode2D::Impulse);
    {
        auto use = a.Use();
        a.Step(5, kStep);
    }
    EXPECT_GT(wheelA->Rotation(), 0.0f);
    EXPECT_EQ(wheelB->Rotation(), 0.0f) << "world b has not stepped";

    // A disabled body leaves the world and ignores pushes; time scale 0 runs no step.
    {
        auto use = a.Use();
        wheelA->SetEnabled(false);
        EXPECT_FALSE(wheelA->IsSimulated());
        EXPECT_EQ(a->Service<Physics2D>().BodyCount(), 0);
        wheelA->AddTorque(10, ForceMode2D::Impulse);
        wheelA->SetEnabled(true);
        const Quat q = wheelA->GetTransform().LocalRotation();
        a.Step(5, kStep);
        EXPECT_EQ(wheelA->GetTransform().LocalRotation(), q);
        wheelA->AddTorque(10, ForceMode2D::Impulse);
        a->GetTime().timeScale = 0;
        a.Step(5, kStep);
        EXPECT_EQ(wheelA->GetTransform().LocalRotation(), q);
    }
}
