/*
 * Exercises what a world owns and how code reaches it from outside. Singletons and statics belong
 * to one world, so two worlds can live side by side. Posted functions are queued, from whichever
 * thread, and run when that world steps, which is how other threads hand it work. Preferences are
 * saved to a directory and read back by a later world using the same one. The random generator is
 * tested by itself.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/Engine.h"
#include "support/Harness.h"

using namespace engine;

namespace {

class Controller : public Component {
    VEX_COMPONENT(Controller, Component)
public:
    // Shared per world and type through StaticsOf, where a C++ static would be shared by both
    // worlds.
    struct Statics {
        int matches = 0;
    };
};

}  // namespace

TEST(World, TwoWorldsShareNoSingletonAndNoStatics) {
    vtest::TestWorld a("a"), b("b");
    {
        // Held in a named variable so that it lasts to the end of the block; as a temporary it
        // would end on this line.
        auto s = a.Use();
        a->SingletonSlot<Controller>() = a.Make("C")->AddComponent<Controller>();
        a->StaticsOf<Controller>().matches = 3;
    }
    EXPECT_TRUE(a->SingletonSlot<Controller>());
    EXPECT_FALSE(b->SingletonSlot<Controller>());
    EXPECT_EQ(b->StaticsOf<Controller>().matches, 0);
    EXPECT_EQ(a->StaticsOf<Controller>().matches, 3);

    // The current world follows whoever is ticking.
    World* seenA = nullptr;
    a->Post([&] { seenA = World::Current(); });
    // Stepping b must not run what was posted to a, so seenA stays null until a itself steps.
    b.Step();
    EXPECT_EQ(seenA, nullptr);
    a.Step();
    EXPECT_EQ(seenA, &a.W());
}

TEST(World, PostsFromOtherThreadsRunOnTheWorldsFrame) {
    vtest::TestWorld tw;
    int value = 0;
    std::thread t([&] { tw->Post([&] { value = 7; }); });
    // Joining first makes it certain that the post has been queued, so the 0 below shows that
    // posting does not run the function.
    t.join();
    EXPECT_EQ(value, 0);
    tw.Step();
    EXPECT_EQ(value, 7);
    bool late = false;
    tw->PostAfter(0.5, [&] { late = true; });
    tw.StepSeconds(0.4f);
    EXPECT_FALSE(late);
    tw.StepSeconds(0.2f);
    EXPECT_TRUE(late);
}

TEST(World, PostAfterCountsFromTheClockTheCallerSawWhoeverCalls) {
    vtest::TestWorld tw;
    tw.Step(1, 0.1f);
    std::vector<std::string> ran;
    tw->PostAfter(0.2, [&] { ran.push_back("here"); });
    // Joined at once, so "there" is queued after "here" and the expected order is fixed.
    std::thread([&] { tw->PostAfter(0.2, [&] { ran.push_back("there"); }); }).join();
    // From an input hook of the next frame: that frame's clock.
    int hook = tw->AddPhaseHook(FramePhase::Input, [&](World& w) {
        // This frame's clock reads 0.2, so the call is due at 0.3, together with the two posted at
        // 0.1 with a 0.2 delay. Counted from the previous frame's clock it would be due at 0.2,
        // too early.
        w.PostAfter(0.1, [&] { ran.push_back("hook"); });
    });
    tw.Step(1, 0.1f);
    // Taken off after one frame; otherwise the next frame would post "hook" again.
    tw->RemovePhaseHook(hook);
    EXPECT_TRUE(ran.empty());
    tw.Step(1, 0.1f);
    EXPECT_EQ(ran, (std::vector<std::string>{"here", "there", "hook"})) << "due together, in the order posted";
}

TEST(World, PostsFromAnotherThreadWhileFramesRunAllArriveInOrder) {
    vtest::TestWorld tw;
    constexpr int kPosts = 2000;
    std::vector<int> ran;
    std::atomic<bool> go{false};
    std::thread poster([&] {
        while (!go) std::this_thread::yield();
        for (int i = 0; i < kPosts; ++i) {
            // Odd numbers go in with a delay and even ones without, so both queues fill while
            // frames run.
            if (i % 2) tw->PostAfter(0.05, [&ran, i] { ran.push_back(i); });
            else tw->Post([&ran, i] { ran.push_back(i); });
        }
    });
    // Released just before the loop, so that posting and stepping overlap.
    go = true;
    for (int f = 0; f < 200; ++f) tw.Step(1, 0.01f);
    poster.join();
    // With the poster finished, 0.2 s more is enough for the last 0.05 s delays to run out. The
    // functions run on this thread while it steps, so ran needs no lock.
    tw.StepSeconds(0.2f, 0.01f);
    ASSERT_EQ(ran.size(), size_t(kPosts));
    std::vector<int> plain, delayed;
    // Delayed posts run later than plain ones sent after them, so order holds within each kind and
    // is checked separately.
    for (int i : ran) (i % 2 ? delayed : plain).push_back(i);
    EXPECT_TRUE(std::is_sorted(plain.begin(), plain.end()));
    EXPECT_TRUE(std::is_sorted(delayed.begin(), delayed.end()));
}

TEST(Preferences, ReadBackAfterRestartAndCorruptFileFallsBack) {
    vtest::TempDir dir;
    {
        // Each block closes its world before the next one opens, so the values read back come from
        // the file and not from memory.
        vtest::TestWorld tw(vtest::DefaultOptions("p", dir.Path()));
        auto& p = tw->Prefs();
        p.SetInt("isSoundOn", 0);
        p.SetFloat("volume", 0.25f);
        p.SetString("loggedInType", "Google");
        EXPECT_TRUE(p.Save());
    }
    {
        vtest::TestWorld tw(vtest::DefaultOptions("p", dir.Path()));
        auto& p = tw->Prefs();
        EXPECT_EQ(p.GetInt("isSoundOn", 1), 0);
        EXPECT_FLOAT_EQ(p.GetFloat("volume"), 0.25f);
        EXPECT_EQ(p.GetString("loggedInType"), "Google");
        EXPECT_EQ(p.GetInt("missing", 42), 42);
        EXPECT_EQ(p.GetInt("loggedInType", 5), 5) << "a text is not an int";
        p.DeleteKey("volume");
        EXPECT_FALSE(p.HasKey("volume"));
    }
    {
        // The temporary stream closes at the end of the statement, so the broken text is on disk
        // before the world opens.
        std::ofstream(dir.File("prefs.json")) << "{ not json";
        vtest::TestWorld tw(vtest::DefaultOptions("p", dir.Path()));
        EXPECT_EQ(tw->Prefs().GetInt("isSoundOn", 1), 1);
        EXPECT_TRUE(tw.Log().HasPart("unreadable"));
        // Saving after a failed read replaces the broken file, as the last world shows by reading
        // 0 and not the default 1.
        tw->Prefs().SetInt("isSoundOn", 0);
        tw->Prefs().Save();
    }
    vtest::TestWorld tw(vtest::DefaultOptions("p", dir.Path()));
    EXPECT_EQ(tw->Prefs().GetInt("isSoundOn", 1), 0);
}

TEST(Preferences, NumbersOutOfTheirTypesRangeReadAsTheDefault) {
    vtest::TempDir dir;
    // "big" and "low" lie just outside the range of int, and "max" and "min" exactly on its
    // limits. "farAway" and "tiny" are beyond the largest float, about 3.4e38 in size.
    std::ofstream(dir.File("prefs.json")) << R"({"big": 4294967295, "huge": 99999999999999999999, "low": -2147483649,
        "max": 2147483647, "min": -2147483648, "farAway": 1e39, "tiny": -3.5e38, "fine": 0.5})";
    vtest::TestWorld tw(vtest::DefaultOptions("p", dir.Path()));
    auto& p = tw->Prefs();
    for (const char* key : {"big", "huge", "low"}) EXPECT_EQ(p.GetInt(key, 7), 7) << key;
    EXPECT_EQ(p.GetInt("max", 7), 2147483647);
    // Written as a subtraction because 2147483648 does not fit an int before the minus sign is
    // applied.
    EXPECT_EQ(p.GetInt("min", 7), -2147483647 - 1);
    for (const char* key : {"farAway", "tiny"}) EXPECT_EQ(p.GetFloat(key, 0.75f), 0.75f) << key;
    EXPECT_EQ(p.GetFloat("fine", 0.75f), 0.5f);
}

TEST(Random, RangesFollowTheirBounds) {
    Random r(7);
    EXPECT_EQ(r.Range(5, 5), 5);
    // Equal or reversed bounds return the first one.
    EXPECT_EQ(r.Range(5, 3), 5);
    bool sawMin = false, sawMaxMinus1 = false;
    for (int i = 0; i < 2000; ++i) {
        // The upper bound is left out for ints, so the values are 1, 2 and 3; the float range
        // below may include its upper bound. Over 2000 draws, missing 1 or 3 is practically
        // impossible.
        int v = r.Range(1, 4);
        ASSERT_GE(v, 1);
        ASSERT_LT(v, 4);
        sawMin |= v == 1;
        sawMaxMinus1 |= v == 3;
        float f = r.Range(-1.0f, 1.0f);
        ASSERT_GE(f, -1.0f);
        ASSERT_LE(f, 1.0f);
        ASSERT_LE(glm::length(r.InsideUnitSphere()), 1.0f);
    }
    EXPECT_TRUE(sawMin && sawMaxMinus1);
    Random a(99), b(99);
    EXPECT_EQ(a.Range(0, 1000000), b.Range(0, 1000000)) << "seeded generators replay";
}
