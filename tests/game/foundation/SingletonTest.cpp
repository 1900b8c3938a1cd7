/*
 * Exercises a per-world singleton component: Instance() adopts a copy already in the world or
 * creates a named object, and later calls return the same one until it is destroyed. Each test
 * builds its own world. The static calls answer for whichever world is current, which the tests
 * with two worlds select through a scoped Use() guard.
 */
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "game/foundation/Singleton.h"
#include "support/Harness.h"

using namespace game;

namespace {

class Other;

// Records what its creation hook saw, so tests can check lookups made while the instance is still
// being created.
class Controller : public Singleton<Controller> {
    VEX_COMPONENT(Controller, Singleton<Controller>)

public:
    // Reached through StaticsOf, so each world has its own count instead of one shared by the
    // process.
    struct Statics {
        int awakes = 0;
    };
    static Statics& S() { return StaticsOf<Controller>(); }
    void Awake() override;
    Controller* seenFromAwake = nullptr;
    Other* otherFromAwake = nullptr;
};

class Other : public Singleton<Other> {
    VEX_COMPONENT(Other, Singleton<Other>)
};

// Defined after Other because Other::Instance() needs the complete type.
void Controller::Awake() {
    S().awakes++;
    // The creation hook may look up its own type (the lock is re-entrant) and other types.
    seenFromAwake = Controller::Instance();
    otherFromAwake = Other::Instance();
}

// Scenes are registered per world, so each test that loads one calls this first on its own world.
void RegisterScenes(engine::World& w) {
    w.Scenes().Register("WithController", [](engine::World& world, engine::Scene&) {
        world.CreateObject("SceneController")->AddComponent<Controller>();
    });
    w.Scenes().Register("Empty", [](engine::World&, engine::Scene&) {});
}

}  // namespace

TEST(Singleton, CreatesOneNamedSurvivorOnFirstUse) {
    vtest::TestWorld tw;
    RegisterScenes(tw.W());
    Controller* c = Controller::Instance();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetGameObject().Name(), "(singleton) Controller");
    EXPECT_EQ(c->seenFromAwake, c);
    ASSERT_NE(c->otherFromAwake, nullptr);
    EXPECT_EQ(c->otherFromAwake->GetGameObject().Name(), "(singleton) Other");
    EXPECT_EQ(Controller::Instance(), c);
    EXPECT_EQ(Controller::S().awakes, 1);

    // The created singleton has to outlive the change of scene and keep its identity, without a
    // second copy appearing.
    tw->Scenes().Load("Empty");
    tw.Step();
    EXPECT_EQ(Controller::Instance(), c);
    EXPECT_EQ(tw->CountObjectsOfType<Controller>(), 1);
}

TEST(Singleton, PicksUpTheSceneCopyAndLooksAgainWhenItsSceneGoes) {
    vtest::TestWorld tw;
    RegisterScenes(tw.W());
    tw->Scenes().Load("WithController");
    Controller* sceneCopy = Controller::Instance();
    ASSERT_NE(sceneCopy, nullptr);
    EXPECT_EQ(sceneCopy->GetGameObject().Name(), "SceneController");
    EXPECT_EQ(tw->CountObjectsOfType<Controller>(), 1);
    const int sceneCopyId = sceneCopy->InstanceId();  // the new copy may reuse the old one's memory

    tw->Scenes().Load("WithController");  // a new copy replaces the old scene's
    Controller* next = Controller::Instance();
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next->InstanceId(), sceneCopyId);
    EXPECT_EQ(next->GetGameObject().Name(), "SceneController");

    // No scene copy is left after this load, so the next lookup falls back to creating one.
    tw->Scenes().Load("Empty");
    Controller* created = Controller::Instance();
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->GetGameObject().Name(), "(singleton) Controller");
}

TEST(Singleton, TwoSceneCopiesGiveOneOfThemAndCreateNothing) {
    vtest::TestWorld tw;
    tw.Make("A")->AddComponent<Other>();
    tw.Make("B")->AddComponent<Other>();
    // Duplicates are tolerated: the first one made is returned, both stay alive, and the log
    // reports how many there are.
    Other* c = Other::Instance();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetGameObject().Name(), "A");
    EXPECT_EQ(tw->CountObjectsOfType<Other>(), 2);
    EXPECT_TRUE(tw.Log().HasPart("2 live Other components"));
}

TEST(Singleton, ADestroyedInstanceIsNotReturnedAgain) {
    vtest::TestWorld tw;
    // The Ref reads as false once its object is destroyed, where a raw pointer would dangle.
    engine::Ref<Controller> c = Controller::Instance();
    int firstId = c->InstanceId();
    tw->Destroy(&c->GetGameObject());
    tw.Step();
    EXPECT_FALSE(c);
    Controller* next = Controller::Instance();
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next->InstanceId(), firstId);
    EXPECT_EQ(tw->CountObjectsOfType<Controller>(), 1);
}

TEST(Singleton, EachWorldHasItsOwnInstanceAndStatics) {
    vtest::TestWorld a("a");
    vtest::TestWorld b("b");
    Controller* inB = nullptr;
    {
        auto use = b.Use();
        inB = Controller::Instance();
        // Overwrites the 1 that creation left in b; reading 1 in a afterwards shows that the
        // counts are separate.
        Controller::S().awakes = 10;
    }
    auto use = a.Use();
    Controller* inA = Controller::Instance();
    EXPECT_NE(inA, inB);
    EXPECT_EQ(&inA->GetWorld(), &a.W());
    EXPECT_EQ(Controller::S().awakes, 1);
}

TEST(Singleton, TheAnswerFollowsTheCurrentWorldAndItsReplacements) {
    vtest::TestWorld a("a");
    vtest::TestWorld b("b");
    Controller* inA = nullptr;
    Controller* inB = nullptr;
    {
        auto use = a.Use();
        inA = Controller::Instance();
    }
    {
        auto use = b.Use();
        inB = Controller::Instance();
    }
    for (int i = 0; i < 2; ++i) {  // switching back and forth gives each world its own
        {
            auto use = a.Use();
            EXPECT_EQ(Controller::Instance(), inA);
        }
        auto use = b.Use();
        EXPECT_EQ(Controller::Instance(), inB);
    }
    // Worlds made one after another (often at the same address) each get an instance of their own.
    for (int round = 0; round < 3; ++round) {
        // Built and destroyed in every round, so an instance or count remembered by address would
        // show up as a wrong world or an awake count other than 1.
        vtest::TestWorld next("next");
        auto use = next.Use();
        Controller* c = Controller::Instance();
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(&c->GetWorld(), &next.W());
        EXPECT_EQ(Controller::S().awakes, 1);
    }
}
