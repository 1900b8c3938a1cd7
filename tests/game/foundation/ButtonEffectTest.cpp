/*
 * Checks when a ButtonEffect fires its animator trigger and which log lines its on/off switch
 * writes. The fixture builds a button in a TestWorld, the tests let simulated time run, and the
 * outcome is read back from two records: the AnimationRecorder for the trigger times and the
 * world's log for the switch's lines. Both records accumulate, so a test that builds several
 * buttons has to clear them between rounds.
 */
#include "game/foundation/ButtonEffect.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/Engine.h"
#include "engine/anim/Animator.h"
#include "support/Harness.h"

namespace {

using game::ButtonEffect;

struct ButtonEffectScene : ::testing::Test {
    vtest::TestWorld tw;

    // A button built as a template is: the effect sees its animator and startEnable on waking.
    ButtonEffect* Make(bool startEnable) {
        // The effect reads its setup as it wakes, so the controller and startEnable must both be
        // in place before the batch ends.
        tw->BeginBatch();
        engine::GameObject* go = tw.Make("GiftButton");
        auto controller = std::make_shared<engine::AnimatorController>();
        controller->AddLayer("Base").AddState("Idle");
        controller->AddParameter("Effect", engine::AnimatorParameterType::Trigger);
        go->AddComponent<engine::Animator>()->SetController(controller);
        auto* e = go->AddComponent<ButtonEffect>();
        e->startEnable = startEnable;
        tw->EndBatch();
        return e;
    }
    // Seconds since `start` at which the effect fired.
    std::vector<float> Fired(int startFrame) {
        // Frames are turned into seconds by kFrame, so the times hold only while the world is
        // stepped at that length.
        std::vector<float> at;
        for (const auto& r : tw->Service<engine::AnimationRecorder>().Records())
            if (r.kind == "SetTrigger" && r.name == "Effect") at.push_back(float(r.frame - startFrame) * vtest::kFrame);
        return at;
    }
    std::vector<std::string> Lines() {
        std::vector<std::string> out;
        for (const auto& l : tw->GetLog().Lines())
            if (l.text.rfind("EnableDisableEffect", 0) == 0) out.push_back(l.text);
        return out;
    }
};

TEST_F(ButtonEffectScene, StartsAfterARandomDelayAndRepeatsEveryThreeSeconds) {
    for (uint32_t seed : {1u, 2u, 3u, 4u}) {
        tw->GetRandom().Seed(seed);
        tw->GetLog().Clear();
        int start = tw->GetTime().frameCount;
        ButtonEffect* e = Make(true);
        EXPECT_TRUE(e->effect);
        EXPECT_EQ(Lines(), (std::vector<std::string>{"EnableDisableEffect_00", "EnableDisableEffect_01", "EnableDisableEffect_02"}));
        // The first firing falls between 0.5 s and 2 s and the rest follow 3 s apart. The earliest
        // run is 0.5, 3.5, 6.5 and then 9.5, the latest 2, 5, 8, so 8.5 s catches exactly three
        // either way.
        tw.StepSeconds(8.5f);
        std::vector<float> at = Fired(start);
        ASSERT_EQ(at.size(), 3u) << "seed " << seed;
        EXPECT_GE(at[0], 0.5f - vtest::kFrame);
        EXPECT_LE(at[0], 2.0f + vtest::kFrame);
        EXPECT_NEAR(at[1] - at[0], 3.0f, 1.5f * vtest::kFrame);
        EXPECT_NEAR(at[2] - at[1], 3.0f, 1.5f * vtest::kFrame);
        // The old button and its records must go, or the next seed would count firings that are
        // not its own.
        tw->DestroyImmediate(&e->GetGameObject());
        tw->Service<engine::AnimationRecorder>().Clear();
    }
}

TEST_F(ButtonEffectScene, TheCurrentStateOnlyWritesTheFirstLineAndStoppingEndsTheRepeats) {
    ButtonEffect* e = Make(false);
    EXPECT_FALSE(e->effect);
    EXPECT_EQ(Lines(), std::vector<std::string>{"EnableDisableEffect_00"});
    tw.StepSeconds(5);
    EXPECT_TRUE(Fired(0).empty());

    e->EnableDisableEffect(true);
    e->EnableDisableEffect(true);  // the same state: one more first line, no second timer
    EXPECT_EQ(Lines(), (std::vector<std::string>{"EnableDisableEffect_00", "EnableDisableEffect_00", "EnableDisableEffect_01",
                                                 "EnableDisableEffect_02", "EnableDisableEffect_00"}));
    // The second firing comes by 5 s at the latest and a third not before 6.5 s, so one timer
    // gives exactly two here.
    tw.StepSeconds(5.1f);
    EXPECT_EQ(Fired(0).size(), 2u) << "one timer: first within 2 s, the next 3 s later";

    e->EnableDisableEffect(false);
    EXPECT_EQ(Lines().back(), "EnableDisableEffect_01");
    tw.StepSeconds(10);
    EXPECT_EQ(Fired(0).size(), 2u);

    // Fired once by hand, and quiet without an animator.
    e->DoEffect();
    EXPECT_EQ(Fired(0).size(), 3u);
    tw->DestroyImmediate(e->GetGameObject().GetComponent<engine::Animator>());
    e->DoEffect();
    EXPECT_EQ(Fired(0).size(), 3u);
}

}  // namespace
