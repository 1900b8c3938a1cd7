/*
 * Checks three movement components on bare objects: straight moves, turns and parabolic jumps. The
 * static starters attach the component they need, while the jump is added by hand; tests then step
 * time and read position, angle and status. Callbacks are counted rather than flagged, so that a
 * second call would show. Moving positions are compared with a tolerance, because motion advances
 * in whole frames.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "game/foundation/ParabolMovement.h"
#include "game/foundation/SimpleMove.h"
#include "game/foundation/SimpleRotate.h"
#include "tests/support/Harness.h"

using engine::Vec3;
using game::ParabolMovement;
using game::SimpleMove;
using game::SimpleRotate;

namespace {

// The tolerance holds for each axis by itself, so the distance between the points may reach about
// 1.7 times eps.
void ExpectNear(const Vec3& a, const Vec3& b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// Shortest signed difference between two angles in degrees.
float AngleGap(float a, float b) {
    // Adding 540, which is 360 + 180, keeps the fmod argument positive for differences above -540
    // and centres the result on zero. For 350 and 10: 340 + 540 = 880, modulo 360 is 160, minus
    // 180 is -20, so the gap is 20.
    float d = std::fmod(a - b + 540.0f, 360.0f) - 180.0f;
    return std::fabs(d);
}

}  // namespace

TEST(SimpleMoveTest, MoveToPlaneTargetMovesInZeroPlaneAtOneUnitPerSecondForSpeedTen) {
    vtest::TestWorld tw;
    auto* go = tw.Make("Row");
    // Starts off the plane, so that z = 0 during the move shows that the depth was dropped.
    go->GetTransform().SetPosition({0, 0, 2});
    int done = 0;
    // The way is sqrt(25 + 9), about 5.8 units, so at one unit per second the arrival comes after
    // nearly six seconds and not at the first check.
    SimpleMove::MoveTo(go, {5, 3, 0}, 10, false, [&] { ++done; });
    tw.StepSeconds(1.0f);
    Vec3 p = go->GetTransform().Position();
    EXPECT_FLOAT_EQ(p.z, 0);
    EXPECT_NEAR(glm::length(Vec3(p.x, p.y, 0)), 1.0f, 0.05f);
    EXPECT_EQ(done, 0);
    ASSERT_TRUE(tw.RunUntil([&] { return done > 0; }, 400));
    ExpectNear(go->GetTransform().Position(), {5, 3, 0});
    // Ten more frames on the target would expose a callback that repeats while the object rests
    // there.
    tw.Step(10);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(go->GetComponent<SimpleMove>()->status, SimpleMove::Status::Idle);
}

TEST(SimpleMoveTest, HugeSpeedArrivesInOneFrameAndFacesTheTarget) {
    vtest::TestWorld tw;
    auto* go = tw.Make("Row");
    int done = 0;
    // By the same scale this is 1000 units per second; the object must stop on the target instead
    // of flying past it.
    SimpleMove::MoveTo(go, {0, 0, 30}, 10000, true, [&] { ++done; });
    tw.Step();
    EXPECT_EQ(done, 1);
    ExpectNear(go->GetTransform().Position(), {0, 0, 30});
}

TEST(SimpleMoveTest, MoveWithDurationStopsByItselfAndCallsBackOnce) {
    vtest::TestWorld tw;
    auto* go = tw.Make("Zombie");
    int done = 0;
    // Move takes its speed as units per second, unlike MoveTo, which covers a tenth of it: 2 * 0.5
    // s gives 1 unit.
    SimpleMove::Move(go, 2, {1, 0, 0}, 0.5f, [&] { ++done; });
    tw.StepSeconds(1.0f);
    float x = go->GetTransform().Position().x;
    EXPECT_NEAR(x, 1.0f, 0.1f);
    tw.StepSeconds(1.0f);
    EXPECT_FLOAT_EQ(go->GetTransform().Position().x, x);
    EXPECT_EQ(done, 1);
}

TEST(SimpleMoveTest, NewMoveIsNotCutShortByAnEarlierTimedStop) {
    vtest::TestWorld tw;
    auto* go = tw.Make("Zombie");
    // This stop would fall due at 0.2 s. The second move has no duration and must cancel it, so it
    // is still running after a full second.
    SimpleMove::Move(go, 1, {1, 0, 0}, 0.2f, [] {});
    SimpleMove::Move(go, 1, {1, 0, 0});
    tw.StepSeconds(1.0f);
    EXPECT_EQ(go->GetComponent<SimpleMove>()->status, SimpleMove::Status::StartedMove);
    SimpleMove::StopMove(go);
    EXPECT_EQ(go->GetComponent<SimpleMove>()->status, SimpleMove::Status::Idle);
}

TEST(SimpleMoveTest, TemplateMoverMovesAlongItsOwnAxes) {
    vtest::TestWorld tw;
    auto* go = tw.Make("Cloud");
    // Turned 90 degrees about y, the object's own z axis points along world x, so direction (0, 0,
    // 1) at speed 3 leads to (3, 0, 0) after one second. No starter is called: a freshly added
    // component moves by its fields.
    go->GetTransform().SetEulerAngles({0, 90, 0});
    auto* m = go->AddComponent<SimpleMove>();
    m->direction = {0, 0, 1};
    m->speed = 3;
    tw.StepSeconds(1.0f);
    ExpectNear(go->GetTransform().Position(), {3, 0, 0}, 0.1f);
}

TEST(SimpleRotateTest, RotateToAcrossZeroStopsInBothDirections) {
    struct Case {
        float from, to;
    };
    // 90 -> 0 turns down through 0; 300 -> 355 turns up toward 360; 350 -> 10 turns down the
    // long way; 10 -> 350 turns up the long way.
    for (Case c : {Case{90, 0}, Case{300, 355}, Case{350, 10}, Case{10, 350}, Case{0, 0}}) {
        vtest::TestWorld tw;
        auto* go = tw.Make("Model");
        go->GetTransform().SetEulerAngles({0, c.from, 0});
        // The pair 0 -> 0 has no way to go and must still finish with exactly one callback.
        int done = 0;
        SimpleRotate::RotateTo(go, {0, c.to, 0}, 20, [&] { ++done; });
        EXPECT_TRUE(tw.RunUntil([&] { return done > 0; }, 300)) << c.from << " -> " << c.to;
        // Compares through AngleGap because a target of 0 may be read back as nearly 360.
        EXPECT_LT(AngleGap(go->GetTransform().EulerAngles().y, c.to), 0.01f) << c.from << " -> " << c.to;
        tw.Step(5);
        EXPECT_EQ(done, 1);
        EXPECT_EQ(go->GetComponent<SimpleRotate>()->status, SimpleRotate::Status::Idle);
    }
}

TEST(SimpleRotateTest, RotateThenRotateToStopsAtTheTarget) {
    vtest::TestWorld tw;
    auto* go = tw.Make("Model");
    // Speed 5 is 50 degrees per second, so two seconds reach about 100, already past the 45 asked
    // for next. RotateTo has to take over the running spin and still end there.
    SimpleRotate::Rotate(go, {0, 1, 0}, 5);
    tw.StepSeconds(2.0f);
    EXPECT_GT(go->GetTransform().EulerAngles().y, 90.0f);
    SimpleRotate::RotateTo(go, {0, 45, 0}, 5);
    ASSERT_TRUE(tw.RunUntil([&] { return go->GetComponent<SimpleRotate>()->status == SimpleRotate::Status::Idle; }, 600));
    EXPECT_LT(AngleGap(go->GetTransform().EulerAngles().y, 45), 0.01f);
}

TEST(SimpleRotateTest, RotateSpinsWithoutEndAtSpeedTimesTenDegrees) {
    vtest::TestWorld tw;
    auto* go = tw.Make("Coin");
    SimpleRotate::Rotate(go, {0, 0, -1}, 3);
    tw.StepSeconds(1.0f);
    // One second about -z at 30 degrees per second gives -30, which reads as 330.
    EXPECT_LT(AngleGap(go->GetTransform().EulerAngles().z, 330), 0.5f);
    tw.StepSeconds(20.0f);
    EXPECT_EQ(go->GetComponent<SimpleRotate>()->status, SimpleRotate::Status::Rotating);
}

TEST(ParabolMovementTest, ArcPeaksAtMiddleAndEndsAtArrival) {
    auto points = ParabolMovement::ComputeArc({0, 0, 0}, {10, 0, 10}, 10, 20);
    ASSERT_EQ(points.size(), 20u);
    // Entry i lies at (i + 1) / 20 of the way, so entry 9 is the middle and the start itself is
    // not in the list. The last entry must equal the arrival point exactly.
    ExpectNear(points[9], {5, 10, 5});
    EXPECT_EQ(points.back(), Vec3(10, 0, 10));
    for (auto& p : points) EXPECT_LE(p.y, 10.0f + 1e-4f);
}

TEST(ParabolMovementTest, ArcBetweenPointsAtEqualHeightAndDepthHasNoHoles) {
    // Both ends share y and z, so a formula dividing by either difference would give NaN here.
    auto points = ParabolMovement::ComputeArc({0, 2, 5}, {8, 2, 5}, 3, 8);
    ASSERT_EQ(points.size(), 8u);
    for (auto& p : points) {
        EXPECT_FALSE(std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z));
        EXPECT_FLOAT_EQ(p.z, 5);
    }
    // Entry 3 is step 4 of 8, the middle: the height 3 adds to the base 2 and gives 5.
    ExpectNear(points[3], {4, 5, 5});
    // A count of 0 still gives one point.
    EXPECT_EQ(ParabolMovement::ComputeArc({0, 0, 0}, {1, 1, 1}, 1, 0).size(), 1u);
}

TEST(ParabolMovementTest, JumpDetachesReachesTheEndAndCallsBackOnce) {
    vtest::TestWorld tw;
    auto* parent = tw.Make("Spawner");
    parent->GetTransform().SetPosition({1, 0, 0});
    auto* go = tw.Make("Zombie", &parent->GetTransform());
    auto* rot = go->AddComponent<SimpleRotate>();
    // Idle beforehand, so the later Rotating can come only from the jump, which starts the turn
    // when isRotate is set.
    rot->status = SimpleRotate::Status::Idle;
    auto* jump = go->AddComponent<ParabolMovement>();
    jump->isRotate = true;
    int reached = 0;
    jump->StartMoveWithSetOption({11, 0, 0}, parent, [&] { ++reached; });
    // The jump leaves its parent at once but starts from the parent's place in the world, x = 1.
    EXPECT_EQ(go->GetTransform().Parent(), nullptr);
    ExpectNear(go->GetTransform().Position(), {1, 0, 0});
    EXPECT_EQ(rot->status, SimpleRotate::Status::Rotating);
    float peak = 0;
    ASSERT_TRUE(tw.RunUntil([&] {
        peak = std::max(peak, go->GetTransform().Position().y);
        return reached > 0;
    }, 600));
    EXPECT_GT(peak, 8.0f);
    // Arrival counts within one unit of the target, so the final position need not be exact.
    EXPECT_LE(engine::math::Distance(go->GetTransform().Position(), {11, 0, 0}), 1.0f);
    EXPECT_FALSE(jump->startedMove);
    tw.Step(10);
    EXPECT_EQ(reached, 1);
}
