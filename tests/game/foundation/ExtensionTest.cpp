/*
 * Drives delayed actions, child lookup and placement, and named object pools through a real engine
 * world instead of mocks. A test acts first and then steps the world by frames or seconds, because
 * timers and destruction only take effect while the world runs. Callbacks write into locals
 * captured by reference, so the test body must outlive the steps that fire them. The pool tests
 * reach the pools through the Extension instance, while waits and child helpers are static calls.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/Engine.h"
#include "game/foundation/Extension.h"
#include "game/foundation/Master.h"
#include "support/Harness.h"

using namespace game;
using engine::GameObject;
using engine::Vec3;

namespace {

class Owner : public engine::Component {
    VEX_COMPONENT(Owner, engine::Component)
};

// Must run before a test names "Effects/Bullet". The half scale and the quarter turn differ from a
// new object's defaults, so a test can tell a kept template value from an overwritten one.
void RegisterBullet(engine::World& w) {
    w.GetResources().RegisterTemplate("Effects/Bullet", [](GameObject& root) {
        root.GetTransform().SetLocalScale(Vec3(0.5f, 0.5f, 0.5f));
        root.GetTransform().SetLocalRotation(engine::math::FromEuler(Vec3(0, 90, 0)));
        root.GetWorld().CreateObject("Trail", &root.GetTransform());
    });
}

}  // namespace

TEST(WaitAndDo, RunsLaterNeverDuringTheCall) {
    vtest::TestWorld tw;
    int runs = 0;
    // A delay of 0 still waits for the next frame: the counter is 0 right after the call and 1
    // after one step. The five further steps show that the action does not repeat.
    Extension::WaitAndDo(0, [&] { ++runs; });
    EXPECT_EQ(runs, 0);
    tw.Step();
    EXPECT_EQ(runs, 1);
    tw.Step(5);
    EXPECT_EQ(runs, 1);
}

TEST(WaitAndDo, GameTimeStandsStillAtScaleZeroRealTimeGoesOn) {
    vtest::TestWorld tw;
    bool game = false, real = false;
    // With the scale at 0 only the second wait, whose last argument selects real time, can
    // advance. It is still pending at 1.9 s and has fired at 2.1 s.
    tw->GetTime().timeScale = 0;
    Extension::WaitAndDo(2, [&] { game = true; });
    Extension::WaitAndDo(2, [&] { real = true; }, nullptr, true);
    tw.StepSeconds(1.9f);
    EXPECT_FALSE(real);
    tw.StepSeconds(0.2f);
    EXPECT_TRUE(real);
    tw.StepSeconds(10);
    EXPECT_FALSE(game);
    // Ten more real seconds added nothing to the game-time wait, so it needs its 2 s of scaled
    // time from here on.
    tw->GetTime().timeScale = 1;
    tw.StepSeconds(2.1f);
    EXPECT_TRUE(game);
}

TEST(WaitAndDo, IsTiedToItsOwnersLife) {
    vtest::TestWorld tw;
    Owner* destroyed = tw.Make("Screen")->AddComponent<Owner>();
    Owner* hidden = tw.Make("Panel")->AddComponent<Owner>();
    Owner* kept = tw.Make("Fighter")->AddComponent<Owner>();
    // Each action adds its own decimal digit, so the sum tells which ones ran: 100 means that only
    // the kept owner's did, while 111 would mean that all three ran.
    int runs = 0;
    Extension::WaitAndDo(1, [&] { runs += 1; }, destroyed);
    Extension::WaitAndDo(1, [&] { runs += 10; }, hidden);
    Extension::WaitAndDo(1, [&] { runs += 100; }, kept);
    // One frame passes with all three owners alive and active, so the next two lines interrupt
    // waits already under way rather than calls refused at the start.
    tw.Step();
    tw->Destroy(&destroyed->GetGameObject());
    hidden->GetGameObject().SetActive(false);
    tw.StepSeconds(2);
    EXPECT_EQ(runs, 100);
}

TEST(WaitAndDo, AnOwnerInactiveAtTheCallIsNamedInAWarning) {
    vtest::TestWorld tw;
    GameObject* menu = tw.Make("Menu");
    Owner* hidden = tw.Make("Panel", &menu->GetTransform())->AddComponent<Owner>();
    // Switching off the parent makes the panel inactive through the hierarchy, although its own
    // flag was not touched.
    menu->SetActive(false);
    bool ran = false;
    Extension::WaitAndDo(0.1f, [&] { ran = true; }, hidden);
    // The owner is active again long before the 0.1 s could pass, yet the action stays dropped:
    // its state at the moment of the call decides.
    menu->SetActive(true);
    tw.StepSeconds(1);
    EXPECT_FALSE(ran);
    // The message names the component type and the object's full path. The drop counts as a
    // warning, so the error count has to stay at zero.
    EXPECT_TRUE(tw->GetLog().Has(engine::LogLevel::Warning,
                                 "Extension.WaitAndDo: the owner Owner on \"Menu/Panel\" is inactive; the action is dropped"));
    EXPECT_EQ(tw->GetLog().Count(engine::LogLevel::Error), 0);
}

TEST(WaitAndDo, ALiveOwnerCarriesTheActionWithoutAUtilityInstance) {
    vtest::TestWorld tw;
    Owner* owner = tw.Make("Owner")->AddComponent<Owner>();
    bool ran = false;
    Extension::WaitAndDo(0.5f, [&] { ran = true; }, owner);
    tw.StepSeconds(1);
    EXPECT_TRUE(ran);
    // The owner itself ran the wait, so no Master was created on the side.
    EXPECT_EQ(tw->CountObjectsOfType<Master>(), 0);
    // Without an owner the app-wide object's utility instance carries it.
    bool ownerless = false;
    Extension::WaitAndDo(0.5f, [&] { ownerless = true; });
    EXPECT_EQ(tw->CountObjectsOfType<Master>(), 1);
    // The scene changes while the 0.5 s wait is pending. The action still runs, so its carrier has
    // to survive a scene load.
    tw->Scenes().Register("Next", [](engine::World&, engine::Scene&) {});
    tw->Scenes().Load("Next");
    tw.StepSeconds(1);
    EXPECT_TRUE(ownerless);
}

TEST(Children, GetChildByNameSearchesTreesAndScenes) {
    vtest::TestWorld tw;
    // Builds Root > A > Hidden > A, with the third object inactive. The name "A" occurs twice, so
    // the order of the search shows in the result.
    GameObject* root = tw.Make("Root");
    GameObject* a = tw.Make("A", &root->GetTransform());
    GameObject* hidden = tw.Make("Hidden", &a->GetTransform());
    tw.Make("A", &hidden->GetTransform());
    hidden->SetActive(false);
    EXPECT_EQ(Extension::GetChildByName(root, "Hidden", false), hidden);
    EXPECT_EQ(Extension::GetChildByName(root, "A", false), a);  // an object before its children
    EXPECT_EQ(Extension::GetChildByName(root, "Root", false), root);
    // Names compare by case, so the lower-case spelling finds nothing even with the last argument
    // on.
    EXPECT_EQ(Extension::GetChildByName(root, "hidden", true), nullptr);
    EXPECT_EQ(Extension::GetChildByName(nullptr, "Hidden", false), nullptr);
    // Without a root the last argument decides: false gives null, true searches the scene and also
    // reaches the inactive object.
    EXPECT_EQ(Extension::GetChildByName(nullptr, "Hidden", true), hidden);
    EXPECT_EQ(Extension::GetChildByName(nullptr, "Missing", true), nullptr);
}

TEST(Children, AddChildPlacesTheCopy) {
    vtest::TestWorld tw;
    RegisterBullet(tw.W());
    GameObject* parent = tw.Make("Parent");
    parent->GetTransform().SetPosition(Vec3(10, 0, 0));
    GameObject* marker = tw.Make("Marker");
    marker->GetTransform().SetPosition(Vec3(1, 2, 3));

    // A scale of -1 keeps the template's 0.5. The local position is zero and the template's
    // quarter turn is dropped, so the copy lines up with its parent.
    GameObject* own = Extension::AddChild(parent, "Effects/Bullet", -1);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->Name(), "Bullet(Clone)");
    EXPECT_EQ(own->GetTransform().Parent(), &parent->GetTransform());
    EXPECT_EQ(own->GetTransform().LocalScale(), Vec3(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(own->GetTransform().LocalPosition(), Vec3(0, 0, 0));
    EXPECT_EQ(own->GetTransform().LocalRotation(), engine::Quat(1, 0, 0, 0));

    // A given scale replaces the template's: 2 gives 2, not 2 × 0.5 = 1. The marker sets the world
    // position, so under a parent at x = 10 the copy's local x has to be -9.
    GameObject* scaled = Extension::AddChild(parent, "Effects/Bullet", 2, &marker->GetTransform());
    EXPECT_EQ(scaled->GetTransform().LocalScale(), Vec3(2, 2, 2));
    Vec3 p = scaled->GetTransform().Position();
    EXPECT_NEAR(p.x, 1, 1e-5);
    EXPECT_NEAR(p.y, 2, 1e-5);
    EXPECT_NEAR(p.z, 3, 1e-5);

    EXPECT_EQ(Extension::AddChild(parent, "Effects/Missing", 1), nullptr);
    // The cast selects the overload that takes a Template pointer. A null template gives null,
    // just as an unregistered path does.
    EXPECT_EQ(Extension::AddChild(parent, static_cast<const engine::Template*>(nullptr), 1), nullptr);
}

TEST(Children, ClearAllChildsTakesEffectAtTheEndOfTheFrame) {
    vtest::TestWorld tw;
    GameObject* list = tw.Make("List");
    tw.Make("Row1", &list->GetTransform());
    tw.Make("Row2", &list->GetTransform());
    Extension::ClearAllChilds(list);
    // Destruction is deferred, so the rows can still be found until the frame ends. Code that
    // refills a list right after clearing it sees old and new children together.
    EXPECT_NE(Extension::GetChildByName(list, "Row1", false), nullptr);
    tw.Step();
    EXPECT_EQ(list->GetTransform().ChildCount(), 0);
    EXPECT_TRUE(list->IsAlive());
}

TEST(Pools, TakeReturnAndReplace) {
    vtest::TestWorld tw;
    RegisterBullet(tw.W());
    Extension* ext = Extension::Instance();
    ASSERT_NE(ext, nullptr);
    GameObject* holder = tw.Make("Holder");
    ext->CreateObjectPool("Bullet", "Effects/Bullet", 10, holder, Vec3(5, 0, 0), -1);
    EXPECT_EQ(holder->GetTransform().ChildCount(), 10);

    // Ten distinct pointers prove that no copy was handed out twice. The eleventh request gets
    // null, because the pool does not grow on demand.
    std::set<GameObject*> taken;
    for (int i = 0; i < 10; ++i) {
        GameObject* go = ext->GetObjectInPool("Bullet", 0, true);
        ASSERT_NE(go, nullptr);
        EXPECT_TRUE(go->ActiveSelf());
        EXPECT_EQ(go->GetTransform().Position().x, 5);
        taken.insert(go);
    }
    EXPECT_EQ(taken.size(), 10u);
    EXPECT_EQ(ext->GetObjectInPool("Bullet", 0, true), nullptr);
    // The set is ordered by address, so this is an arbitrary copy. Once returned it is the only
    // free one, which makes the next take predictable.
    GameObject* back = *taken.begin();
    ext->ReturnObjectToPool("Bullet", back);
    EXPECT_FALSE(back->ActiveSelf());
    EXPECT_EQ(ext->GetObjectInPool("Bullet", 0, false), back);
    EXPECT_EQ(ext->GetObjectInPool("Unknown", 0, true), nullptr);

    // The name is used again while all ten earlier copies are out, so the size of 2 covers just
    // the new ones. Their scale of 3 replaces the template's 0.5.
    ext->CreateObjectPool("Bullet", "Effects/Bullet", 2, nullptr, Vec3(0, 0, 0), 3);
    EXPECT_EQ(ext->PoolSize("Bullet"), 2);
    GameObject* fresh = ext->GetObjectInPool("Bullet", 0, true);
    EXPECT_FALSE(taken.count(fresh));
    EXPECT_EQ(fresh->GetTransform().LocalScale(), Vec3(3, 3, 3));
    EXPECT_EQ(holder->GetTransform().ChildCount(), 10);  // the first list's copies stay in the scene
}

TEST(Pools, TimedReturnsHappenOnceAndNeverHandOutACopyTwice) {
    vtest::TestWorld tw;
    RegisterBullet(tw.W());
    Extension* ext = Extension::Instance();
    ext->CreateObjectPool("Fx", "Effects/Bullet", 1, nullptr, Vec3(0, 0, 0), -1);
    int returned = 0;
    // The second argument is the time in seconds until the copy goes back by itself, and the
    // callback runs at that return.
    GameObject* go = ext->GetObjectInPool("Fx", 1, true, [&] { ++returned; });
    ASSERT_NE(go, nullptr);
    tw.StepSeconds(1.1f);
    EXPECT_EQ(returned, 1);
    EXPECT_FALSE(go->ActiveSelf());
    EXPECT_EQ(ext->PoolSize("Fx"), 1);

    // Returned by hand while its timer waits: listed once, and the timer no longer fires.
    go = ext->GetObjectInPool("Fx", 1, true, [&] { ++returned; });
    ext->ReturnObjectToPool("Fx", go);
    // The second return of the same copy must not list it again, or two callers could later
    // receive one object. The two takes below confirm it: the first succeeds and the second gets
    // null.
    ext->ReturnObjectToPool("Fx", go);
    // Twice the timer's length passes without a second callback, so the return by hand cancelled
    // it.
    tw.StepSeconds(2);
    EXPECT_EQ(ext->PoolSize("Fx"), 1);
    EXPECT_EQ(returned, 1);
    EXPECT_EQ(ext->GetObjectInPool("Fx", 0, true), go);
    EXPECT_EQ(ext->GetObjectInPool("Fx", 0, true), nullptr);

    // A copy destroyed while in the pool is skipped.
    ext->ReturnObjectToPool("Fx", go);
    tw->Destroy(go);
    // The step lets the destruction finish. The dead copy was the only entry, so the take yields
    // null instead of a stale pointer.
    tw.Step();
    EXPECT_EQ(ext->GetObjectInPool("Fx", 0, true), nullptr);
}
