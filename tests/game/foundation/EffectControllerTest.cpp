/*
 * Checks the effects that EffectController creates and drives: spawned templates, shakes, fades
 * and particles that go on while game time stands still. Spawning, shaking and particles go
 * through static calls or the app-wide Instance, whereas a fade works through a controller tied to
 * the faded object. The tests step simulated time just past an expected end and then check that
 * the object is back at rest, gone, or fully faded.
 */
#include <gtest/gtest.h>

#include "engine/anim/ParticleSystem.h"
#include "engine/ui/Graphic.h"
#include "game/foundation/EffectController.h"
#include "game/foundation/EffectFading.h"
#include "tests/support/Harness.h"

using engine::Vec3;
using game::EffectController;

namespace {

struct EffectWorld {
    vtest::TestWorld tw;
    // CreateEffect finds its templates by name, so they have to be registered before a test asks
    // for one.
    EffectWorld() { EffectController::RegisterEffectTemplates(tw.W()); }
};

}  // namespace

TEST(EffectControllerTest, CreateEffectPlacesLocallyUnderAParentAndInTheWorldWithout) {
    EffectWorld e;
    auto* parent = e.tw.Make("Fighter");
    // Moved away from the origin so that local and world placement differ: the local (0, 2, 0)
    // lies at (10, 2, 0) in the world.
    parent->GetTransform().SetPosition({10, 0, 0});
    auto* under = EffectController::CreateEffect("Eff_Heal", {0, 2, 0}, parent, 1.3f, 0);
    ASSERT_NE(under, nullptr);
    EXPECT_EQ(under->GetTransform().Parent(), &parent->GetTransform());
    EXPECT_EQ(under->GetTransform().LocalPosition(), Vec3(0, 2, 0));
    EXPECT_EQ(under->GetTransform().LocalScale(), Vec3(1.3f, 1.3f, 1.3f));

    auto* loose = EffectController::CreateEffect("Eff_BombExplosion", {4, 0, 4}, nullptr, 1, 2);
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(loose->GetTransform().Parent(), nullptr);
    EXPECT_EQ(loose->GetTransform().Position(), Vec3(4, 0, 4));

    // Refs, because the raw pointer to the timed effect dangles once its two seconds are over.
    engine::Ref<engine::GameObject> kept(under), timed(loose);
    e.tw.StepSeconds(2.2f);
    EXPECT_TRUE(kept);    // 0 keeps it until its parent goes
    EXPECT_FALSE(timed);  // destroyed after two seconds
}

TEST(EffectControllerTest, MissingTemplateGivesNoneAndALogLine) {
    EffectWorld e;
    EXPECT_EQ(EffectController::CreateEffect("Eff_Nope", {0, 0, 0}), nullptr);
    EXPECT_TRUE(e.tw.Log().Has(engine::LogLevel::Error, "EffectController: no effect template <Eff_Nope>"));
}

TEST(EffectControllerTest, ShakeMovesAroundTheRestPoseAndRestoresIt) {
    EffectWorld e;
    auto* rig = e.tw.Make("Rig");
    auto* child = e.tw.Make("Shaken", &rig->GetTransform());
    // A rest pose away from the origin, so that a shake which reset the object to zero would be
    // noticed.
    child->GetTransform().SetLocalPosition({0, 5, -3});
    EffectController* fx = EffectController::Instance();
    fx->Shake(child, 0.5f, 0.3f, 1);
    float maxGap = 0;
    for (int i = 0; i < 10; ++i) {
        e.tw.Step();
        // Keeps the largest distance from rest. It must be above zero, or nothing moved, and
        // within the 0.3 passed to Shake.
        maxGap = std::max(maxGap, engine::math::Distance(child->GetTransform().LocalPosition(), {0, 5, -3}));
    }
    EXPECT_GT(maxGap, 0.0f);
    EXPECT_LE(maxGap, 0.3f + 1e-4f);
    e.tw.StepSeconds(0.5f);
    EXPECT_FALSE(fx->isShaking);
    EXPECT_EQ(child->GetTransform().LocalPosition(), Vec3(0, 5, -3));
}

TEST(EffectControllerTest, NewShakePutsBackTheFirstObject) {
    EffectWorld e;
    auto* a = e.tw.Make("A");
    auto* b = e.tw.Make("B");
    a->GetTransform().SetLocalPosition({1, 1, 1});
    EffectController* fx = EffectController::Instance();
    fx->Shake(a, 0.5f, 0.3f, 1);
    e.tw.Step(3);
    // One shake runs at a time. Starting the next has to restore the first object within the call,
    // as later steps move only the new one.
    fx->Shake(b, 0.5f, 0.3f, 1);
    EXPECT_EQ(a->GetTransform().LocalPosition(), Vec3(1, 1, 1));
}

