#include <gtest/gtest.h>

#include <fstream>

#include "support/Harness.h"

using namespace engine;

namespace {

class Controller : public Component {
    VEX_COMPONENT(Controller, Component)
public:
    struct Statics {
        int matches = 0;
    };
};

}  // namespace

TEST(World, TwoWorldsShareNoSingletonAndNoStatics) {
    vtest::TestWorld a("a"), b("b");
    {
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
    b.Step();
    EXPECT_EQ(seenA, nullptr);
    a.Step();
    EXPECT_EQ(seenA, &a.W());
}

TEST(World, PostsFromOtherThreadsRunOnTheWorldsFrame) {
    vtest::TestWorld tw;
    int value = 0;
    std::thread t([&] { tw->Post([&] { value = 7; }); });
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

TEST(Preferences, ReadBackAfterRestartAndCorruptFileFallsBack) {
    vtest::TempDir dir;
    {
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
        std::ofstream(dir.File("prefs.json")) << "{ not json";
        vtest::TestWorld tw(vtest::DefaultOptions("p", dir.Path()));
        EXPECT_EQ(tw->Prefs().GetInt("isSoundOn", 1), 1);
        EXPECT_TRUE(tw.Log().HasPart("unreadable"));
        tw->Prefs().SetInt("isSoundOn", 0);
        tw->Prefs().Save();
    }
    vtest::TestWorld tw(vtest::DefaultOptions("p", dir.Path()));
    EXPECT_EQ(tw->Prefs().GetInt("isSoundOn", 1), 0);
}

TEST(Random, RangesFollowTheirBounds) {
    Random r(7);
    EXPECT_EQ(r.Range(5, 5), 5);
    EXPECT_EQ(r.Range(5, 3), 5);
    bool sawMin = false, sawMaxMinus1 = false;
    for (int i = 0; i < 2000; ++i) {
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
