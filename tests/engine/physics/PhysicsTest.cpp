/*
 * Checks ray, sweep and overlap queries, contact events, body movement and layer rules against a
 * small test world, in 3D and 2D. The tests place colliders through one fixture, then take either
 * of two paths. Queries are called directly and must reflect transforms and enabled flags as they
 * stand at the call, while contacts come about during a world step and reach an event log on the
 * objects involved. So a test about contacts has to step the world before it reads a log. Most
 * expected distances follow from the default 3D shapes, boxes 1 unit wide and round shapes with
 * radius 0.5.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "engine/physics/Physics.h"
#include "engine/physics/RayPick.h"
#include "engine/input/PointerQueries.h"
#include "engine/GameObject.h"
#include <cmath>
#include "support/Harness.h"

using namespace engine;

namespace {

// Registers one handler per operation so that the log can tell them apart.
class EventLog : public Component {
    VEX_COMPONENT(EventLog, Component)
public:
    static void RegisterOps(OpRegistrar<EventLog>& ops) {
        ops.Add("OnTriggerEnter", &EventLog::TriggerEnter);
        ops.Add("OnTriggerStay", &EventLog::TriggerStay);
        ops.Add("OnTriggerExit", &EventLog::TriggerExit);
        ops.Add("OnCollisionEnter", &EventLog::CollisionEnter);
        ops.Add("OnCollisionExit", &EventLog::CollisionExit);
        ops.Add("OnTriggerEnter2D", &EventLog::TriggerEnter2D);
        ops.Add("OnTriggerExit2D", &EventLog::TriggerExit2D);
    }
    // Holds one entry per call in order of arrival, made of the operation, a space and the name of
    // the other collider, not of the receiver. Nothing here clears it, so counts add up over a
    // whole test.
    std::vector<std::string> events;
    // Compares whole entries, so a misspelt operation or object name counts 0 and would let an
    // expectation of 0 pass unnoticed.
    int Count(const std::string& line) const { return int(std::count(events.begin(), events.end(), line)); }
    void TriggerEnter(Collider* c) { events.push_back("TriggerEnter " + c->Name()); }
    void TriggerStay(Collider* c) { events.push_back("TriggerStay " + c->Name()); }
    void TriggerExit(Collider* c) { events.push_back("TriggerExit " + c->Name()); }
    void CollisionEnter(Collider* c) { events.push_back("CollisionEnter " + c->Name()); }
    void CollisionExit(Collider* c) { events.push_back("CollisionExit " + c->Name()); }
    void TriggerEnter2D(Collider2D* c) { events.push_back("TriggerEnter2D " + c->Name()); }
    void TriggerExit2D(Collider2D* c) { events.push_back("TriggerExit2D " + c->Name()); }
};

// The test framework builds a new fixture for each test, so layer names, ignored pairs and
// colliders set up in one test do not reach the next.
struct PhysicsFixture : ::testing::Test {
    vtest::TestWorld tw;
    // Must stay declared after tw: members are initialised in order of declaration, and this
    // initialiser already uses the world.
    Physics& physics = tw->Service<Physics>();

    // Position and layer are set before the collider is added, so the component starts out in its
    // final place and on its final layer. The returned pointer is the collider; tests reach its
    // object through GetGameObject().
    template <class C = BoxCollider>
    C* Add(const std::string& name, const Vec3& pos, int layer = 0) {
        GameObject* go = tw.Make(name);
        go->GetTransform().SetPosition(pos);
        go->SetLayer(layer);
        return go->AddComponent<C>();
    }
};

// The colliders are added far to near, Wall, Zombie, Zone, so the near to far results below cannot
// come from the order of creation. Behind lies at negative z and must stay out of every answer for
// a ray along positive z.
TEST_F(PhysicsFixture, RaycastHitsNearestColliderAllowedByMask) {
    physics.GetLayers().Define(8, "Environment");
    physics.GetLayers().Define(9, "Zombie");
    Add("Wall", {0, 0, 10}, 8);
    Add("Zombie", {0, 0, 5}, 9);
    auto* zone = Add("Zone", {0, 0, 2});
    zone->isTrigger = true;
    Add("Behind", {0, 0, -5});

    struct Case {
        LayerMask mask;
        QueryTriggers triggers;
        const char* expected;
        float distance;
    };
    const LayerMask env = physics.GetLayers().GetMask({"Environment"});
    const LayerMask envZombie = physics.GetLayers().GetMask({"Environment", "Zombie"});
    // Each row removes the nearest remaining hit. The unit boxes start half a unit before their
    // centres: Zone at 2 - 0.5 = 1.5, Zombie at 4.5, Wall at 9.5. In the two UseGlobal rows the
    // mask already leaves out Zone, which is on layer 0, so the outcome does not depend on the
    // global trigger setting.
    for (const Case& c : {Case{kAllLayers, QueryTriggers::Collide, "Zone", 1.5f},
                          Case{kAllLayers, QueryTriggers::Ignore, "Zombie", 4.5f},
                          Case{envZombie, QueryTriggers::UseGlobal, "Zombie", 4.5f},
                          Case{env, QueryTriggers::UseGlobal, "Wall", 9.5f}}) {
        auto hit = physics.Raycast(Vec3(0), Vec3(0, 0, 1), 100, c.mask, c.triggers);
        ASSERT_TRUE(hit) << c.expected;
        EXPECT_EQ(hit->gameObject->Name(), c.expected);
        EXPECT_NEAR(hit->distance, c.distance, 1e-3f);
        // The ray starts at the origin and runs along z, so the z of the hit point equals the
        // distance. The normal points back towards the start of the ray, hence -1.
        EXPECT_NEAR(hit->point.z, c.distance, 1e-3f);
        EXPECT_NEAR(hit->normal.z, -1, 1e-3f);
    }
    EXPECT_FALSE(physics.Raycast(Vec3(0), Vec3(0, 0, 1), 1.4f)) << "the zone starts at 1.5";
    // An unknown layer name adds no bit, which leaves the mask 0, and a zero mask matches no layer
    // rather than all of them.
    EXPECT_FALSE(physics.Raycast(Vec3(0), Vec3(0, 0, 1), 100, physics.GetLayers().GetMask({"Nope"})));

    // Without a mask or trigger argument the query covers all three layers and includes the
    // trigger, so Zone is counted here.
    auto all = physics.RaycastAll(Vec3(0), Vec3(0, 0, 1), 100);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].gameObject->Name(), "Zone");
    EXPECT_EQ(all[1].gameObject->Name(), "Zombie");
    EXPECT_EQ(all[2].gameObject->Name(), "Wall");

    // A ray starting inside a collider passes out of it unreported.
    auto fromInside = physics.RaycastAll(Vec3(0, 0, 5), Vec3(0, 0, 1), 100, kAllLayers, QueryTriggers::Ignore);
    ASSERT_EQ(fromInside.size(), 1u);
    EXPECT_EQ(fromInside[0].gameObject->Name(), "Wall");

    // The line runs from z 20 back to 0 and so meets the far face of Wall at 10.5, giving 20 -
    // 10.5 = 9.5. The distance is in world units, not a fraction of the line.
    auto line = physics.Linecast(Vec3(0, 0, 20), Vec3(0, 0, 0), kAllLayers, QueryTriggers::Ignore);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->gameObject->Name(), "Wall");
    EXPECT_NEAR(line->distance, 9.5f, 1e-3f);
}

TEST_F(PhysicsFixture, QueriesFollowMovedAndDisabledColliders) {
    auto* box = Add("Box", {0, 0, 5});
    ASSERT_TRUE(physics.Raycast(Vec3(0), Vec3(0, 0, 1), 10));
    // No step follows the move, so the query itself has to take up the new transform. A position
    // cached at the last step would still report a hit here.
    box->GetTransform().SetPosition({3, 0, 5});
    EXPECT_FALSE(physics.Raycast(Vec3(0), Vec3(0, 0, 1), 10)) << "between frames a query sees the new place";
    box->GetTransform().SetPosition({0, 0, 5});
    box->SetEnabled(false);
    EXPECT_FALSE(physics.Raycast(Vec3(0), Vec3(0, 0, 1), 10));
    box->SetEnabled(true);
    EXPECT_TRUE(physics.Raycast(Vec3(0), Vec3(0, 0, 1), 10));
    // Switches off the whole object, where the lines above switched off the component alone.
    // Either one must hide the collider from queries.
    box->GetGameObject().SetActive(false);
    EXPECT_FALSE(physics.Raycast(Vec3(0), Vec3(0, 0, 1), 10));
    // The object is made active again first, so that the miss after the step is owed to the
    // destruction and not to the inactive state.
    box->GetGameObject().SetActive(true);
    tw->Destroy(&box->GetGameObject());
    tw.Step();
    EXPECT_FALSE(physics.Raycast(Vec3(0), Vec3(0, 0, 1), 10));
    EXPECT_EQ(physics.ColliderCount(), 0);
}

// The shapes stand apart from each other, so each ray can meet a single one and its distance
// checks just that shape's scale, offset or axis.
TEST_F(PhysicsFixture, ScaledRotatedAndOffsetShapes) {
    auto* box = Add("Box", {0, 0, 10});
    box->size = {2, 2, 2};
    // Scale multiplies size: 2 * 3 = 6 along z, half of which is 3, so the near face is at 10 - 3
    // = 7.
    box->GetTransform().SetLocalScale({1, 1, 3});
    auto* sphere = Add<SphereCollider>("Ball", {10, 0, 0});
    // The offset moves the sphere's centre to z 2 and its surface starts at z 1, which is 6 units
    // from the ray start at z -5.
    sphere->center = {0, 0, 2};
    sphere->radius = 1;
    auto* cap = Add<CapsuleCollider>("Cap", {0, 10, 0});
    cap->radius = 0.5f;
    // Height includes both round caps. The segment between the cap centres reaches 4 / 2 - 0.5 =
    // 1.5 either way, and the caps add 0.5, so the capsule ends at x 2. The rays at x 1.9 and 2.1
    // pass just inside and just outside that end.
    cap->height = 4;
    cap->direction = 0;  // lies along x

    auto hit = physics.Raycast(Vec3(0), Vec3(0, 0, 1), 100);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 7, 1e-3f);
    hit = physics.Raycast(Vec3(10, 0, -5), Vec3(0, 0, 1), 100);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 6, 1e-3f);
    hit = physics.Raycast(Vec3(1.9f, 20, 0), Vec3(0, -1, 0), 100);
    ASSERT_TRUE(hit) << "the capsule reaches 2 units along x";
    EXPECT_EQ(hit->gameObject->Name(), "Cap");
    EXPECT_FALSE(physics.Raycast(Vec3(2.1f, 20, 0), Vec3(0, -1, 0), 100));
    Vec3 p1, p2;
    cap->GetEndPoints(p1, p2);
    EXPECT_NEAR(p1.x, -1.5f, 1e-4f);
    EXPECT_NEAR(p2.x, 1.5f, 1e-4f);
}

// BoxA and TriggerE both begin 2.5 from the centre, BallB at 2.9, CapC at 3.5 and FarD at 9.5. The
// radii 2.4, 2.6 and 3.6 are chosen to fall between these values, away from exact touching.
TEST_F(PhysicsFixture, OverlapSphereFindsTouchingShapesInEnableOrder) {
    Add("BoxA", {3, 0, 0});                             // face at x 2.5
    Add<SphereCollider>("BallB", {-3.4f, 0, 0});        // surface at 2.9 from the centre
    auto* cap = Add<CapsuleCollider>("CapC", {0, 0, 4});  // side at z 3.5
    cap->height = 6;
    auto* far = Add("FarD", {0, 0, -10});
    (void)far;
    auto* trig = Add("TriggerE", {0, -3, 0});
    trig->isTrigger = true;

    auto names = [](const std::vector<Collider*>& cs) {
        std::vector<std::string> out;
        for (auto* c : cs) out.push_back(c->Name());
        return out;
    };
    EXPECT_EQ(names(physics.OverlapSphere(Vec3(0), 2.4f)), std::vector<std::string>{});
    EXPECT_EQ(names(physics.OverlapSphere(Vec3(0), 2.6f)), (std::vector<std::string>{"BoxA", "TriggerE"}));
    // TriggerE is nearer than BallB and CapC yet comes last, because overlap results keep the
    // order in which colliders were enabled and are not sorted by distance.
    EXPECT_EQ(names(physics.OverlapSphere(Vec3(0), 3.6f)), (std::vector<std::string>{"BoxA", "BallB", "CapC", "TriggerE"}));
    EXPECT_EQ(names(physics.OverlapSphere(Vec3(0), 3.6f, kAllLayers, QueryTriggers::Ignore)),
              (std::vector<std::string>{"BoxA", "BallB", "CapC"}));
    EXPECT_TRUE(physics.CheckSphere(Vec3(0), 2.6f));
    EXPECT_FALSE(physics.CheckSphere(Vec3(0), 2.4f));
}

// Sweeps differ from 3D rays here: a shape already overlapped at the start is reported at distance
// 0, where a ray starting inside a collider skips it. A caller that sweeps its own capsule
// therefore gets itself as the first hit and has to filter it out.
TEST_F(PhysicsFixture, CapsuleCastReportsShapesItStartsInside) {
    physics.GetLayers().Define(9, "Zombie");
    const LayerMask zombies = physics.GetLayers().GetMask({"Zombie"});
    auto* self = Add<CapsuleCollider>("Healer", {0, 1, 0}, 9);
    self->height = 2;
    Add<CapsuleCollider>("Near", {0, 1, 6}, 9)->height = 2;
    Add<CapsuleCollider>("Far", {0, 1, 15}, 9)->height = 2;
    Add<CapsuleCollider>("OutOfReach", {0, 1, 30}, 9)->height = 2;
    Add<CapsuleCollider>("Aside", {5, 1, 6}, 9)->height = 2;
    Add("Crate", {0, 1, 3});  // another layer

    Vec3 p1, p2;
    self->GetEndPoints(p1, p2);
    auto hits = physics.CapsuleCastAll(p1, p2, 0.5f, Vec3(0, 0, 1), 20, zombies);
    // Of the five capsules on the layer, OutOfReach would be met at 30 - 1 = 29, past the limit of
    // 20, and Aside is 5 units off the path, where the two radii add up to only 1.
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].gameObject->Name(), "Healer");
    EXPECT_EQ(hits[0].distance, 0);
    EXPECT_EQ(hits[1].gameObject->Name(), "Near");
    // Contact comes when the centres are two radii apart: 6 - 0.5 - 0.5 = 5 for Near, and 15 - 1 =
    // 14 for Far.
    EXPECT_NEAR(hits[1].distance, 5, 1e-2f);
    EXPECT_EQ(hits[2].gameObject->Name(), "Far");
    EXPECT_NEAR(hits[2].distance, 14, 1e-2f);

    auto first = physics.CapsuleCast(p1, p2, 0.5f, Vec3(0, 0, 1), 20, zombies);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->gameObject->Name(), "Healer");
    // The start is shifted by 0.1 along the sweep. Crate's near face is at 2.5, so the free path
    // is 2.5 - 0.1 - 0.5 = 1.9.
    auto crate = physics.CapsuleCast(p1 + Vec3(0, 0, 0.1f), p2 + Vec3(0, 0, 0.1f), 0.5f, Vec3(0, 0, 1), 20,
                                     physics.GetLayers().GetMask({"Default"}));
    ASSERT_TRUE(crate);
    EXPECT_EQ(crate->gameObject->Name(), "Crate");
    EXPECT_NEAR(crate->distance, 1.9f, 1e-2f);

    // From z -3 the sphere meets Healer after 3 - 1 = 2 and Near after 9 - 1 = 8, while Far would
    // need 17 and the sweep ends at 10.
    auto sphere = physics.SphereCastAll(Vec3(0, 1, -3), 0.5f, Vec3(0, 0, 1), 10, zombies);
    ASSERT_EQ(sphere.size(), 2u);
    EXPECT_EQ(sphere[0].gameObject->Name(), "Healer");
    EXPECT_NEAR(sphere[0].distance, 2, 1e-2f);
    EXPECT_EQ(sphere[1].gameObject->Name(), "Near");
}

TEST_F(PhysicsFixture, TriggerReportsEnterOnceAndExitOnce) {
    auto* zone = Add("Zone", {0, 0, 0});
    zone->isTrigger = true;
    auto* zoneLog = zone->GetGameObject().AddComponent<EventLog>();
    auto* ball = Add<SphereCollider>("Ball", {-5, 0, 0});
    auto* body = ball->GetGameObject().AddComponent<Rigidbody>();
    // A kinematic body is moved by MovePosition alone, so the ball keeps its height and the steps
    // stay exactly 0.5.
    body->isKinematic = true;
    auto* ballLog = ball->GetGameObject().AddComponent<EventLog>();

    // The ball goes from x -4.5 to x 5. Zone and ball overlap while the centre is within 1 unit of
    // the origin, so x -0.5, 0 and 0.5 are certain overlaps, and the last steps are well clear,
    // which leaves room for the exit to arrive.
    for (int i = 0; i < 20; ++i) {  // crosses the zone in steps of 0.5
        body->MovePosition(Vec3(-5 + 0.5f * float(i + 1), 0, 0));
        tw.Step();
    }
    EXPECT_EQ(zoneLog->Count("TriggerEnter Ball"), 1);
    EXPECT_EQ(zoneLog->Count("TriggerExit Ball"), 1);
    EXPECT_EQ(ballLog->Count("TriggerEnter Zone"), 1);
    EXPECT_EQ(ballLog->Count("TriggerExit Zone"), 1);
    EXPECT_GT(zoneLog->Count("TriggerStay Ball"), 0);
    EXPECT_EQ(zoneLog->Count("CollisionEnter Ball"), 0);
    // Enter comes first, exit last.
    EXPECT_EQ(zoneLog->events.front(), "TriggerEnter Ball");
    EXPECT_EQ(zoneLog->events.back(), "TriggerExit Ball");
}

// A contact lasts only while both colliders are active and enabled. Hiding the volume ends it, so
// showing it again over a fighter who never moved must report a fresh enter, or the second swing
// would not register.
TEST_F(PhysicsFixture, VolumeShownOverABodyInsideCountsAsANewContact) {
    auto* fighter = Add<CapsuleCollider>("Fighter", {0, 1, 0});
    auto* fighterLog = fighter->GetGameObject().AddComponent<EventLog>();
    auto* volume = Add("MeleeAttackCollider", {0, 1, 0.5f});
    volume->isTrigger = true;
    auto* volumeLog = volume->GetGameObject().AddComponent<EventLog>();
    // Hidden before the first step, so that no contact can form ahead of the swings.
    volume->GetGameObject().SetActive(false);
    tw.Step(2);
    EXPECT_TRUE(volumeLog->events.empty());

    for (int swing = 0; swing < 2; ++swing) {
        volume->GetGameObject().SetActive(true);
        tw.Step(3);
        volume->GetGameObject().SetActive(false);
        tw.Step(2);
    }
    EXPECT_EQ(volumeLog->Count("TriggerEnter Fighter"), 2) << "shown twice, hit twice";
    EXPECT_EQ(fighterLog->Count("TriggerEnter MeleeAttackCollider"), 2);
    // The fighter hears the volume leave (the volume's own object is inactive by then).
    EXPECT_EQ(fighterLog->Count("TriggerExit MeleeAttackCollider"), 2);

    // The same with the component switched off and on within one frame.
    volume->GetGameObject().SetActive(true);
    tw.Step();
    // No step runs between the two calls, so comparing the enabled flag from one step to the next
    // would miss the switch. The physics has to drop the contact when the component is disabled.
    // The count goes from 2 to 3 when the volume is shown again and to 4 after this toggle.
    volume->SetEnabled(false);
    volume->SetEnabled(true);
    tw.Step();
    EXPECT_EQ(volumeLog->Count("TriggerEnter Fighter"), 4);
}

// Unlike a collider that is merely hidden, a destroyed one causes no exit event on the other side.
// A receiver that keeps its own list of touching objects cannot rely on an exit to remove it.
TEST_F(PhysicsFixture, DestroyedColliderEndsItsContactsQuietly) {
    auto* zone = Add("Zone", {0, 0, 0});
    zone->isTrigger = true;
    auto* log = zone->GetGameObject().AddComponent<EventLog>();
    auto* coin = Add<SphereCollider>("Coin", {0, 0, 0});
    tw.Step();
    ASSERT_EQ(log->Count("TriggerEnter Coin"), 1);
    tw->Destroy(&coin->GetGameObject());
    tw.Step(3);
    EXPECT_EQ(log->Count("TriggerExit Coin"), 0) << "a destroyed collider is never handed out";
    EXPECT_EQ(physics.ColliderCount(), 1);
}

// A pickup that takes itself away on its first contact with a fighter.
class Pickup : public Component {
    VEX_COMPONENT(Pickup, Component)
public:
    static void RegisterOps(OpRegistrar<Pickup>& ops) { ops.Add("OnTriggerEnter", &Pickup::Touch); }
    int taken = 0;
    void Touch(Collider* other) {
        // The wall in the test overlaps the pickup as well but has no such tag, so its contact
        // must leave the pickup alone.
        if (!other->GetGameObject().CompareTag("Player")) return;
        ++taken;
        // Runs while contact events are still being delivered, so the sender must cope with a
        // collider and its receivers going away before the remaining contacts are handled.
        GetWorld().Destroy(&GetGameObject());
    }
};

TEST_F(PhysicsFixture, ReceiversMayDestroyDuringDelivery) {
    auto* pickup = Add<SphereCollider>("Item_Bomb_Show", {0, 0, 0});
    pickup->isTrigger = true;
    auto* p = pickup->GetGameObject().AddComponent<Pickup>();
    // A Ref turns false once its target is destroyed, so it can be tested after the step, when the
    // plain pointer p may no longer be used.
    Ref<Pickup> ref(p);
    auto* wall = Add("Wall", {0, 0, 0.5f});
    (void)wall;
    auto* fighter = Add<CapsuleCollider>("Fighter", {0, 0, -0.5f});
    fighter->GetGameObject().SetTag("Player");
    tw.Step();
    EXPECT_FALSE(ref);
    tw.Step(2);
    // Wall and Fighter remain; the pickup's collider is gone from the count.
    EXPECT_EQ(physics.ColliderCount(), 2);
}

// A and B have centres 0.5 apart with radii of 0.5, and the two walls overlap by half a unit, so
// both pairs would touch if the rules did not silence them.
TEST_F(PhysicsFixture, LayerMatrixAndStaticPairsSilenceContacts) {
    physics.GetLayers().Define(9, "Zombie");
    physics.GetLayers().IgnoreLayerCollision(9, 9);
    auto* a = Add<SphereCollider>("A", {0, 0, 0}, 9);
    auto* logA = a->GetGameObject().AddComponent<EventLog>();
    Add<SphereCollider>("B", {0.5f, 0, 0}, 9);
    auto* wall1 = Add("Wall1", {0, 5, 0});
    wall1->isStatic = true;
    auto* logWall = wall1->GetGameObject().AddComponent<EventLog>();
    auto* wall2 = Add("Wall2", {0.5f, 5, 0});
    wall2->isStatic = true;
    // The sphere's lowest point is 5.9 - 0.5 = 5.4, which is 0.1 below the wall's top at 5.5. One
    // side of this pair is not static, and that is enough for a report although neither has a
    // body.
    Add<SphereCollider>("C", {0, 5.9f, 0});  // touches Wall1 from above
    tw.Step(2);
    EXPECT_TRUE(logA->events.empty());
    EXPECT_EQ(logWall->Count("CollisionEnter C"), 1);
    EXPECT_EQ(logWall->Count("CollisionEnter Wall2"), 0);

    // Nothing has moved since the last step, so the enter that follows comes from the changed
    // matrix alone.
    physics.GetLayers().IgnoreLayerCollision(9, 9, false);
    tw.Step();
    EXPECT_EQ(logA->Count("CollisionEnter B"), 1) << "the matrix is read at every step";
}

TEST_F(PhysicsFixture, TwoDimensionalContactsStayAmongThemselves) {
    auto* item = Add<CircleCollider2D>("Item", {0, 0, 0});
    item->isTrigger = true;
    auto* log = item->GetGameObject().AddComponent<EventLog>();
    auto* box = Add<BoxCollider2D>("Box2D", {3, 0, 50});  // z plays no part in 2D
    // Shares its centre with the 2D item. Any contact between the two kinds of collider would show
    // up in the log after the first step.
    Add<SphereCollider>("Ball3D", {0, 0, 0});
    tw.Step();
    EXPECT_TRUE(log->events.empty());
    box->GetTransform().SetPosition({0.9f, 0, 0});
    tw.Step();
    // Comparing the whole list also proves that no 3D event was sent along with the 2D one.
    EXPECT_EQ(log->events, std::vector<std::string>{"TriggerEnter2D Box2D"});
    box->GetTransform().SetPosition({1.6f, 0, 0});
    tw.Step();
    EXPECT_EQ(log->Count("TriggerExit2D Box2D"), 1);
    EXPECT_FALSE(physics.Raycast(Vec3(3, 0, -5), Vec3(0, 0, 1), 100)) << "2D colliders are not in 3D queries";
}

TEST_F(PhysicsFixture, FallingBodyLandsOnTheGround) {
    // The box is 1 high around y -0.5, which puts its top at y 0. The coin, with radius 0.25, must
    // therefore come to rest with its centre at y 0.25.
    auto* ground = Add("Ground", {0, -0.5f, 0});
    ground->size = {20, 1, 20};
    ground->isStatic = true;
    auto* coin = Add<SphereCollider>("Coin", {0, 4, 0});
    coin->radius = 0.25f;
    auto* coinLog = coin->GetGameObject().AddComponent<EventLog>();
    auto* body = coin->GetGameObject().AddComponent<Rigidbody>();
    tw.StepSeconds(3);
    EXPECT_NEAR(coin->GetTransform().Position().y, 0.25f, 0.01f);
    // The velocity is compared exactly, so a landed body has to be set to rest, not left with a
    // small remainder of its fall.
    EXPECT_EQ(body->velocity, Vec3(0));
    // A single enter in three seconds means the resting coin keeps its contact and does not
    // flicker in and out of it.
    EXPECT_EQ(coinLog->Count("CollisionEnter Ground"), 1);

    // A kinematic body goes exactly where it is told, in the physics step.
    body->isKinematic = true;
    body->MovePosition({2, 1, 2});
    // The move is only a request until the next step. Here y is compared with itself, so this line
    // checks that x and z are still unchanged.
    EXPECT_EQ(coin->GetTransform().Position(), Vec3(0, coin->GetTransform().Position().y, 0));
    tw.Step();
    EXPECT_EQ(coin->GetTransform().Position(), Vec3(2, 1, 2));
    // Destroys just the Rigidbody component; the coin's object and its collider stay in the world.
    tw->Destroy(body);
    tw.Step();
    EXPECT_EQ(coin->GetTransform().Position(), Vec3(2, 1, 2)) << "without its body it no longer falls";
}

TEST_F(PhysicsFixture, CollidersOfOneBodyDoNotTouchAndReportToTheBody) {
    GameObject* root = tw.Make("Rocket");
    // Being kinematic keeps the rocket from falling, so the children are still at the origin when
    // the step looks for contacts.
    root->AddComponent<Rigidbody>()->isKinematic = true;
    auto* rootLog = root->AddComponent<EventLog>();
    GameObject* nose = tw.Make("Nose", &root->GetTransform());
    nose->AddComponent<SphereCollider>();
    GameObject* tail = tw.Make("Tail", &root->GetTransform());
    tail->AddComponent<SphereCollider>();
    // The near face is at 0.9 - 0.5 = 0.4, inside the children's radius of 0.5, so both of them
    // touch it.
    auto* target = Add("Target", {0, 0, 0.9f});
    target->isTrigger = true;
    tw.Step();
    // The root has no collider of its own, yet its log gets the events, because contacts of child
    // colliders go to the object that carries the body. Two equal entries mean that contacts are
    // not merged per body, so a handler that deals damage would run twice.
    EXPECT_EQ(rootLog->events, (std::vector<std::string>{"TriggerEnter Target", "TriggerEnter Target"}))
        << "once per collider of the body";
    // Both children sit in the same place; they still are one body.
    EXPECT_EQ(rootLog->Count("CollisionEnter Tail"), 0);
}

TEST_F(PhysicsFixture, LayersByNameAndSettingsFile) {
    Layers& layers = physics.GetLayers();
    EXPECT_EQ(layers.NameToLayer("Default"), 0);
    EXPECT_EQ(layers.NameToLayer("Missing"), -1);
    EXPECT_TRUE(layers.Define(12, "Pickup"));
    EXPECT_FALSE(layers.Define(13, "Pickup")) << "a name belongs to one layer";
    // Layer numbers run from 0 to 31, one for each bit of the mask, so 32 is refused.
    EXPECT_FALSE(layers.Define(32, "Past"));
    EXPECT_EQ(layers.LayerToName(12), "Pickup");
    // Missing is skipped without spoiling the other names: 1 + 4096 = 4097.
    EXPECT_EQ(layers.GetMask({"Default", "Pickup", "Missing"}), (1u << 0) | (1u << 12));

    vtest::TempDir dir;
    {
        // The stream is a temporary that ends with its statement, so the file is flushed and
        // closed before LoadSettings reads it.
        std::ofstream(dir.File("good.json")) << R"({"layers": {"8": "Environment", "9": "Zombie"},
            "ignoreLayerCollisions": [["Zombie", "Zombie"]]})";
        std::ofstream(dir.File("bad.json")) << R"({"layers": {"x": "Oops"}, "ignoreLayerCollisions": [["Zombie", "Ghost"]]})";
    }
    EXPECT_TRUE(physics.LoadSettings(dir.File("good.json")));
    EXPECT_EQ(layers.NameToLayer("Zombie"), 9);
    EXPECT_TRUE(layers.GetIgnoreLayerCollision(9, 9));
    EXPECT_FALSE(layers.GetIgnoreLayerCollision(8, 9));
    // A bad entry makes the load return false but does not stop the reading: the two log checks
    // below need both the layer key that is no number and the pair with an unknown name to be
    // reported from a single call.
    EXPECT_FALSE(physics.LoadSettings(dir.File("bad.json")));
    EXPECT_TRUE(tw.Log().HasPart("field 'layers.x'"));
    EXPECT_TRUE(tw.Log().HasPart("field 'ignoreLayerCollisions[0]'"));
}

TEST_F(PhysicsFixture, RayPickGoesThroughThePhysicsOfTheWorld) {
    Add("Near", {0, 0, 3});
    Add("Far", {0, 0, 8});
    RayPicker pick = MakeRayPicker(tw.W());
    auto hits = pick(Ray{Vec3(0, 0, -10), Vec3(0, 0, 1)}, kPickDistance, kAllLayers);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].gameObject->Name(), "Near");
    EXPECT_EQ(Pick(tw.W(), Ray{Vec3(0, 0, -10), Vec3(0, 0, 1)})->gameObject->Name(), "Near");
    // Near's front face is at 2.5, which is 12.5 from the start at z -10, so a limit of 5 ends the
    // ray long before it.
    EXPECT_FALSE(Pick(tw.W(), Ray{Vec3(0, 0, -10), Vec3(0, 0, 1)}, 5));
}

// The different z values of the shapes must have no effect on any answer. Unlike the 3D rays, a 2D
// ray that starts inside a shape reports it, at distance 0.
TEST_F(PhysicsFixture, TwoDimensionalRaysAndPointsAreExactOnTheShapes) {
    auto* box = Add<BoxCollider2D>("Box", {4, 0, 7});
    box->size = {2, 2};
    // The half diagonal of a 2 by 2 box is sqrt 2, about 1.414, so the corner lies near x 2.586.
    // The ray limited to 2 stops short of it.
    box->GetTransform().SetEulerAngles({0, 0, 45});  // a diamond: its corner reaches x = 4 - sqrt 2
    auto* circle = Add<CircleCollider2D>("Circle", {0, 3, -2});
    circle->radius = 1;
    auto* zone = Add<BoxCollider2D>("Zone", {0, 0, 0});
    zone->size = {1, 1};
    zone->isTrigger = true;
    Add("Solid3D", {2, 0, 0});  // 3D colliders are not in the plane

    struct Case {
        Vec2 origin, direction;
        float maxDistance;
        QueryTriggers triggers;
        std::vector<std::pair<std::string, float>> expected;
    };
    const float corner = 4 - std::sqrt(2.0f);
    // The rows with a zero direction and zero distance act as point tests. A point is in the
    // diamond if its offsets from the centre add up to at most 1.414: 0 + 1.3 is inside, 0.9 + 0.9
    // = 1.8 is not. For the circle around (0, 3), 0.49 + 0.49 = 0.98 is within the squared radius
    // of 1 and 0.64 + 0.64 = 1.28 is beyond it.
    for (const Case& c : {
             Case{{0, 0}, {1, 0}, 100, QueryTriggers::Collide, {{"Zone", 0}, {"Box", corner}}},
             Case{{0, 0}, {5, 0}, 100, QueryTriggers::Ignore, {{"Box", corner}}},  // length of the direction is ignored
             Case{{0, 0}, {1, 0}, 2, QueryTriggers::Ignore, {}},
             Case{{0, 0}, {0, 1}, 100, QueryTriggers::Ignore, {{"Circle", 2}}},
             Case{{0, 0}, {0, -1}, 100, QueryTriggers::Ignore, {}},
             Case{{4, 1.3f}, {0, 0}, 0, QueryTriggers::Collide, {{"Box", 0}}},   // inside the diamond's upper corner
             Case{{4.9f, 0.9f}, {0, 0}, 0, QueryTriggers::Collide, {}},         // inside the unturned box, outside the diamond
             Case{{0.7f, 3.7f}, {0, 0}, 0, QueryTriggers::Collide, {{"Circle", 0}}},
             Case{{0.8f, 3.8f}, {0, 0}, 0, QueryTriggers::Collide, {}},
         }) {
        std::vector<std::pair<std::string, float>> got;
        for (const RaycastHit& h : physics.Raycast2DAll(c.origin, c.direction, c.maxDistance, kAllLayers, c.triggers))
            got.emplace_back(h.gameObject->Name(), h.distance);
        // Has to be an ASSERT: the loop below indexes both lists by the same i and would read past
        // the end of the shorter one.
        ASSERT_EQ(got.size(), c.expected.size()) << c.origin.x << "," << c.origin.y;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].first, c.expected[i].first);
            EXPECT_NEAR(got[i].second, c.expected[i].second, 1e-4f);
        }
    }

    // A collider switched off or moved is seen as it is now.
    EXPECT_EQ(physics.OverlapPoint2DAll({0, 0}).size(), 1u);
    zone->SetEnabled(false);
    EXPECT_TRUE(physics.OverlapPoint2DAll({0, 0}).empty());
    circle->GetTransform().SetPosition({0, 0, 0});
    ASSERT_EQ(physics.OverlapPoint2DAll({0.5f, 0.5f}).size(), 1u);
    EXPECT_EQ(physics.OverlapPoint2DAll({0.5f, 0.5f})[0], circle);
    // Bad numbers answer nothing rather than everything.
    EXPECT_TRUE(physics.Raycast2DAll({std::nanf(""), 0}, {1, 0}).empty());
    EXPECT_TRUE(physics.Raycast2DAll({0, 0}, {1, 0}, std::nanf("")).empty());
}

TEST_F(PhysicsFixture, PointerQueriesSeeTheTwoDimensionalColliders) {
    auto* a = Add<BoxCollider2D>("A", {0, 0, 0});
    auto* b = Add<CircleCollider2D>("B", {0, 0, 0});
    b->radius = 3;
    auto& q = tw->Service<PointerQueries>();
    // A zero direction must work as a point test even with an infinite distance, whose product
    // with zero would be NaN. Both shapes contain the point, and A, added first, is expected
    // first.
    auto hits = q.Raycast2D({0.2f, 0.2f}, {0, 0}, kInfiniteDistance);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].object, &a->GetGameObject());
    EXPECT_EQ(hits[1].object, &b->GetGameObject());
    // The point is about 3.54 from the centre, outside the circle of radius 3 but inside the
    // square around it, so a check of bounds alone would fail here.
    EXPECT_TRUE(q.Raycast2D({2.5f, 2.5f}, {0, 0}, kInfiniteDistance).empty());
}

}  // namespace
