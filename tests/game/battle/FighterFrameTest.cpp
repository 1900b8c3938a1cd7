// The own fighter on Map_City driven through the sticks' axes, as the keys of the window or the
// on-screen sticks feed them: moving, turning, aiming, idling, and what stops each.
#include <cmath>

#include "FighterInMatch.h"
#include "engine/anim/Animator.h"
#include "engine/audio/Audio.h"
#include "engine/physics/Physics.h"
#include "game/battle/JoystickController.h"
#include "game/battle/MatchContext.h"
#include "game/foundation/AudioController.h"

using namespace game;
using engine::Vec3;

namespace fightertest {
namespace {

constexpr float kDt = vtest::kFrame;

// Degrees from +z toward +x: 0 looks along +z, 90 along +x, and along -z it can come out as 180 or
// -180.
float Yaw(const CharacterControllerInMatch& f) {
    const Vec3 fwd = f.GetTransform().Forward();
    return std::atan2(fwd.x, fwd.z) * 180.0f / 3.14159265f;
}

// The stick itself counts as pressed in every case. Whether the fighter aims is decided separately
// by the dead zone, which is why the two flags are checked apart.
TEST_F(FighterInMatch, TheAimStickTurnsTheFighterOnlyBeyondItsLopsidedDeadZone) {
    struct Case {
        Vec3 aim;
        bool turns;
        float yaw;
    };
    // +0.5 is inside the dead zone, -0.5 already outside it.
    const Case cases[] = {{{0.5f, 0, 0}, false, 0},    {{-0.5f, 0, 0}, true, -90}, {{0.51f, 0, 0}, true, 90},
                          {{0, 0, 0.5f}, false, 0},    {{0, 0, -0.5f}, true, 180}, {{0.4f, 0, -0.4f}, false, 0},
                          {{0.4f, 0, 0.6f}, true, 33.69f}};
    // Each axis is judged alone: (0.4, -0.4) is about 0.57 long and still turns nothing. In the
    // last case z is outside, and then x counts too: atan2(0.4, 0.6) is 33.69 degrees.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "aim (" << c.aim.x << ", " << c.aim.z << ")");
        // Back to yaw 0, so a case that must not turn is not measured against the turn of the one
        // before.
        own->GetTransform().SetRotation(engine::Quat(1, 0, 0, 0));
        Sticks({0, 0, 0}, c.aim);
        tw.Step();
        EXPECT_TRUE(JoystickController::S().isPressingAttack);
        EXPECT_EQ(own->isPressingAttack, c.turns);
        EXPECT_NEAR(Yaw(*own), c.yaw, 0.01f);
        ReleaseSticks();
        tw.Step();
        EXPECT_FALSE(own->isPressingAttack);
    }
}

TEST_F(FighterInMatch, EachFrameMovesByDirectionTimesSpeedTimesFactorTimesFrameTimeTimesATenth) {
    Place(*own, {0, 0, -14});  // an open street
    own->data->MoveSpeed = 7;
    struct Case {
        Vec3 dir;
        float factor;
    };
    // The directions all have length 1. With speed 7 and factor 1 the fighter covers 7 * 0.1 = 0.7
    // a second, and with factor 0.4 it covers 0.28.
    for (const Case& c : {Case{{1, 0, 0}, 1.0f}, Case{{0, 0, -1}, 1.0f}, Case{{0.6f, 0, 0.8f}, 0.4f}}) {
        own->offerMoveSpeed = c.factor;
        Sticks(c.dir, {0, 0, 0});
        const Vec3 before = own->GetTransform().Position();
        // A single frame is measured, so the step is exact and no wall can have a part in it.
        tw.Step(1, kDt);
        const Vec3 step = own->GetTransform().Position() - before;
        const Vec3 expected = c.dir * 7.0f * c.factor * kDt * 0.1f;
        EXPECT_NEAR(step.x, expected.x, 1e-5f);
        EXPECT_NEAR(step.z, expected.z, 1e-5f);
        EXPECT_EQ(own->action, CharacterControllerInMatch::Actions::Run);
        // Not aiming and empty-handed, it faces where it runs.
        const Vec3 fwd = own->GetTransform().Forward();
        EXPECT_NEAR(fwd.x, c.dir.x, 1e-4f);
        EXPECT_NEAR(fwd.z, c.dir.z, 1e-4f);
    }
    ReleaseSticks();
    tw.Step();
    EXPECT_EQ(own->action, CharacterControllerInMatch::Actions::Idle) << "a released stick idles";
}

// The move stick stays pushed through both halves, so the status and the lock are the only reasons
// for standing still.
TEST_F(FighterInMatch, NoStepBeforeTheMatchStartsAndALockedFighterIdlesInstead) {
    Place(*own, {0, 0, -14});
    const Vec3 start = own->GetTransform().Position();
    Sticks({1, 0, 0}, {0, 0, 0});

    MatchContext::SetStatus(MatchContext::Status::Ready);
    tw.Step(10);
    // Compared exactly: even a small push would be a step taken too early.
    EXPECT_EQ(own->GetTransform().Position(), start) << "Ready: nobody moves before the countdown ends";
    EXPECT_EQ(own->action, CharacterControllerInMatch::Actions::Idle);

    MatchContext::SetStatus(MatchContext::Status::Started);
    own->LockMove();
    tw.Step(10);
    EXPECT_EQ(own->GetTransform().Position(), start);
    EXPECT_EQ(own->action, CharacterControllerInMatch::Actions::Idle);
}

// The facing has three sources in order: the aim when there is one, the old facing while an item
// is held, and otherwise the direction of the run.
TEST_F(FighterInMatch, RunningWhileAimingKeepsTheAimAndAnItemInTheHandKeepsTheFacing) {
    Place(*own, {0, 0, -14});
    own->GetTransform().SetRotation(engine::Quat(1, 0, 0, 0));
    Sticks({1, 0, 0}, {0, 0, -1});  // run right, aim back
    tw.Step(3);
    // Facing the run would give 90, so 180 shows that the aim wins.
    EXPECT_NEAR(Yaw(*own), 180, 0.01f);
    EXPECT_GT(own->GetTransform().Position().x, 0) << "it still runs";

    ReleaseSticks();
    tw.Step();
    own->status.HoldingItem = true;
    // Without the item this run to the left would turn the fighter to -90.
    Sticks({-1, 0, 0}, {0, 0, 0});
    tw.Step(3);
    // The absolute value is taken because 180 and -180 are the same facing.
    EXPECT_NEAR(std::abs(Yaw(*own)), 180, 0.01f) << "holding an item, the fighter runs without turning";
}

TEST_F(FighterInMatch, TheWallsOfTheCityStopAFighterRunningIntoThem) {
    // Block_01 fills x -26..-16, z -26..-16; the fighter runs south along its east side into
    // its north face from the street above it.
    Place(*own, {-21, 0, -14});
    Sticks({0, 0, -1}, {0, 0, 0});
    // Long enough to reach the wall and go on pushing against it, so slow sinking into it would
    // show too.
    tw.StepSeconds(8);
    const Vec3 p = own->GetTransform().Position();
    // The wall's face is at z -16. The fighter's centre stops short of it because its body has a
    // width.
    EXPECT_GT(p.z, -16.0f) << "it never enters the block";
    EXPECT_LT(p.z, -15.0f) << "it ran up to the wall";
    // Running straight into the wall must not make it slide sideways.
    EXPECT_NEAR(p.x, -21, 1e-4f);

    // The boundary wall stops it too.
    Place(*own, {0, 0, 27});
    Sticks({0, 0, 1}, {0, 0, 0});
    tw.StepSeconds(8);
    EXPECT_LT(own->GetTransform().Position().z, 30.0f);
    EXPECT_GT(own->GetTransform().Position().z, 29.0f);
}

// A state is started only when it differs from the one playing. Restarting it each frame would
// hold the animation at its first moment.
TEST_F(FighterInMatch, IdlingTwicePlaysTheIdleStatesOnceAndTheRunStateIsNotRestartedEachFrame) {
    auto& rec = tw->Service<engine::AnimationRecorder>();
    // Both the action and the two animation layers are taken out of idling, otherwise the first
    // Idle would find nothing to change.
    own->action = CharacterControllerInMatch::Actions::NoAction;
    own->animator->Play(CharacterControllerInMatch::kNoAnimation, 0);
    own->animator->Play(CharacterControllerInMatch::kNoAnimation, 1);
    rec.Clear();
    own->Idle(false);
    own->Idle(false);
    const std::string path = engine::PathOf(own->GetGameObject());
    // One entry for each of the two layers, although Idle was called twice.
    EXPECT_EQ(rec.Summary(path), (std::vector<std::string>{"CrossFade Base-Gun-Idle", "CrossFade Upper-Gun-Idle"}));

    Place(*own, {0, 0, -14});
    rec.Clear();
    Sticks({1, 0, 0}, {0, 0, 0});
    tw.Step(20);
    int runs = 0;
    // The comparison adds 1 for each matching line. Other entries, such as those of the upper
    // layer, are passed over.
    for (const std::string& line : rec.Summary(path)) runs += line == "CrossFade Base-Gun-Run";
    EXPECT_EQ(runs, 1);
}

TEST_F(FighterInMatch, FootstepsSoundLoudOnlyWhileRunningAndNotWithSoundOff) {
    auto& audio = tw->Service<engine::AudioRecorder>();
    audio.Clear();
    // The step while idling comes first and must leave no record, so the single record below
    // belongs to the running step.
    own->action = CharacterControllerInMatch::Actions::Idle;
    own->FootStep();
    own->action = CharacterControllerInMatch::Actions::Run;
    own->FootStep();
    ASSERT_EQ(audio.Records().size(), 1u);
    EXPECT_EQ(audio.Records()[0].kind, "PlayOneShot");
    EXPECT_EQ(audio.Records()[0].clip, "Audio/Sounds/snd_footStep_1");
    EXPECT_FLOAT_EQ(audio.Records()[0].volume, 15);
    // The switch is read at each step, so turning it off silences a fighter that is already
    // running.
    AudioController::Instance()->isSoundOn = false;
    own->FootStep();
    EXPECT_EQ(audio.Records().size(), 1u);
}

TEST_F(FighterInMatch, AtMatchOverNothingAimsOrTurnsAndTheHeadElementGoes) {
    ASSERT_TRUE(own->uiRoot);
    // The object is taken while the match still runs, so it can be asked about afterwards. It is
    // switched off then, not destroyed.
    engine::GameObject& head = own->uiRoot->GetGameObject();
    EXPECT_TRUE(head.ActiveInHierarchy());
    MatchContext::SetStatus(MatchContext::Status::Over);
    own->GetTransform().SetRotation(engine::Quat(1, 0, 0, 0));
    // Both sticks would turn the fighter, the run to 90 and the aim to -90, so a yaw of 0 rules
    // out either.
    Sticks({1, 0, 0}, {-1, 0, 0});
    tw.Step(3);
    EXPECT_NEAR(Yaw(*own), 0, 0.01f);
    EXPECT_FALSE(head.ActiveSelf());
}

}  // namespace
}  // namespace fightertest
