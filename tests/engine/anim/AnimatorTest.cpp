// Animator stand-in: events at their times, effects that show content, triggers, records.
#include <gtest/gtest.h>

#include "support/UiHarness.h"

using namespace engine;

namespace {

// Events reach a component by name, so FootStep and Shoot are registered as ops under the strings
// the controller's states use. The two vectors keep what arrived: the frame number for a step, the
// integer argument for a shot.
class Steps : public Component {
    VEX_COMPONENT(Steps, Component)
public:
    static void RegisterOps(OpRegistrar<Steps>& ops) {
        ops.Add("FootStep", &Steps::FootStep);
        ops.Add("Shoot", &Steps::Shoot);
    }
    void FootStep() { frames.push_back(GetWorld().GetTime().frameCount); }
    void Shoot(int n) { shots.push_back(n); }
    std::vector<int> frames;
    std::vector<int> shots;
};

// Each call builds a fresh controller, so worlds do not share one. Idle is added first and is the
// current state before any Play. Walk loops with an event at its middle, Attack is a single 0.6 s
// run with an event at 0.3 s that carries the number 2.
std::shared_ptr<AnimatorController> WalkController() {
    auto ctl = std::make_shared<AnimatorController>();
    auto& base = ctl->AddLayer("Base Layer");
    base.AddState("Idle", 1.0f, true);
    auto& walk = base.AddState("Walk", 1.0f, true);
    walk.events.push_back({0.5f, "FootStep", {}});
    auto& attack = base.AddState("Attack", 0.6f);
    attack.events.push_back({0.3f, "Shoot", 2});
    base.AddTransition("", "Attack", {{"Attack", AnimatorCondition::Mode::If}});
    // There is no condition here: Attack falls back to Idle on exit time alone, without a
    // parameter being set.
    base.AddTransition("Attack", "Idle").hasExitTime = true;
    ctl->AddParameter("Attack", AnimatorParameterType::Trigger);
    return ctl;
}

TEST(Animator, EventsFireAtTheirTimesAtSpeedOneAndTwo) {
    for (float speed : {1.0f, 2.0f}) {
        vtest::TestWorld tw;
        GameObject* go = tw.Make("Fighter");
        auto* steps = go->AddComponent<Steps>();
        auto* an = go->AddComponent<Animator>();
        an->SetController(WalkController());
        an->SetSpeed(speed);
        an->Play("Walk");
        int startFrame = tw->GetTime().frameCount;
        tw.StepSeconds(2.05f, 0.05f);  // 41 frames of 0.05 s
        // The state advances from the frame after it was entered: at speed 1 one step every
        // 20 frames (0.5 s, 1.5 s), at speed 2 every 10 frames (0.25 s, 0.75 s, ...).
        std::vector<int> expected;
        // The event sits at 0.5 s of state time, which is 10 steps of 0.05 s at speed 1 and 5
        // steps at speed 2. With k starting at period / 2, speed 1 gives startFrame + 11 and + 31,
        // and speed 2 gives + 6, + 16, + 26 and + 36. The extra 1 is the frame in which the state
        // does not advance yet, which leaves 40 of the 41 frames for k.
        int period = speed == 1.0f ? 20 : 10;
        for (int k = period / 2; k <= 40; k += period) expected.push_back(startFrame + 1 + k);
        EXPECT_EQ(steps->frames, expected) << "speed " << speed;
    }
}

TEST(Animator, TriggerTransitionsAndExitTimes) {
    vtest::TestWorld tw;
    vtest::Ui ui(tw);
    GameObject* go = tw.Make("Zombie");
    auto* steps = go->AddComponent<Steps>();
    auto* an = go->AddComponent<Animator>();
    an->SetController(WalkController());
    EXPECT_EQ(an->GetCurrentStateInfo(0).name, "Idle");
    an->SetTrigger("Attack");
    // Setting the trigger only arms it; the transition is looked for after a step. That same step
    // clears the trigger, so one SetTrigger cannot start Attack twice.
    tw.Step();
    EXPECT_TRUE(an->GetCurrentStateInfo(0).IsName("Attack"));
    EXPECT_FALSE(an->GetBool("Attack")) << "the trigger is used up";
    // 14 frames make 0.7 s, which passes both the event at 0.3 s and the end of Attack at 0.6 s.
    // Attack does not loop, so Shoot arrives exactly once.
    tw.StepSeconds(0.7f, 0.05f);
    EXPECT_EQ(steps->shots, std::vector<int>{2});
    EXPECT_EQ(an->GetCurrentStateInfo(0).name, "Idle") << "back after its exit time";
    // Unknown names are tolerated: the call logs a message and the test carries on with the same
    // animator.
    an->SetFloat("Missing", 1);
    EXPECT_TRUE(tw.Log().HasPart("no parameter \"Missing\""));
    an->Play("Nowhere");
    EXPECT_TRUE(tw.Log().HasPart("no state \"Nowhere\""));
    // The record mixes what was asked for with what came of it, in order: the trigger, then the
    // transition it caused, then the event. Calls with unknown names are listed too, so a record
    // entry does not mean that the call had an effect.
    EXPECT_EQ(ui.AnimationCalls("Zombie"), (std::vector<std::string>{"Enable ", "SetTrigger Attack", "Transition Attack", "Event Shoot",
                                                                    "Transition Idle", "SetFloat Missing", "Play Nowhere"}));
}

TEST(Animator, PlayAndCrossFadeKeepOrRestartTheState) {
    vtest::TestWorld tw;
    GameObject* go = tw.Make("Fighter");
    auto ctl = std::make_shared<AnimatorController>();
    // Both layers own a state called "Run", so the layer argument decides which one is meant.
    // Lengths and looping differ as well, to tell the two apart in the clip list.
    ctl->AddLayer("Legs").AddState("Run", 0.8f, true);
    auto& upper = ctl->AddLayer("Upper");
    upper.AddState("Aim", 1.0f, true);
    // The clip name is set apart from the state name here. Where it is left alone, as for the
    // first "Run", the clip is reported under the state's name.
    upper.AddState("Run", 0.5f, false).clip = "Run_Upper";
    auto* an = go->AddComponent<Animator>();
    an->SetController(ctl);
    tw.StepSeconds(0.4f, 0.05f);
    float t = an->GetCurrentStateInfo(0).normalizedTime;
    EXPECT_GT(t, 0.0f);
    an->Play("Run");  // already playing on layer 0: keeps going
    EXPECT_EQ(an->GetCurrentStateInfo(0).normalizedTime, t);
    // Passing a start time makes the difference: 0.0 rewinds the state even though it is already
    // playing, while the call above without a time left it untouched.
    an->Play("Run", 0, 0.0f);
    EXPECT_EQ(an->GetCurrentStateInfo(0).normalizedTime, 0.0f);
    // The arguments are state, fade time, layer and normalized start. The target counts as the
    // current state as soon as the call returns, already at 0.5, while the fade from Aim is still
    // under way.
    an->CrossFade("Run", 0.1f, 1, 0.5f);
    EXPECT_TRUE(an->IsInTransition(1));
    EXPECT_EQ(an->GetCurrentStateInfo(1).name, "Run");
    EXPECT_FLOAT_EQ(an->GetCurrentStateInfo(1).normalizedTime, 0.5f);
    ASSERT_EQ(an->GetCurrentClipInfo(1).size(), 1u);
    EXPECT_EQ(an->GetCurrentClipInfo(1)[0].name, "Run_Upper");
    // 0.2 s is longer than the 0.1 s fade, so the transition must be over.
    tw.StepSeconds(0.2f, 0.05f);
    EXPECT_FALSE(an->IsInTransition(1));
    auto clips = an->Clips();
    // Clips are listed layer by layer in the order the states were added: Run, Aim, Run_Upper.
    // Index 2 is therefore the upper layer's 0.5 s clip.
    ASSERT_EQ(clips.size(), 3u);
    EXPECT_EQ(clips[0].name, "Run");
    EXPECT_TRUE(clips[0].isLooping);
    EXPECT_EQ(clips[2].name, "Run_Upper");
    EXPECT_FLOAT_EQ(clips[2].length, 0.5f);
}

// A dialog whose "Main" content was hidden by its close state: the open state brings it back.
TEST(Animator, ShowStateMakesHiddenContentVisibleAndSlidesItIn) {
    vtest::TestWorld tw;
    vtest::Ui ui(tw);
    GameObject* canvas = ui.MakeCanvas("DialogRoot");
    GameObject* dialog = ui.MakeWidget(canvas, "ConfirmAlertDialog", {800, 600});
    GameObject* main = ui.MakeWidget(dialog, "Main", {800, 600});
    auto ctl = std::make_shared<AnimatorController>();
    auto& base = ctl->AddLayer("Base Layer");
    // Idle comes first so that the dialog does not start with the opening state.
    base.AddState("Idle");
    auto& show = base.AddState("ShowDialogTopToCenter", 0.4f);
    // All three effects share the 0.4 s of the state and name their target by the child's name.
    // Show is needed because Main may be inactive when the state starts.
    show.effects = {anim::Show("Main"), anim::Move("Main", {0, 1000, 0}, {0, 0, 0}), anim::Fade("Main", 0, 1)};
    auto& close = base.AddState("CloseDialogTopToCenter", 0.4f);
    close.effects = {anim::Move("Main", {0, 0, 0}, {0, 1000, 0}), anim::Hide("Main")};
    auto* an = dialog->AddComponent<Animator>();
    an->SetController(ctl);
    main->SetActive(false);
    // The dialog object itself was not deactivated. Hiding its Main content is enough for it to
    // drop out of the showing list.
    EXPECT_TRUE(ui.ShowingDialogs().empty());

    an->Play("ShowDialogTopToCenter");
    tw.Step();
    EXPECT_TRUE(main->ActiveSelf());
    EXPECT_EQ(main->GetTransform().LocalPosition().y, 1000) << "starts above";
    // 0.2 s is half of the 0.4 s state, and the effects run linearly: y is 1000 * (1 - 0.5) = 500
    // and alpha is 0.5.
    tw.StepSeconds(0.2f, 0.05f);
    EXPECT_NEAR(RectOf(*main).AnchoredPosition().y, 500, 1e-3);
    EXPECT_NEAR(main->GetComponent<CanvasGroup>()->alpha, 0.5f, 1e-5);
    // Together with the earlier 0.2 s this passes the end of the state, so the effects must rest
    // on their end values and not overshoot.
    tw.StepSeconds(0.3f, 0.05f);
    EXPECT_EQ(RectOf(*main).AnchoredPosition(), Vec2(0, 0));
    EXPECT_EQ(ui.ShowingDialogs(), std::vector<std::string>{"ConfirmAlertDialog"});

    an->Play("CloseDialogTopToCenter");
    tw.StepSeconds(0.5f, 0.05f);
    EXPECT_FALSE(main->ActiveSelf());
    EXPECT_TRUE(ui.ShowingDialogs().empty());
    // A disabled animator plays nothing.
    an->SetEnabled(false);
    an->Play("ShowDialogTopToCenter");
    tw.StepSeconds(0.5f, 0.05f);
    EXPECT_FALSE(main->ActiveSelf());
    // Enabled again and opened, the content comes back to its first place.
    an->SetEnabled(true);
    an->Play("ShowDialogTopToCenter");
    tw.StepSeconds(0.5f, 0.05f);
    EXPECT_TRUE(main->ActiveSelf());
    EXPECT_EQ(RectOf(*main).AnchoredPosition(), Vec2(0, 0));
}

TEST(Animation, LegacyClipsPlayOnceAndStop) {
    vtest::TestWorld tw;
    GameObject* go = tw.Make("ReadyAlert");
    auto* anim = go->AddComponent<Animation>();
    AnimationClipDef show;
    show.name = "ReadyAlertShow";
    show.length = 0.5f;
    show.effects = {anim::Scale("", {0, 0, 0}, {1, 1, 1})};
    // The clip added first becomes the default, which is why ReadyAlertShow starts without a Play
    // call.
    anim->AddClip(show);
    AnimationClipDef hide;
    hide.name = "ReadyAlertHide";
    hide.length = 0.5f;
    anim->AddClip(hide);
    tw.Step();
    EXPECT_TRUE(anim->IsPlaying("ReadyAlertShow")) << "the default clip plays automatically";
    // 0.6 s outlasts the 0.5 s clip, and a legacy clip that ends leaves nothing playing.
    tw.StepSeconds(0.6f, 0.05f);
    EXPECT_FALSE(anim->IsPlaying());
    EXPECT_EQ(go->GetTransform().LocalScale(), Vec3(1, 1, 1));
    EXPECT_TRUE(anim->Play("ReadyAlertHide"));
    EXPECT_TRUE(anim->IsPlaying("ReadyAlertHide"));
    anim->Stop();
    EXPECT_FALSE(anim->IsPlaying());
    // An unknown clip is reported through the return value.
    EXPECT_FALSE(anim->Play("Missing"));
}

TEST(ParticleSystem, PlaysForItsDurationAndSimulatesWhileTimeStands) {
    vtest::TestWorld tw;
    GameObject* fx = tw.Make("Eff_Heal");
    auto* root = fx->AddComponent<ParticleSystem>();
    root->duration = 0.5f;
    root->startLifetime = 0.5f;
    // The child hangs below the root's transform, so that calls on the root can carry it along.
    auto* child = tw.Make("Sparks", &fx->GetTransform())->AddComponent<ParticleSystem>();
    child->loop = true;
    tw.Step();
    EXPECT_TRUE(root->IsPlaying());
    tw->GetTime().timeScale = 0;
    // With time running, 2 s would be well past the root's end at 0.5 + 0.5 = 1 s. The root still
    // plays only because world steps add nothing at time scale 0.
    tw.StepSeconds(2, 0.05f);
    EXPECT_TRUE(root->IsPlaying()) << "stands still at time scale 0";
    float before = child->Time();
    // Simulate advances by the given seconds whatever the time scale is. The first flag includes
    // the children and the second, false, continues from the present time instead of restarting,
    // so the child moves on by exactly 0.05 s.
    root->Simulate(0.05f, true, false);
    EXPECT_NEAR(child->Time(), before + 0.05f, 1e-6);
    // The root has now simulated at least 1.05 s, more than its 0.5 s duration plus the 0.5 s
    // lifetime of its last particles.
    root->Simulate(1.0f, true, false);
    EXPECT_FALSE(root->IsPlaying()) << "past its duration and lifetime";
    EXPECT_TRUE(child->IsPlaying()) << "a looping child goes on";
    root->Play();
    EXPECT_TRUE(root->IsPlaying());
    // Stop on the root also stops the child, which would never end by itself because it loops.
    root->Stop();
    EXPECT_FALSE(root->IsPlaying());
    EXPECT_FALSE(child->IsPlaying());
}

}  // namespace
