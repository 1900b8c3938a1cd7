/*
 * Checks that the collision world keeps up with transforms, collider settings, layers and
 * rigidbodies that change at any moment. A placement stamp tells whether a transform or something
 * above it was written since the stamp was taken. The fixture then puts one box under two
 * ancestors and looks at it from outside: by raycasts, which must see a change before the next
 * step, and by contact events, which are worked out in the step. The last tests pin down which
 * pairs are examined at all, so that leaving out still or unheard pairs never loses an event.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/GameObject.h"
#include "engine/physics/Physics.h"
#include "support/Harness.h"

using namespace engine;

namespace {

// Counts contact events. Trigger and collision events feed the same three counters, so a test can
// use either kind of collider without caring which one reports.
class Hits : public Component {
    VEX_COMPONENT(Hits, Component)
public:
    static void RegisterOps(OpRegistrar<Hits>& ops) {
        ops.Add("OnTriggerEnter", &Hits::Enter);
        ops.Add("OnTriggerStay", &Hits::Stay);
        ops.Add("OnTriggerExit", &Hits::Exit);
        ops.Add("OnCollisionEnter", &Hits::Enter);
        ops.Add("OnCollisionStay", &Hits::Stay);
        ops.Add("OnCollisionExit", &Hits::Exit);
    }
    int enters = 0, stays = 0, exits = 0;
    void Enter(Collider*) { ++enters; }
    void Stay(Collider*) { ++stays; }
    void Exit(Collider*) { ++exits; }
};

TEST(PlacementStamp, SeesEveryWriteUpTheChainAndReParenting) {
    vtest::TestWorld tw;
    Transform& grand = tw.Make("Grand")->GetTransform();
    Transform& parent = tw.Make("Parent", &grand)->GetTransform();
    Transform& self = tw.Make("Self", &parent)->GetTransform();
    Transform& other = tw.Make("Other")->GetTransform();

    Transform::PlacementStamp stamp;
    // A stamp that was never taken counts as changed, so a first use always leads to an update.
    EXPECT_TRUE(stamp.Changed(self)) << "never taken";
    stamp.Take(self);
    EXPECT_FALSE(stamp.Changed(self));
    EXPECT_TRUE(stamp.Changed(parent)) << "taken for another transform";

    struct Case {
        const char* what;
        std::function<void()> change;
    };
    // The cases run in order on the same transforms and build on each other. After the last one
    // the chain is self, parent, other, and grand is no longer part of it.
    const Case cases[] = {
        {"own local position", [&] { self.SetLocalPosition({1, 0, 0}); }},
        {"own world position", [&] { self.SetPosition({0, 0, 0}); }},
        {"own rotation", [&] { self.SetRotation(math::AngleAxis(10, Vec3(0, 1, 0))); }},
        {"own local euler angles", [&] { self.SetLocalEulerAngles({0, 5, 0}); }},
        {"own turn about itself", [&] { self.Rotate({0, 5, 0}); }},
        {"own scale", [&] { self.SetLocalScale({2, 2, 2}); }},
        {"parent moved", [&] { parent.Translate({0, 1, 0}); }},
        {"parent turned", [&] { parent.SetLocalRotation(math::AngleAxis(30, Vec3(1, 0, 0))); }},
        {"grandparent scaled", [&] { grand.SetLocalScale({1, 3, 1}); }},
        {"grandparent looks elsewhere", [&] { grand.LookAt({5, 0, 5}); }},
        {"re-parented, keeping the local placement", [&] { self.SetParent(&other, false); }},
        {"re-parented back", [&] { self.SetParent(&parent); }},
        {"parent re-parented to the root", [&] { parent.SetParent(nullptr, false); }},
        {"parent under another", [&] { parent.SetParent(&other, false); }},
    };
    for (const Case& c : cases) {
        // Taking the stamp before each change ties the result to that change alone; taking it
        // again afterwards shows that the new state settles.
        stamp.Take(self);
        c.change();
        EXPECT_TRUE(stamp.Changed(self)) << c.what;
        stamp.Take(self);
        EXPECT_FALSE(stamp.Changed(self)) << c.what;
    }
    // Writes elsewhere do not count.
    grand.SetPosition({9, 9, 9});
    // Grand left the chain when parent went to the root, so the move above does not concern self.
    // The order among siblings places nothing either.
    self.SetSiblingIndex(0);
    EXPECT_FALSE(stamp.Changed(self));
}

// One box at world (0, 0, 5) under two ancestors; every kind of change must reach the
// collision world before the next query and the next step.
struct ColliderSync : ::testing::Test {
    // Members are initialised in the order they are declared: the world has to come first, and
    // each parent before its child.
    vtest::TestWorld tw;
    Physics& physics = tw->Service<Physics>();
    GameObject* grand = tw.Make("Grand");
    GameObject* parent = tw.Make("Parent", &grand->GetTransform());
    GameObject* boxObject = tw.Make("Box", &parent->GetTransform());
    BoxCollider* box = nullptr;

    void SetUp() override {
        // With its size of 1 the box reaches from z 4.5 to 5.5, so a ray from the origin meets it
        // at 4.5.
        boxObject->GetTransform().SetLocalPosition({0, 0, 5});
        box = boxObject->AddComponent<BoxCollider>();
    }
    // Distance along +z from the origin to the box, -1 when the ray misses it.
    float DistanceAhead() {
        auto hit = physics.Raycast(Vec3(0), Vec3(0, 0, 1), 100);
        // A hit is never at a negative distance, so -1 can not be mistaken for one.
        return hit ? hit->distance : -1.0f;
    }
};

TEST_F(ColliderSync, EveryChangeOfPlaceOrShapeReachesQueries) {
    struct Case {
        const char* what;
        std::function<void()> change;
        float distance;
    };
    GameObject* other = tw.Make("Other");
    other->GetTransform().SetPosition({0, 0, 2});
    // The distance is the box's centre less half its depth. Moving the grandparent by 1 gives 6 -
    // 0.5 = 5.5; doubling its z scale puts the centre at 10 and the half depth at 1, so 9; a
    // quarter turn swings the box onto the x axis, out of the ray. Under the other object at z 2
    // the local 5 becomes 7, so 6.5. A depth of 3 gives 5 - 1.5 = 3.5.
    const Case cases[] = {
        {"grandparent moved", [&] { grand->GetTransform().SetPosition({0, 0, 1}); }, 5.5f},
        {"parent moved", [&] { parent->GetTransform().SetLocalPosition({0, 0, -1}); }, 3.5f},
        {"grandparent scaled", [&] { grand->GetTransform().SetLocalScale({1, 1, 2}); }, 9},
        {"grandparent turned away", [&] { grand->GetTransform().SetLocalEulerAngles({0, 90, 0}); }, -1},
        {"box re-parented", [&] { boxObject->GetTransform().SetParent(&other->GetTransform(), false); }, 6.5f},
        {"size", [&] { box->size = {1, 1, 3}; }, 3.5f},
        {"centre", [&] { box->center = {0, 0, 1}; }, 5.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the same placement, so whatever any case touches has to be put
        // back here. A new case that changes something else needs its own line.
        grand->GetTransform().SetLocalPosition(Vec3(0));
        grand->GetTransform().SetLocalRotation(math::Identity());
        grand->GetTransform().SetLocalScale(Vec3(1));
        parent->GetTransform().SetLocalPosition(Vec3(0));
        // Passing false keeps the local position (0, 0, 5), which nothing else in this reset
        // restores.
        boxObject->GetTransform().SetParent(&parent->GetTransform(), false);
        box->size = Vec3(1);
        box->center = Vec3(0);
        // The step and the check settle the starting state in the collision world first. Otherwise
        // a change that never arrives could go unnoticed.
        tw.Step();
        ASSERT_NEAR(DistanceAhead(), 4.5f, 1e-3f);
        c.change();
        // Asked twice, since a query between frames and a step may bring the shapes up to date by
        // different routes.
        EXPECT_NEAR(DistanceAhead(), c.distance, 1e-3f) << "between frames";
        tw.Step();
        EXPECT_NEAR(DistanceAhead(), c.distance, 1e-3f) << "after a step";
    }
}

TEST_F(ColliderSync, SettingsOfRoundShapesReachQueries) {
    auto* ball = tw.Make("Ball")->AddComponent<SphereCollider>();
    // The shapes stand 10 units apart in x, so each ray or point can meet only its own shape and
    // never the fixture's box.
    ball->GetTransform().SetPosition({10, 0, 5});
    auto* pill = tw.Make("Pill")->AddComponent<CapsuleCollider>();
    pill->GetTransform().SetPosition({20, 0, 5});
    auto* disc = tw.Make("Disc")->AddComponent<CircleCollider2D>();
    disc->GetTransform().SetPosition({30, 0, 0});
    auto ahead = [&](float x) {
        auto hit = physics.Raycast(Vec3(x, 0, 0), Vec3(0, 0, 1), 100);
        return hit ? hit->distance : -1.0f;
    };
    // The disc lies in the x-y plane and is found by a 2D point query instead of a ray along z.
    auto discHit = [&](float x) { return !physics.OverlapPoint2DAll(Vec2(x, 0)).empty(); };
    tw.Step();
    EXPECT_NEAR(ahead(10), 4.5f, 1e-3f);
    EXPECT_NEAR(ahead(20), 4.5f, 1e-3f) << "a standing capsule of radius 0.5";
    EXPECT_TRUE(discHit(30));
    // No step runs from here on: the queries alone must pick up the settings. The ball's front
    // moves to 5 - 2 = 3, the lying capsule's end to 5 - 1 = 4, and the disc leaves x 30 for 35.
    ball->radius = 2;
    pill->direction = 2;  // now lies along z: its end reaches 1 unit towards the origin
    disc->offset = {5, 0};
    EXPECT_NEAR(ahead(10), 3, 1e-3f);
    EXPECT_NEAR(ahead(20), 4, 1e-3f);
    EXPECT_FALSE(discHit(30));
    EXPECT_TRUE(discHit(35));
    // Half of the new height reaches towards the origin: 5 - 3 = 2.
    pill->height = 6;
    EXPECT_NEAR(ahead(20), 2, 1e-3f);
}

TEST_F(ColliderSync, MovedParentMakesAndEndsContactsInTheStep) {
    auto* log = boxObject->AddComponent<Hits>();
    auto* zone = tw.Make("Zone")->AddComponent<SphereCollider>();
    zone->isTrigger = true;
    zone->GetTransform().SetPosition({0, 0, 20});
    tw.Step();
    EXPECT_EQ(log->enters, 0);
    // Only the grandparent is written. The box at local z 5 lands on 20, right inside the zone,
    // without its own transform being touched.
    grand->GetTransform().SetPosition({0, 0, 15});
    tw.Step();
    EXPECT_EQ(log->enters, 1);
    tw.Step();
    // The parent's scale shrinks the local offset of 5 to 0.5, which takes the box well clear of
    // the zone at 20.
    parent->GetTransform().SetLocalScale({1, 1, 0.1f});  // the box goes to z 15.5
    tw.Step();
    EXPECT_EQ(log->exits, 1);
}

TEST_F(ColliderSync, AttachedRigidbodyFollowsBodiesAndParents) {
    EXPECT_EQ(box->AttachedRigidbody(), nullptr);
    auto* far = grand->AddComponent<Rigidbody>();
    far->isKinematic = true;
    EXPECT_EQ(box->AttachedRigidbody(), far);
    auto* near = parent->AddComponent<Rigidbody>();
    near->isKinematic = true;
    EXPECT_EQ(box->AttachedRigidbody(), near) << "the nearest ancestor's";
    // The raycast result has to name the same body as the collider does.
    auto hit = physics.Raycast(Vec3(0), Vec3(0, 0, 1), 100);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->rigidbody, near);
    // Destroy takes effect later, yet the body must be passed over at once; the check after the
    // step makes sure the answer stays the same when it is really gone.
    tw->Destroy(near);
    EXPECT_EQ(box->AttachedRigidbody(), far) << "one being destroyed no longer counts";
    tw.Step();
    EXPECT_EQ(box->AttachedRigidbody(), far);
    GameObject* loose = tw.Make("Loose");
    // Out of the old chain, no ancestor carries a body any more.
    boxObject->GetTransform().SetParent(&loose->GetTransform());
    EXPECT_EQ(box->AttachedRigidbody(), nullptr);
    auto* own = boxObject->AddComponent<Rigidbody>();
    EXPECT_EQ(box->AttachedRigidbody(), own);
    // Here the body goes at once, so no step is needed before the answer changes.
    tw->DestroyImmediate(own);
    EXPECT_EQ(box->AttachedRigidbody(), nullptr);
}

TEST_F(ColliderSync, ContactsReachABodyAddedLater) {
    auto* zone = tw.Make("Zone")->AddComponent<SphereCollider>();
    zone->isTrigger = true;
    zone->GetTransform().SetPosition({0, 0, 5});
    // This receiver sits on the grandparent, which has no collider. It can hear the box's contacts
    // only through a body on the same object.
    auto* rootLog = grand->AddComponent<Hits>();
    tw.Step();
    EXPECT_EQ(rootLog->enters, 0) << "no body yet: only the box's own object hears";
    grand->AddComponent<Rigidbody>()->isKinematic = true;
    // An enter is sent only when a contact begins, and this one began before the body existed.
    // Switching the box off for a step ends it, so that it can begin again with the body in place.
    boxObject->SetActive(false);
    tw.Step();
    boxObject->SetActive(true);
    tw.Step();
    EXPECT_EQ(rootLog->enters, 1) << "the body's object hears the new contact";
}

// Pairs that keep their poses between steps keep their contacts; whatever else decides a
// contact must still be looked at every step.
TEST_F(ColliderSync, StillPairsFollowLayersSwitchesAndSmallMoves) {
    auto& layers = physics.GetLayers();
    layers.Define(8, "A");
    layers.Define(9, "B");
    boxObject->SetLayer(8);
    auto* log = boxObject->AddComponent<Hits>();
    GameObject* otherObject = tw.Make("Other");
    otherObject->SetLayer(9);
    otherObject->GetTransform().SetPosition({0, 0, 5.9f});  // overlaps the box by 0.1
    auto* other = otherObject->AddComponent<BoxCollider>();
    // The first step brings the enter, the two after it a stay each, although neither box moves.
    tw.Step(3);
    EXPECT_EQ(log->enters, 1);
    EXPECT_GE(log->stays, 2) << "every step in between";
    // Nothing moves here; only the layer table changes. A pair skipped for being still would miss
    // it.
    layers.IgnoreLayerCollision(8, 9, true);
    tw.Step();
    EXPECT_EQ(log->exits, 1) << "ignored layers end the contact of two still boxes";
    layers.IgnoreLayerCollision(8, 9, false);
    tw.Step();
    EXPECT_EQ(log->enters, 2);
    otherObject->GetTransform().SetPosition({0, 0, 6.2f});  // a gap of 0.2
    tw.Step();
    EXPECT_EQ(log->exits, 2);
    tw.Step(2);
    // An exit is sent once, not again on each step spent apart.
    EXPECT_EQ(log->exits, 2);
    EXPECT_EQ(log->enters, 2);
    // The box ends at 5.5 and this one now begins at 5.45, so a small overlap is enough for a new
    // enter.
    otherObject->GetTransform().SetPosition({0, 0, 5.95f});
    tw.Step();
    EXPECT_EQ(log->enters, 3);
    other->size = {1, 1, 0.5f};  // now ends at 5.7: apart
    tw.Step();
    EXPECT_EQ(log->exits, 3);
    other->SetEnabled(false);
    // At full size it would overlap again from 5.45, but a collider that is off makes no contact.
    // The enter has to wait until it is switched on.
    other->size = Vec3(1);
    tw.Step();
    other->SetEnabled(true);
    tw.Step();
    EXPECT_EQ(log->enters, 4) << "switched back on where it overlaps";
}

// Contacts matter only through their events: a pair nobody on either side hears is never
// looked at, and one that gains a receiver starts with an enter.
TEST_F(ColliderSync, OnlyPairsSomeoneHearsAreTested) {
    GameObject* otherObject = tw.Make("Other");
    // Reaches from z 5 to 6 and so overlaps the box, which ends at 5.5. The third one ends at 4.7,
    // which leaves it touching the box only.
    otherObject->GetTransform().SetPosition({0, 0, 5.5f});
    otherObject->AddComponent<BoxCollider>();
    GameObject* thirdObject = tw.Make("Third");
    thirdObject->GetTransform().SetPosition({0, 0, 4.2f});  // overlaps the box, apart from Other
    thirdObject->AddComponent<BoxCollider>();
    tw.Step(2);
    EXPECT_EQ(physics.ContactPairsTested(), 0) << "two touching pairs, no receiver";
    // The receiver joins while the boxes already touch. The pair was not followed until now, so it
    // has to start with an enter rather than a stay.
    auto* log = otherObject->AddComponent<Hits>();
    tw.Step();
    EXPECT_EQ(physics.ContactPairsTested(), 1) << "the pair of the hearing box only";
    EXPECT_EQ(log->enters, 1);
    tw.Step();
    EXPECT_GE(log->stays, 1);
    tw->Destroy(log);
    tw.Step(2);
    // The count is that of the latest step and not a running total, so it falls back to 0 once the
    // receiver is gone.
    EXPECT_EQ(physics.ContactPairsTested(), 0);
    // A receiver on the body's object hears for the collider below it.
    auto* bodyLog = grand->AddComponent<Hits>();
    // The receiver alone is not enough, since the grandparent has no collider. The body links the
    // box to it, and with that both of the box's pairs are heard, the one with the third box for
    // the first time.
    grand->AddComponent<Rigidbody>()->isKinematic = true;
    tw.Step();
    EXPECT_EQ(physics.ContactPairsTested(), 2) << "the box's pairs, heard at its body";
    // One enter for each of the two pairs, although the boxes have been touching all along.
    EXPECT_EQ(bodyLog->enters, 2);
}

}  // namespace
