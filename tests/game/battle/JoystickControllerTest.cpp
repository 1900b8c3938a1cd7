// The two sticks: press and release lists, the direction and look rotation read from the four
// axes, and the keys of the desktop standing in for a finger.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/input/Input.h"
#include "game/battle/JoystickController.h"
#include "support/Harness.h"

using namespace game;
using engine::Vec3;

namespace {

class Sticks : public ::testing::Test {
protected:
    vtest::TestWorld tw;
    JoystickController* sticks = nullptr;
    std::vector<std::string> calls;

    void SetUp() override { sticks = tw.Make("Joystick")->AddComponent<JoystickController>(); }
    engine::Input& In() { return tw->Service<engine::Input>(); }
    JoystickController::Action Note(std::string what) {
        return [this, what] { calls.push_back(what); };
    }
    static Vec3 Facing(const engine::Quat& q) { return q * Vec3(0, 0, 1); }
};

TEST_F(Sticks, PressAndReleaseRunTheirListsInOrderOncePerTransition) {
    sticks->AddAttackPointerDownEvent(Note("attack down 1"));
    sticks->AddAttackPointerDownEvent(Note("attack down 2"));
    sticks->AddAttackPointerDownEvent(Note("attack down 1"));  // twice registered, twice run
    sticks->AddAttackPointerUpEvent(Note("attack up"));
    sticks->AddMovementPointerDownEvent(Note("move down"));
    sticks->AddMovementPointerUpEvent(Note("move up"));

    sticks->AttackPointerDown();
    EXPECT_TRUE(JoystickController::S().isPressingAttack);
    tw.Step(90);  // held for three seconds
    sticks->AttackPointerUp();
    EXPECT_FALSE(JoystickController::S().isPressingAttack);
    sticks->MovementPointerDown();
    sticks->MovementPointerUp();
    EXPECT_EQ(calls, (std::vector<std::string>{"attack down 1", "attack down 2", "attack down 1", "attack up",
                                               "move down", "move up"}));
}

TEST_F(Sticks, ADirectionIsReadFromTheAxesAndOnlyANonZeroOneTurnsTheLook) {
    auto& s = JoystickController::S();
    In().SetAxis("Horizontal_Movement", 0);
    In().SetAxis("Vertical_Movement", 1);
    sticks->MovementPointerDown();
    EXPECT_EQ(s.joystickDirection_Movement, Vec3(0, 0, 1));
    EXPECT_NEAR(Facing(s.targetRotation_Movement).z, 1, 1e-6f);

    // Held at its centre: still held, direction zero, the look stays.
    In().SetAxis("Vertical_Movement", 0);
    tw.Step();
    EXPECT_TRUE(s.isPressingMovement);
    EXPECT_EQ(s.joystickDirection_Movement, Vec3(0, 0, 0));
    EXPECT_NEAR(Facing(s.targetRotation_Movement).z, 1, 1e-6f);

    // Read every frame while held; kept after the release.
    In().SetAxis("Horizontal_Movement", -1);
    tw.Step();
    EXPECT_EQ(s.joystickDirection_Movement, Vec3(-1, 0, 0));
    sticks->MovementPointerUp();
    In().SetAxis("Horizontal_Movement", 0);
    tw.Step();
    EXPECT_EQ(s.joystickDirection_Movement, Vec3(-1, 0, 0));
    EXPECT_NEAR(Facing(s.targetRotation_Movement).x, -1, 1e-6f);

    // The attack stick reads its own pair of axes.
    In().SetAxis("Horizontal_Shoot", 0.6f);
    In().SetAxis("Vertical_Shoot", -0.8f);
    sticks->AttackPointerDown();
    EXPECT_EQ(s.joystickDirection_Shoot, Vec3(0.6f, 0, -0.8f));
    EXPECT_NEAR(Facing(s.targetRotation_Shoot).z, -0.8f, 1e-6f);
}

TEST_F(Sticks, KeysPressAStickWhileTheyMoveItsAxesButNeverReleaseAFingersStick) {
    sticks->AddMovementPointerDownEvent(Note("move down"));
    sticks->AddMovementPointerUpEvent(Note("move up"));
    In().FeedAxis("Horizontal_Movement", 1);  // D held, as the window feeds it
    tw.Step(3);
    EXPECT_TRUE(JoystickController::S().isPressingMovement);
    In().FeedAxis("Horizontal_Movement", 0);
    tw.Step(2);
    EXPECT_FALSE(JoystickController::S().isPressingMovement);
    EXPECT_EQ(calls, (std::vector<std::string>{"move down", "move up"}));

    // A finger on the stick at its centre stays pressed with the keys at rest.
    calls.clear();
    sticks->MovementPointerDown();
    tw.Step(3);
    EXPECT_TRUE(JoystickController::S().isPressingMovement);
    EXPECT_EQ(calls, (std::vector<std::string>{"move down"}));
}

TEST_F(Sticks, ANewMatchScreenStartsWithBothSticksUpAndNoneIsMadeOnDemand) {
    sticks->AttackPointerDown();
    sticks->MovementPointerDown();
    tw->Destroy(&sticks->GetGameObject());
    tw.Step();
    EXPECT_FALSE(JoystickController::S().isPressingAttack) << "a stick held as its scene ended is up again";
    EXPECT_FALSE(JoystickController::S().isPressingMovement);
    EXPECT_EQ(JoystickController::Current(), nullptr);

    JoystickController::S().isPressingAttack = true;
    auto* next = tw.Make("Joystick2")->AddComponent<JoystickController>();
    EXPECT_FALSE(JoystickController::S().isPressingAttack);
    EXPECT_EQ(JoystickController::Current(), next);
    EXPECT_TRUE(next->onAttackPointerDownEvents.empty());
}

}  // namespace