TEST(EffectControllerTest, ShakeAtTimeScaleZeroRunsDownByFixedSteps) {
    EffectWorld e;
    auto* cam = e.tw.Make("Cam");
    EffectController* fx = EffectController::Instance();
    e.tw->GetTime().timeScale = 0;
    fx->Shake(cam, 0.5f, 0.3f, 1);
    e.tw.Step(25);  // 25 × 0.02 = 0.5
    // The 25 steps use up the whole 0.5 s, yet the shake is still on; it ends on a following step,
    // hence the two more.
    EXPECT_TRUE(fx->isShaking);
    e.tw.Step(2);
    EXPECT_FALSE(fx->isShaking);
    EXPECT_EQ(cam->GetTransform().LocalPosition(), Vec3(0, 0, 0));
}

TEST(EffectControllerTest, DestroyedShakenObjectEndsTheShake) {
    EffectWorld e;
    auto* cam = e.tw.Make("Cam");
    EffectController* fx = EffectController::Instance();
    fx->Shake(cam, 0.5f, 0.3f, 1);
    e.tw.Step();
    // The controller still has this object as its target and must notice that it is gone instead
    // of moving it.
    e.tw->Destroy(cam);
    e.tw.Step(2);
    EXPECT_FALSE(fx->isShaking);
}

TEST(EffectControllerTest, FadeOutReachesOpaqueInHalfASecondAndCallsBackOnce) {
    EffectWorld e;
    auto* go = e.tw.Make("Panel");
    auto* image = go->AddComponent<engine::Image>();
    image->SetAlpha(0);
    int done = 0;
    // FadeOut raises alpha from 0 to 1. At speed 2 that takes 1 / 2 = 0.5 s, which the checks at
    // 0.45 s and 0.6 s enclose.
    auto* fade = EffectController::FadeOut(go, 2, [&] { ++done; });
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->fadingTextureType, EffectController::FadingTextureType::Image);
    e.tw.StepSeconds(0.45f);
    EXPECT_EQ(done, 0);
    EXPECT_LT(image->GetColor().a, 1.0f);
    e.tw.StepSeconds(0.15f);
    EXPECT_EQ(done, 1);
    EXPECT_FLOAT_EQ(image->GetColor().a, 1.0f);
    // Extra time after the end, in which a fade that did not stop would call back again.
    e.tw.StepSeconds(0.5f);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(fade->status, EffectController::Status::NoEffect);
    // The faded widget never becomes the app-wide instance.
    EXPECT_NE(&EffectController::Instance()->GetGameObject(), go);
}

TEST(EffectControllerTest, FadeInOnASpriteAndNothingToFade) {
    EffectWorld e;
    auto* go = e.tw.Make("Sprite");
    auto* sprite = go->AddComponent<engine::SpriteRenderer>();
    EffectController::FadeIn(go, 4);
    // At speed 4 the fade takes 1 / 4 = 0.25 s, so half a second is ample. FadeIn ends at alpha 0,
    // the reverse of FadeOut.
    e.tw.StepSeconds(0.5f);
    EXPECT_FLOAT_EQ(sprite->color.a, 0.0f);
    EXPECT_EQ(EffectController::FadeIn(e.tw.Make("Empty"), 1), nullptr);
}

TEST(EffectControllerTest, ParticlesKeepMovingWhileTimeStandsStillOnce) {
    EffectWorld e;
    // Created first, so that the stray controller below is not the app-wide one.
    EffectController::Instance();
    // A stray controller placed in a scene must not advance them a second time.
    e.tw.Make("Stray")->AddComponent<EffectController>();
    auto* burst = EffectController::CreateEffect("Eff_Heal", {0, 0, 0});
    auto* ps = burst->GetComponent<engine::ParticleSystem>();
    // Looping keeps the system's clock running through the whole measured stretch.
    ps->loop = true;
    ps->Play();
    e.tw.Step();
    e.tw->GetTime().timeScale = 0;
    float before = ps->Time();
    e.tw.Step(10, 0.05f);
    // Ten steps of 0.05 s make 0.5 s. If the stray controller advanced the particles as well, the
    // difference would be near 1 s.
    EXPECT_NEAR(ps->Time() - before, 0.5f, 0.02f);
}
