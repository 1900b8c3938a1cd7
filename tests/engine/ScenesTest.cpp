/*
 * Switches scenes in a test world and checks which objects go, which stay and when. The fixture
 * registers two builder functions, and loading a scene by name runs its builder on the world to
 * create the objects. Loads are either direct or asynchronous, where the operation can be held
 * back before activation. Objects marked to survive move to a scene of their own that loads leave
 * alone. The last test covers resource templates, which build a copy through a registered function
 * in much the same way.
 */
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "support/Harness.h"

using namespace engine;

namespace {

class CountOnAwake : public Component {
    VEX_COMPONENT(CountOnAwake, Component)
public:
    // Counts itself too, so a lone instance reads 1.
    void Awake() override {
        // Sees how many of its kind exist when it is created.
        seen = GetWorld().CountObjectsOfType<CountOnAwake>();
    }
    // -1 means Awake has not run, as a real count is at least 1.
    int seen = -1;
};

// Empty on purpose: a test needs some component on which to call Delay.
class Loader : public Component {
    VEX_COMPONENT(Loader, Component)
};

}  // namespace

class ScenesTest : public ::testing::Test {
protected:
    // Registering stores the builders without running them, so a test starts with neither scene
    // loaded.
    void SetUp() override {
        tw->Scenes().Register("One", [](World& w, Scene&) { w.CreateObject("InOne"); });
        tw->Scenes().Register("Two", [](World& w, Scene&) {
            GameObject* g = w.CreateObject("InTwo");
            g->AddComponent<CountOnAwake>();
        });
    }
    vtest::TestWorld tw;
};

TEST_F(ScenesTest, AsyncLoadWithHeldActivation) {
    tw->Scenes().Load("One");
    ASSERT_EQ(tw->Scenes().ActiveName(), "One");
    std::vector<std::string> loaded;
    // Subscribed after "One" is loaded, so that load is not in the list and "Two" is the one entry
    // expected.
    int token = tw->Scenes().SubscribeLoaded([&](Scene& s) { loaded.push_back(s.Name()); });
    auto op = tw->Scenes().LoadAsync("Two");
    // Has to be set before a frame runs, or the load could activate at once.
    op->allowSceneActivation = false;
    tw.Step(3);
    // 0.9 is where a finished but held load waits; the old scene and its objects stay in use until
    // activation is allowed.
    EXPECT_FLOAT_EQ(op->Progress(), 0.9f);
    EXPECT_FALSE(op->IsDone());
    EXPECT_EQ(tw->Scenes().ActiveName(), "One");
    EXPECT_NE(tw->Find("InOne"), nullptr);
    op->allowSceneActivation = true;
    tw.Step();
    EXPECT_TRUE(op->IsDone());
    EXPECT_EQ(tw->Scenes().ActiveName(), "Two");
    EXPECT_EQ(tw->Find("InOne"), nullptr);
    EXPECT_NE(tw->Find("InTwo"), nullptr);
    EXPECT_EQ(loaded, (std::vector<std::string>{"Two"}));
    tw->Scenes().UnsubscribeLoaded(token);
    // Loads a scene after unsubscribing: the list must stay at one entry.
    tw->Scenes().Load("One");
    EXPECT_EQ(loaded.size(), 1u);
}

TEST_F(ScenesTest, SurvivorsStayAcrossLoads) {
    tw->Scenes().Load("One");
    GameObject* keep = tw.Make("Keeper");
    GameObject* child = tw.Make("KeeperChild", &keep->GetTransform());
    // Called on the child, yet Keeper has to survive as well, since a child cannot stay without
    // its parent.
    tw->DontDestroyOnLoad(child);  // moves its root
    tw->Scenes().Load("Two");
    tw.Step();
    EXPECT_EQ(tw->Find("Keeper"), keep);
    EXPECT_EQ(tw->Find("KeeperChild"), child);
    EXPECT_EQ(keep->GetScene(), &tw->Scenes().Survivors());
}

TEST_F(ScenesTest, ObjectDestroyedThisFrameIsGoneBeforeTheNextScenesAwake) {
    tw->Scenes().Load("One");
    GameObject* old = tw.Make("Old");
    old->AddComponent<CountOnAwake>();
    tw->DontDestroyOnLoad(old);
    // During one frame: destroy the survivor and ask for the scene whose object counts.
    auto* driver = tw.Make("Driver")->AddComponent<Loader>();
    // A zero delay runs inside the next frame, so the destroy and the load are both requested
    // while that frame is under way.
    driver->Delay(0, [&] {
        tw->Destroy(old);
        tw->Scenes().Load("Two");
    });
    tw.Step(2);
    auto* fresh = tw->FindObjectOfType<CountOnAwake>();
    ASSERT_NE(fresh, nullptr);
    // 1 is the new object counting itself. Had Old still been there when the new scene was built,
    // it would read 2.
    EXPECT_EQ(fresh->seen, 1);
}

TEST_F(ScenesTest, UnknownSceneLogsAndChangesNothing) {
    tw->Scenes().Load("One");
    EXPECT_FALSE(tw->Scenes().Load("Nowhere"));
    // A failed async load still returns an operation, already done and carrying an error, so a
    // caller can use it without a null check.
    auto op = tw->Scenes().LoadAsync("Nowhere");
    EXPECT_TRUE(op->IsDone());
    EXPECT_FALSE(op->Error().empty());
    tw.Step();
    EXPECT_EQ(tw->Scenes().ActiveName(), "One");
    // One error from the direct load and one from the async load.
    EXPECT_EQ(tw.Log().Count(LogLevel::Error), 2);
}

TEST(Resources, TemplatesInstantiateWithCopyNameAndMissingOnesLog) {
    vtest::TestWorld tw;
    tw->GetResources().RegisterTemplate("Effects/Spark", [](GameObject& root) {
        root.GetTransform().SetLocalScale({2, 2, 2});
        root.GetWorld().CreateObject("Glow", &root.GetTransform());
    });
    GameObject* parent = tw.Make("Holder");
    parent->GetTransform().SetPosition({1, 2, 3});
    GameObject* copy = tw->GetResources().Instantiate("Effects/Spark", &parent->GetTransform());
    ASSERT_NE(copy, nullptr);
    // The copy takes the last part of the path as its name, plus "(Clone)".
    EXPECT_EQ(copy->Name(), "Spark(Clone)");
    EXPECT_EQ(copy->GetTransform().Parent(), &parent->GetTransform());
    // The template sets no position, so the copy sits at its parent's origin.
    EXPECT_EQ(copy->GetTransform().Position(), Vec3(1, 2, 3));
    EXPECT_EQ(copy->GetTransform().ChildCount(), 1);

    EXPECT_EQ(tw->GetResources().Instantiate("Effects/Missing"), nullptr);
    EXPECT_TRUE(tw.Log().Has(LogLevel::Error, "Resources: no template at \"Effects/Missing\""));
    // Neither a path that climbs out with ".." nor an absolute one gives a result.
    EXPECT_FALSE(tw->GetResources().LoadText("../etc/passwd").has_value());
    EXPECT_FALSE(tw->GetResources().ContentFile("/etc/passwd").has_value());
}
