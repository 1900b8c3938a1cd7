/*
 * Plays sprite folders on a renderer and compares the sequence of sprite names shown, one sample
 * per frame delay. The fixture registers the sprites first, since playing looks them up by folder,
 * and then samples the renderer as the world is stepped. The expected lists therefore check sprite
 * order, range limits, looping and the moment of completion together.
 */
#include <gtest/gtest.h>

#include "engine/ui/Graphic.h"
#include "game/foundation/FrameAnimation.h"
#include "tests/support/Harness.h"

using game::FrameAnimation;

namespace {

struct Fixture {
    vtest::TestWorld tw;
    engine::GameObject* go = nullptr;
    engine::SpriteRenderer* renderer = nullptr;
    // Names are registered in the order given, so a test can pass them unsorted and leave the
    // ordering to the animation.
    explicit Fixture(std::initializer_list<const char*> names, const char* folder = "Anim/Fire") {
        for (const char* n : names) tw->GetResources().RegisterSprite(std::string(folder) + "/" + n);
        go = tw.Make("Fire");
        renderer = go->AddComponent<engine::SpriteRenderer>();
    }
    std::string Shown() const { return renderer->SpriteName(); }
    // Names shown frame by frame while stepping `frames` delays of 0.1 s.
    std::vector<std::string> Run(int frames) {
        // The sprite shown before any step comes first, so Run(n) returns n + 1 names.
        std::vector<std::string> seen{Shown()};
        for (int i = 0; i < frames; ++i) {
            tw.StepSeconds(0.1f, 0.1f);
            seen.push_back(Shown());
        }
        return seen;
    }
};

using Names = std::vector<std::string>;

}  // namespace

TEST(FrameAnimationTest, FolderSpritesPlayByNumberOrByName) {
    {
        // Purely numeric names sort by value, giving 1, 2, 10. As text, 10 would come before 2.
        Fixture f({"10", "2", "1"});
        FrameAnimation::PlayAnimation(f.go, "Anim/Fire", -1, -1, 0.1f, false);
        // The whole list shows its first sprite for two delays.
        EXPECT_EQ(f.Run(4), (Names{"1", "1", "2", "10", "10"}));
    }
    {
        // Names that are not plain numbers sort as text, so a10 comes before a2. The spaces around
        // the folder path are ignored.
        Fixture f({"a2", "a10", "a1"});
        FrameAnimation::PlayAnimation(f.go, "  Anim/Fire ", -1, -1, 0.1f, false);
        EXPECT_EQ(f.Run(3), (Names{"a1", "a1", "a10", "a2"}));
    }
}

TEST(FrameAnimationTest, RangeStartsOnItsOwnFrameAndLoopsWithinIt) {
    Fixture f({"0", "1", "2", "3", "4", "5"});
    // Both ends of the range are included, and the loop returns to sprite 2, not to the start of
    // the list. Unlike the whole list, a range shows its first sprite for one delay only.
    FrameAnimation::PlayAnimation(f.go, "Anim/Fire", 2, 4, 0.1f, true);
    EXPECT_EQ(f.Run(6), (Names{"2", "3", "4", "2", "3", "4", "2"}));
}

TEST(FrameAnimationTest, RangeWithOpenEndRunsToTheListEnd) {
    Fixture f({"0", "1", "2", "3"});
    int done = 0;
    // An end of -1 stands for the last sprite. The final name then repeats, because the animation
    // holds it after completing.
    FrameAnimation::PlayAnimation(f.go, "Anim/Fire", 1, -1, 0.1f, false, [&] { ++done; });
    EXPECT_EQ(f.Run(5), (Names{"1", "2", "3", "3", "3", "3"}));
    EXPECT_EQ(done, 1);
}

TEST(FrameAnimationTest, NonLoopingCompletesOnceAndKeepsItsLastSprite) {
    Fixture f({"1", "2", "3"});
    int done = 0;
    FrameAnimation::PlayAnimation(f.go, "Anim/Fire", -1, -1, 0.1f, false, [&] { ++done; });
    f.Run(10);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(f.Shown(), "3");
}

TEST(FrameAnimationTest, EmptyListDoesNothingAndPauseAndStopHoldTheFrame) {
    Fixture f({"1", "2", "3"});
    // An empty folder still yields a component, but one that is not playing and leaves the
    // renderer without a sprite.
    auto* a = FrameAnimation::PlayAnimation(f.go, "Anim/Nothing", -1, -1, 0.1f, true);
    EXPECT_EQ(f.Shown(), "");
    EXPECT_FALSE(a->IsPlaying());
    f.Run(3);

    FrameAnimation::PlayAnimation(f.go, "Anim/Fire", 0, 2, 0.1f, true);
    // This pointer came from the first call, so the test relies on the second call reusing the
    // component already on the object.
    a->Pause(true);
    EXPECT_EQ(f.Run(3), (Names{"1", "1", "1", "1"}));
    // Resuming continues from the held frame: one delay later the second sprite is shown.
    a->Pause(false);
    f.Run(1);
    EXPECT_EQ(f.Shown(), "2");
    a->Stop();
    EXPECT_EQ(f.Run(3), (Names{"2", "2", "2", "2"}));
}

TEST(FrameAnimationTest, PlayOnAwakeRestartsOnEveryEnable) {
    Fixture f({"1", "2", "3"});
    auto* a = f.go->AddComponent<FrameAnimation>();
    a->pathToListSprites = "Anim/Fire";
    a->delay = 0.1f;
    a->playOnAwake = true;
    // The component was added to an active object before its fields were set, so the object goes
    // off and on to give an enable that sees them.
    f.go->SetActive(false);
    f.go->SetActive(true);
    // Two delays are needed to reach the second sprite, since whole-list playback holds the first
    // one for two.
    f.Run(2);
    EXPECT_EQ(f.Shown(), "2");
    f.go->SetActive(false);
    f.go->SetActive(true);
    // No step lies between the enable and this check, so the restart has to show the first sprite
    // at once.
    EXPECT_EQ(f.Shown(), "1");
}
