/*
 * Checks timed scale, alpha and rotation animations, and a camera rig that follows a character, by
 * stepping a test world and reading back transforms and colours. The scale and alpha cases are
 * configured while inactive, then activated and stepped past their end.
 */
#include <gtest/gtest.h>

#include "engine/ui/Graphic.h"
#include "game/foundation/CameraPlayerController.h"
#include "game/foundation/SimpleAnimation.h"
#include "tests/support/Harness.h"

using game::SimpleAnimation;

TEST(SimpleAnimationTest, ScalePulseStopsOnTargetAndFinishesOnce) {
    vtest::TestWorld tw;
    auto* go = tw.Make("Badge");
    // Stays inactive until the fields are set, because activation applies the start scale: 0.8 is
    // read before a single step.
    go->SetActive(false);
    auto* a = go->AddComponent<SimpleAnimation>();
    a->animationType = SimpleAnimation::AnimationType::Scale;
    a->firstScale = 0.8f;
    a->toScale = 1.2f;
    a->scaleSpeed = 1;
    int finished = 0;
    a->scaleFinish.AddListener([&] { ++finished; });
    go->SetActive(true);
    EXPECT_FLOAT_EQ(go->GetTransform().LocalScale().x, 0.8f);
    // Going from 0.8 to 1.2 at 1 per second takes 0.4 s: 0.3 s falls short, the next 0.2 s pass
    // it.
    tw.StepSeconds(0.3f);
    EXPECT_EQ(finished, 0);
    tw.StepSeconds(0.2f);
    EXPECT_EQ(finished, 1);
    tw.StepSeconds(1.0f);
    EXPECT_EQ(finished, 1);
    EXPECT_FLOAT_EQ(go->GetTransform().LocalScale().x, 1.2f);
    EXPECT_FLOAT_EQ(go->GetTransform().LocalScale().z, 1.0f);
}

TEST(SimpleAnimationTest, AlphaFadeClampsAtTargetAndRotationTurnsByDirection) {
    vtest::TestWorld tw;
    auto* texture = tw.Make("Glow");
    auto* image = texture->AddComponent<engine::Image>();
    auto* go = tw.Make("Anim");
    go->SetActive(false);
    auto* a = go->AddComponent<SimpleAnimation>();
    a->animationType = SimpleAnimation::AnimationType::Alpha;
    a->textureObject = texture;
    a->fromAlpha = 1;
    a->toAlpha = 0.2f;
    a->alphaSpeed = 2;
    int finished = 0;
    a->alphaFinish.AddListener([&] { ++finished; });
    go->SetActive(true);
    // The fade covers 0.8 at 2 per second and ends after 0.4 s; without the clamp, the rest would
    // overshoot.
    tw.StepSeconds(1.0f);
    EXPECT_FLOAT_EQ(image->GetColor().a, 0.2f);
    EXPECT_EQ(finished, 1);

    auto* spin = tw.Make("Spin")->AddComponent<SimpleAnimation>();
    spin->rotateDirection = SimpleAnimation::RotateDirection::Left;
    spin->rotateSpeed = 9;
    tw.StepSeconds(1.0f);
    EXPECT_NEAR(spin->GetTransform().EulerAngles().z, 90.0f, 1.0f);
}

TEST(CameraPlayerControllerTest, RigFollowsTheCharacterAfterItMoves) {
    vtest::TestWorld tw;
    auto* rig = game::CameraPlayerController::Instance();
    auto* fighter = tw.Make("Fighter");
    rig->GetTransform().SetEulerAngles({30, 0, 0});
    rig->character = fighter;
    fighter->GetTransform().SetPosition({3, 0, 4});
    // One step moves the rig, and its own pitch of 30 degrees must survive.
    tw.Step();
    EXPECT_EQ(rig->GetTransform().Position(), engine::Vec3(3, 0, 4));
    EXPECT_NEAR(rig->GetTransform().EulerAngles().x, 30.0f, 0.01f);
}
