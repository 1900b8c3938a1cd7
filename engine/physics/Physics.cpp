/*
 * Finds contacts and answers spatial queries with Bullet's collision world, while the motion of
 * bodies is worked out here. A step moves the bodies, syncs each registered collider's shape and
 * pose into Bullet, runs the narrowphase, compares the touching pairs with those of the step
 * before and sends the enter, stay and exit messages. Queries sync first; 3D ones then take
 * candidates from the broadphase and test them more closely, while 2D ones go through the entries
 * directly. Each entry's address is its Bullet object's user pointer, so an entry must stay in
 * place while registered.
 */
#include "engine/physics/Physics.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "engine/GameObject.h"
#include "engine/World.h"
#include "engine/Resources.h"

namespace engine {

namespace {

// 2D shapes are prisms this deep along z, so that any two in the plane meet.
constexpr float k2DDepth = 1000.0f;
// Contact points closer than this count as touching.
constexpr float kTouchDistance = 1e-3f;
// Rays and sweeps are cut at this length when given an infinite distance.
constexpr float kMaxQueryDistance = 100000.0f;
// Lower limit for the radii and half sides given to Bullet, so a collider scaled to zero still
// gets a shape with some volume. The ray and sphere tests written here use the unclamped
// WorldShape.
constexpr float kMinExtent = 1e-4f;

btVector3 Bt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
Vec3 V(const btVector3& v) { return Vec3(float(v.x()), float(v.y()), float(v.z())); }
// Bullet takes the quaternion as x, y, z, w, while Quat's constructor takes w first.
btQuaternion Bt(const Quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
btTransform BtTransform(const Vec3& p, const Quat& q) { return btTransform(Bt(q), Bt(p)); }

// Position and rotation are left out on purpose: a new pose only moves the Bullet object, while a
// difference found here makes Sync build a new shape.
bool SameDims(const WorldShape& a, const WorldShape& b) {
    return a.kind == b.kind && a.halfExtents == b.halfExtents && a.radius == b.radius && a.halfHeight == b.halfHeight;
}

std::unique_ptr<btCollisionShape> MakeShape(const WorldShape& s) {
    switch (s.kind) {
        case ShapeKind::Sphere:
            return std::make_unique<btSphereShape>(std::max(s.radius, kMinExtent));
        case ShapeKind::Capsule:
            // Bullet wants the full distance between the cap centres, which is twice halfHeight.
            return std::make_unique<btCapsuleShape>(std::max(s.radius, kMinExtent), s.halfHeight * 2);
        case ShapeKind::Circle2D:
            return std::make_unique<btCylinderShapeZ>(btVector3(std::max(s.radius, kMinExtent), std::max(s.radius, kMinExtent), k2DDepth));
        case ShapeKind::Box:
        case ShapeKind::Box2D: {
            Vec3 h = glm::max(s.halfExtents, Vec3(kMinExtent));
            // Set after the clamp, so the depth along z is the same for each 2D box whatever its
            // own z extent.
            if (s.kind == ShapeKind::Box2D) h.z = k2DDepth;
            auto box = std::make_unique<btBoxShape>(Bt(h));
            // The margin lies inside the box; keep it smaller than the thinnest side.
            box->setMargin(std::min(0.04f, 0.5f * std::min({h.x, h.y, h.z})));
            return box;
        }
    }
    return nullptr;
}

}  // namespace

namespace detail {

// The Bullet side of one registered collider. Impl::entries owns it through a unique_ptr, while
// the collider's `entry` and the object's user pointer refer to it by address, so vector growth
// must not move the entry itself.
struct PhysicsEntry {
    Collider* collider = nullptr;
    // Contacts copy this reference, not the raw pointer, so that an exit sent a step later can
    // tell whether the collider still exists.
    Ref<Collider> ref;
    int id = 0;  // the collider's instance id: enable order of components, for stable results
    bool twoD = false;
    bool isStatic = false;
    Rigidbody* body = nullptr;  // refreshed at every sync
    btCollisionObject object;
    std::unique_ptr<btCollisionShape> shape;
    WorldShape shapeNow;
    bool hasShape = false;
    // What shapeNow was made from: while both hold, the shape needs no new look.
    Collider::ShapeSettings settings;
    Transform::PlacementStamp placed;
    uint64_t movedAt = 0;  // Physics::Impl::passes when Bullet last got a new pose or shape
    // Whether a component of its object or of its body's object takes contact events, as of
    // the world's structure version `receiversAt` (0: not yet known).
    bool receives = false;
    uint64_t receiversAt = 0;
};

}  // namespace detail

using detail::PhysicsEntry;

// Register stores the entry as the user pointer. An object without one, such as the probe in
// Sweep, gives null.
static PhysicsEntry* EntryOf(const btCollisionObject* o) { return static_cast<PhysicsEntry*>(o->getUserPointer()); }

struct Physics::Impl {
    Physics& owner;

    // One collision world for 3D colliders and one for 2D ones.
    struct Space;
    class Dispatcher : public btCollisionDispatcher {
    public:
        Dispatcher(btCollisionConfiguration* c, Impl& i) : btCollisionDispatcher(c), impl(i) { setNearCallback(&Near); }
        // Bullet's own check covers activation and flags; PairAllowed then applies the rules on
        // objects, bodies, layers and listeners.
        bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
            return btCollisionDispatcher::needsCollision(a, b) && impl.PairAllowed(*EntryOf(a), *EntryOf(b));
        }
        // The narrowphase of a pair depends only on the two poses and shapes: when neither
        // changed since the last pass tested the pair, its contact points still hold.
        static void Near(btBroadphasePair& pair, btCollisionDispatcher& d, const btDispatcherInfo& info) {
            auto& self = static_cast<Dispatcher&>(d);
            auto* a = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
            auto* b = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
            // A refused pair is not recorded in testedNow, so once it is allowed again Unchanged
            // fails and it gets a full test.
            if (!self.needsCollision(a, b)) return;
            PhysicsEntry& ea = *EntryOf(a);
            PhysicsEntry& eb = *EntryOf(b);
            // Skipping the callback leaves the pair's manifold as the last pass filled it; Detect
            // has kept those points under the same condition.
            if (!self.impl.Unchanged(ea, eb)) btCollisionDispatcher::defaultNearCallback(pair, d, info);
            // Recorded even when the narrowphase was skipped. Otherwise a resting pair would drop
            // out of testedBefore and be computed again every second step.
            self.impl.testedNow.push_back(Key(ea.id, eb.id));
        }

        Impl& impl;
    };
    static btDefaultCollisionConstructionInfo PoolSizes(int pairs) {
        // Small pools keep a world cheap to make; they grow on demand.
        btDefaultCollisionConstructionInfo info;
        info.m_defaultMaxPersistentManifoldPoolSize = pairs;
        info.m_defaultMaxCollisionAlgorithmPoolSize = pairs;
        return info;
    }
    // The order of members matters: the dispatcher takes the address of config, and the world
    // those of all three before it. C++ builds members in declaration order and destroys them in
    // reverse, so the world goes first.
    struct Space {
        btDefaultCollisionConfiguration config;
        Dispatcher dispatcher;
        btDbvtBroadphase broadphase;
        btCollisionWorld world;
        Space(Impl& i, int pairs) : config(PoolSizes(pairs)), dispatcher(&config, i), world(&dispatcher, &broadphase, &config) {
            // Bullet then refreshes boxes only for active objects. Static entries are put to sleep
            // in AddToSpace, so Sync must update their boxes itself when they move.
            world.setForceUpdateAllAabbs(false);
        }
    };
    Space space3;
    Space space2;

    // The order is not stable, since Unregister swaps the last entry into the gap. Results that
    // need a fixed order are sorted by id.
    std::vector<std::unique_ptr<PhysicsEntry>> entries;
    std::vector<Ref<Rigidbody>> bodies;

    struct Contact {
        Ref<Collider> a, b;  // a has the lower id
        bool trigger = false;
        bool twoD = false;
    };
    // The pairs touching at the last step, keyed by Key(). The map's key order lets StepContacts
    // merge it with the sorted list of new contacts.
    std::map<uint64_t, Contact> contacts;
    // Narrowphase passes so far (one per step), and the pairs the last and the current one tested.
    uint64_t passes = 0;
    std::vector<uint64_t> testedBefore, testedNow;

    bool Unchanged(const PhysicsEntry& a, const PhysicsEntry& b) const {
        // Sync stamps movedAt with the number of the last pass, and StepContacts raises `passes`
        // before detecting. An entry moved after pass 5 carries 5: pass 6 sees 5 + 1 >= 6 and
        // tests again, pass 7 sees 6 >= 7 fail and may reuse the points.
        if (a.movedAt + 1 >= passes || b.movedAt + 1 >= passes) return false;
        // Standing still is not enough: a pair the last pass did not test has no current points to
        // reuse. The search needs testedBefore sorted, which StepContacts sees to.
        return std::binary_search(testedBefore.begin(), testedBefore.end(), Key(a.id, b.id));
    }
    std::vector<Contact> pendingExits;  // contacts of colliders that left between steps
    int syncedFrame = -1;

    explicit Impl(Physics& p) : owner(p), space3(*this, 256), space2(*this, 32) {}
    ~Impl() {
        // `entries` is declared after the spaces and so is destroyed before them. Without this
        // loop the worlds would be left holding pointers to freed objects.
        for (auto& e : entries) SpaceOf(*e).world.removeCollisionObject(&e->object);
    }

    Space& SpaceOf(const PhysicsEntry& e) { return e.twoD ? space2 : space3; }

    // One key for a pair in either order, with the lower id in the high half: Key(7, 3) and Key(3,
    // 7) both give 3 << 32 | 7. The casts through uint32_t keep a negative id from spilling its
    // sign bits into the other half.
    static uint64_t Key(int a, int b) {
        if (a > b) std::swap(a, b);
        return (uint64_t(uint32_t(a)) << 32) | uint32_t(b);
    }

    // Asked by the dispatcher before the narrowphase and by Detect when it reads the manifolds. It
    // relies on `body` as the last sync left it.
    bool PairAllowed(PhysicsEntry& a, PhysicsEntry& b) {
        if (a.isStatic && b.isStatic) return false;
        const GameObject& ga = a.collider->GetGameObject();
        const GameObject& gb = b.collider->GetGameObject();
        if (&ga == &gb) return false;
        // The null check keeps two colliders without a body from counting as parts of one body.
        if (a.body && a.body == b.body) return false;
        if (!owner.layers.Collide(ga.Layer(), gb.Layer())) return false;
        // A contact only matters through its events: with nobody to hear them on either side
        // the pair's contact points are never computed.
        return Receives(a) || Receives(b);
    }

    static constexpr OpName kContactOps[] = {
        "OnCollisionEnter",   "OnCollisionStay",   "OnCollisionExit",   "OnTriggerEnter",   "OnTriggerStay",   "OnTriggerExit",
        "OnCollisionEnter2D", "OnCollisionStay2D", "OnCollisionExit2D", "OnTriggerEnter2D", "OnTriggerStay2D", "OnTriggerExit2D"};
    // Joins the name bits of all twelve contact operations, so that TakesContacts can pass over a
    // component with one MayHave test instead of twelve lookups.
    static constexpr uint64_t ContactOpBits() {
        uint64_t bits = 0;
        for (const OpName& n : kContactOps) bits |= OpTable::NameBit(n.hash);
        return bits;
    }
    static bool TakesContacts(const GameObject& g) {
        for (const auto& c : g.Components()) {
            if (!c->IsAlive()) continue;
            const OpTable& ops = c->Ops();
            if (!ops.MayHave(ContactOpBits())) continue;
            for (const OpName& n : kContactOps)
                if (ops.Find(n)) return true;
        }
        return false;
    }
    // The answer is kept for as long as the world's structure version stays the same, because this
    // runs for each candidate pair in each step. The body's object is searched only when it
    // differs from the collider's own, which has been searched already.
    bool Receives(PhysicsEntry& e) {
        uint64_t version = owner.world.StructureVersion();
        if (e.receiversAt != version) {
            const GameObject& g = e.collider->GetGameObject();
            e.receives = TakesContacts(g) || (e.body && &e.body->GetGameObject() != &g && TakesContacts(e.body->GetGameObject()));
            e.receiversAt = version;
        }
        return e.receives;
    }

    // An explicit Collide wins; UseGlobal follows the owner's queriesHitTriggers flag, and any
    // other value leaves triggers out.
    bool HitsTriggers(QueryTriggers t) const {
        return t == QueryTriggers::Collide || (t == QueryTriggers::UseGlobal && owner.queriesHitTriggers);
    }

    // The filter for 3D queries, which is why 2D entries are refused outright. The & 31 keeps the
    // shift inside the 32 bits of the mask. With kDefaultRaycastLayers a collider on layer 2 finds
    // its bit clear and is passed over.
    static bool Accepts(const PhysicsEntry& e, LayerMask mask, bool triggers) {
        if (e.twoD) return false;
        if (!triggers && e.collider->isTrigger) return false;
        return (mask >> (e.collider->GetGameObject().Layer() & 31)) & 1u;
    }

    // Brings one entry into line with its collider: first the static flag, then the body, then
    // shape and pose. Without refreshBody the entry keeps the body found by an earlier sync.
    void Sync(PhysicsEntry& e, bool refreshBody = true) {
        Collider* c = e.collider;
        // Flags and filter groups are fixed when an object is added, so a changed static flag
        // takes a removal and a new add. A null broadphase handle means the entry is not in a
        // world yet, as when Register calls here.
        if (c->isStatic != e.isStatic && e.object.getBroadphaseHandle()) {
            SpaceOf(e).world.removeCollisionObject(&e.object);
            e.isStatic = c->isStatic;
            AddToSpace(e);
            // Taking the object out of the world dropped its pairs, so their contact points must
            // be computed again.
            e.movedAt = passes;
        }
        if (refreshBody) e.body = c->AttachedRigidbody();
        const Transform& t = c->GetTransform();
        Collider::ShapeSettings settings = c->GetShapeSettings();
        // The usual way out for a collider at rest: same settings and same transform chain mean
        // the same world shape, so GetWorldShape is not called and movedAt stays old, which lets
        // Near reuse contact points.
        if (e.hasShape && settings == e.settings && !e.placed.Changed(t)) return;
        e.settings = settings;
        e.placed.Take(t);
        WorldShape s = c->GetWorldShape();
        Space& sp = SpaceOf(e);
        bool moved = !e.hasShape || s.position != e.shapeNow.position || s.rotation != e.shapeNow.rotation;
        if (!e.hasShape || !SameDims(s, e.shapeNow)) {
            auto shape = MakeShape(s);
            e.movedAt = passes;
            // The object holds a plain pointer to its shape, so it is switched to the new one
            // before the old one is freed by the move into e.shape below.
            e.object.setCollisionShape(shape.get());
            // Cached pairs hold collision algorithms chosen for the old shape. They are dropped
            // here, while that shape still exists, and Bullet makes new ones in the next pass.
            if (e.hasShape && e.object.getBroadphaseHandle())
                sp.world.getBroadphase()->getOverlappingPairCache()->cleanProxyFromPairs(e.object.getBroadphaseHandle(), &sp.dispatcher);
            e.shape = std::move(shape);
            // New dimensions change the bounding box even when the pose is the same, so the update
            // below has to run.
            moved = true;
        }
        e.shapeNow = s;
        e.hasShape = true;
        if (moved) {
            e.movedAt = passes;
            e.object.setWorldTransform(BtTransform(s.position, s.rotation));
            // Before the entry is in a world there is no box to update; addCollisionObject
            // computes it from the pose and shape set here.
            if (e.object.getBroadphaseHandle()) sp.world.updateSingleAabb(&e.object);
        }
    }

    void AddToSpace(PhysicsEntry& e) {
        btCollisionWorld& w = SpaceOf(e).world;
        // Static objects sleep and their filter mask leaves out the static group, so the
        // broadphase forms no pairs between two of them. The others are kinematic and barred from
        // deactivation: Bullet treats them as active but leaves moving them to Sync.
        if (e.isStatic) {
            e.object.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
            e.object.forceActivationState(ISLAND_SLEEPING);
            w.addCollisionObject(&e.object, btBroadphaseProxy::StaticFilter, btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
        } else {
            e.object.setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT);
            e.object.forceActivationState(DISABLE_DEACTIVATION);
            w.addCollisionObject(&e.object, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
        }
    }

    void SyncAll() {
        for (auto& e : entries) Sync(*e);
        // Marks the frame as synced, so queries later in the same frame do not sync again.
        syncedFrame = owner.world.GetTime().frameCount;
    }

    // Before a query: between frames everything; in a frame, once, the colliders that move
    // (static ones were placed by the last step).
    void EnsureSynced() {
        // Outside a frame transforms may change between any two queries, so each query syncs
        // everything. Inside a frame one sync serves all later queries: a collider moved after it
        // is found at its old pose until a step or SyncTransforms runs.
        if (!owner.world.InFrame()) {
            SyncAll();
            return;
        }
        int frame = owner.world.GetTime().frameCount;
        if (syncedFrame == frame) return;
        for (auto& e : entries)
            if (!e->isStatic) Sync(*e, false);
        syncedFrame = frame;
    }

    // ---- rigid bodies ----

    void StepBody(Rigidbody& b, float dt) {
        // Applies requested moves and turns first, for kinematic bodies too, and only then moves a
        // free body by its velocity.
        Transform& t = b.GetTransform();
        if (b.hasMove) t.SetPosition(b.movePosition);
        if (b.hasTurn) t.SetRotation(b.moveRotation);
        bool moved = b.hasMove;
        b.hasMove = b.hasTurn = false;
        // A requested position replaces the motion by velocity for this step, gravity included. A
        // requested turn alone does not, so a turning body keeps falling.
        if (b.isKinematic || moved) return;
        // Velocity changes before the step is taken from it: from rest, with gravity -10 and dt
        // 0.02, velocity becomes -0.2 and the step -0.004.
        if (b.useGravity) b.velocity += owner.gravity * dt;
        Vec3 step = b.velocity * dt;
        float len = glm::length(step);
        if (len <= 0) return;
        // Sweep the body's solid colliders and stop at the first solid thing in the way.
        float allowed = 1;
        bool blocked = false;
        for (auto& e : entries) {
            // Asks the collider for its body directly, because e->body is only as recent as the
            // entry's last sync.
            if (e->twoD || e->collider->isTrigger || e->collider->AttachedRigidbody() != &b) continue;
            // The sweep starts from the Bullet pose, which must include a turn applied above or a
            // move of this collider's parents.
            Sync(*e);
            auto* convex = dynamic_cast<btConvexShape*>(e->shape.get());
            if (!convex) continue;
            btTransform from = e->object.getWorldTransform();
            btTransform to = from;
            to.setOrigin(from.getOrigin() + Bt(step));
            // With `initial` false, things already overlapping at the start do not block, so a
            // body that begins inside something can still leave it. Passing the entry as `skip`
            // leaves out the body's other colliders and the layers that do not touch this one.
            for (const auto& hit : Sweep(*convex, from, to, kAllLayers, false, false, e.get())) {
                // With several colliders the shortest free fraction wins, so the body moves as one
                // piece.
                allowed = std::min(allowed, hit.distance / len);
                blocked = true;
            }
        }
        if (blocked) {
            // Stops a little short, since a sweep starting at distance 0 would count as an overlap
            // and be ignored in the next step. With len 0.1 and a hit at 0.05, allowed goes from
            // 0.5 to 0.49 and the body moves 0.049. The floor of 0 keeps it from being pushed
            // backwards.
            allowed = std::max(0.0f, allowed - kTouchDistance / len);
            // The whole velocity is lost, not just the part into the obstacle, so a blocked body
            // does not slide along it.
            b.velocity = Vec3(0);
        }
        t.SetPosition(t.Position() + step * allowed);
    }

    // ---- contacts ----

    void Detect(Space& sp, std::vector<std::pair<uint64_t, Contact>>& out) {
        btDispatcher& d = sp.dispatcher;
        // Contact points are found afresh, except for pairs whose poses stayed (see Near).
        for (int i = 0; i < d.getNumManifolds(); ++i) {
            btPersistentManifold* m = d.getManifoldByIndexInternal(i);
            const PhysicsEntry* ea = EntryOf(m->getBody0());
            const PhysicsEntry* eb = EntryOf(m->getBody1());
            // This must match the condition in Near. Keeping points for a pair that Near tests
            // would mix old points with new ones; clearing them for a pair that Near skips would
            // end a contact that still holds.
            if (ea && eb && sp.dispatcher.needsCollision(m->getBody0(), m->getBody1()) && Unchanged(*ea, *eb)) continue;
            m->clearManifold();
        }
        sp.world.performDiscreteCollisionDetection();
        for (int i = 0; i < d.getNumManifolds(); ++i) {
            btPersistentManifold* m = d.getManifoldByIndexInternal(i);
            PhysicsEntry* ea = EntryOf(m->getBody0());
            PhysicsEntry* eb = EntryOf(m->getBody1());
            if (!ea || !eb || !PairAllowed(*ea, *eb)) continue;
            // A manifold can hold points that are still slightly apart, so its existence proves
            // nothing; at least one point must be within kTouchDistance.
            bool touching = false;
            for (int p = 0; p < m->getNumContacts() && !touching; ++p)
                touching = m->getContactPoint(p).getDistance() <= kTouchDistance;
            if (!touching) continue;
            // Bullet may list the two bodies in either order. Sorting by id keeps `a` the lower
            // one and the order of delivery the same from step to step.
            if (ea->id > eb->id) std::swap(ea, eb);
            Contact c{ea->ref, eb->ref, ea->collider->isTrigger || eb->collider->isTrigger, ea->twoD};
            out.emplace_back(Key(ea->id, eb->id), std::move(c));
        }
    }

    enum Phase { kEnter, kStay, kExit };

    static OpName OperationOf(const Contact& c, Phase phase) {
        static const OpName names[2][2][3] = {
            {{"OnCollisionEnter", "OnCollisionStay", "OnCollisionExit"},
             {"OnCollisionEnter2D", "OnCollisionStay2D", "OnCollisionExit2D"}},
            {{"OnTriggerEnter", "OnTriggerStay", "OnTriggerExit"}, {"OnTriggerEnter2D", "OnTriggerStay2D", "OnTriggerExit2D"}},
        };
        // The indices are trigger, then 2D, then phase: a 2D trigger that ends reads
        // names[1][1][2], "OnTriggerExit2D".
        return names[c.trigger ? 1 : 0][c.twoD ? 1 : 0][phase];
    }

    // Tells both sides, the collider with the lower id first. If either is gone nothing is sent,
    // which is how the exit of a destroyed collider is dropped.
    void Deliver(const Contact& c, Phase phase) {
        OpName op = OperationOf(c, phase);
        Collider* a = c.a.Get();
        Collider* b = c.b.Get();
        if (!a || !b) return;
        Ref<Collider> ra = c.a, rb = c.b;
        DeliverTo(a, op, b, c.twoD);
        // Receivers on the first side may have destroyed either collider, so both are looked up
        // again through their references, not through `a` and `b`.
        if (ra && rb) DeliverTo(rb.Get(), op, ra.Get(), c.twoD);
    }

    static void DeliverTo(Collider* self, OpName op, Collider* other, bool twoD) {
        // std::any_cast matches the exact type, so a 2D receiver has to be given a Collider2D* and
        // not a pointer to its base.
        std::any arg = twoD ? std::any(static_cast<Collider2D*>(other)) : std::any(other);
        // Both target objects are settled before the first message, because its receivers may
        // destroy the collider or detach the body. bodyObject stays null when the body sits on the
        // collider's own object, which would otherwise hear the event twice.
        Ref<GameObject> selfObject(&self->GetGameObject());
        Rigidbody* body = self->AttachedRigidbody();
        Ref<GameObject> bodyObject(body && &body->GetGameObject() != &self->GetGameObject() ? &body->GetGameObject() : nullptr);
        selfObject->SendMessage(op, arg);
        if (GameObject* g = bodyObject.Get()) g->SendMessage(op, arg);
    }

    void StepContacts() {
        std::vector<std::pair<uint64_t, Contact>> now;
        // Raised before Detect, because Unchanged compares movedAt with the number of the pass now
        // running.
        ++passes;
        testedNow.clear();
        Detect(space3, now);
        Detect(space2, now);
        // Sorted for the binary search in Unchanged, and swapped only after both spaces are done,
        // as they share the list of the previous pass.
        std::sort(testedNow.begin(), testedNow.end());
        std::swap(testedBefore, testedNow);
        std::sort(now.begin(), now.end(), [](auto& x, auto& y) { return x.first < y.first; });
        // A pair with more than one touching manifold would otherwise raise several events in one
        // step.
        now.erase(std::unique(now.begin(), now.end(), [](auto& x, auto& y) { return x.first == y.first; }), now.end());

        // Work out every event first: receivers may enable, disable or destroy colliders.
        struct Event {
            Contact contact;
            Phase phase;
        };
        std::vector<Event> events;
        // Exits left by colliders that were unregistered since the last step go out ahead of this
        // step's own events.
        for (auto& c : pendingExits) events.push_back({c, kExit});
        pendingExits.clear();
        std::map<uint64_t, Contact> next;
        // Walks the old and new contacts side by side in key order. With old keys 1, 2 and new
        // keys 2, 3: key 1 is behind 2 and exits, 2 is in both and stays, 3 is new and enters.
        auto old = contacts.begin();
        for (auto& [key, c] : now) {
            while (old != contacts.end() && old->first < key) {
                events.push_back({old->second, kExit});
                ++old;
            }
            if (old != contacts.end() && old->first == key) {
                events.push_back({c, kStay});
                ++old;
            } else {
                events.push_back({c, kEnter});
            }
            next.emplace(key, c);
        }
        // Old contacts past the last new key have ended too; when nothing touches any more, this
        // loop raises all the exits.
        for (; old != contacts.end(); ++old) events.push_back({old->second, kExit});
        // Replaced before any delivery: a receiver that disables a collider reaches Unregister,
        // which must find and erase the contacts of this step.
        contacts = std::move(next);
        for (auto& e : events) Deliver(e.contact, e.phase);
    }

    void Unregister(Collider* c) {
        PhysicsEntry* e = c->entry;
        if (!e) return;
        // Its contacts end: the other side hears it in the next step unless this collider is
        // destroyed by then.
        for (auto it = contacts.begin(); it != contacts.end();) {
            if (it->second.a.Get() == c || it->second.b.Get() == c) {
                // The contact moves to pendingExits rather than being sent here, so disabling a
                // collider calls no receivers from within Unregister.
                pendingExits.push_back(it->second);
                it = contacts.erase(it);
            } else {
                ++it;
            }
        }
        // The world must let go of the object before the entry that contains it is freed below.
        SpaceOf(*e).world.removeCollisionObject(&e->object);
        c->entry = nullptr;
        auto it = std::find_if(entries.begin(), entries.end(), [e](auto& p) { return p.get() == e; });
        if (it != entries.end()) {
            // Swapping with the last entry avoids shifting the rest, at the cost of order.
            std::swap(*it, entries.back());
            entries.pop_back();
        }
    }

    // ---- queries ----

    struct Candidates : btBroadphaseAabbCallback {
        std::vector<PhysicsEntry*> found;
        LayerMask mask;
        bool triggers;
        const PhysicsEntry* skip;
        const Rigidbody* skipBody;
        Candidates(LayerMask m, bool t, const PhysicsEntry* s) : mask(m), triggers(t), skip(s), skipBody(s ? s->body : nullptr) {}
        bool process(const btBroadphaseProxy* proxy) override {
            auto* e = EntryOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
            if (!e || e == skip || !Accepts(*e, mask, triggers)) return true;
            // Applies when a registered collider is being swept: its own body's parts and layers
            // set to ignore its layer are no obstacles. Plain queries have no `skip` and go by
            // mask and trigger setting alone.
            if (skip) {
                if (skipBody && e->body == skipBody) return true;
                if (!owner->layers.Collide(skip->collider->GetGameObject().Layer(), e->collider->GetGameObject().Layer()))
                    return true;
            }
            found.push_back(e);
            return true;
        }
        Physics* owner = nullptr;
    };

    // Returns the 3D colliders whose bounding boxes meet the given box, which is more than really
    // touch it, so callers test each one further. Sorting by id makes the order independent of the
    // broadphase tree.
    std::vector<PhysicsEntry*> Gather(const Vec3& lo, const Vec3& hi, LayerMask mask, bool triggers, const PhysicsEntry* skip = nullptr) {
        Candidates cb(mask, triggers, skip);
        cb.owner = &owner;
        space3.broadphase.aabbTest(Bt(lo), Bt(hi), cb);
        std::sort(cb.found.begin(), cb.found.end(), [](auto* x, auto* y) { return x->id < y->id; });
        return cb.found;
    }

    static RaycastHit MakeHit(PhysicsEntry& e, const Vec3& point, const Vec3& normal, float distance) {
        RaycastHit h;
        h.collider = e.collider;
        h.gameObject = &e.collider->GetGameObject();
        h.rigidbody = e.body;
        h.point = point;
        h.normal = normal;
        h.distance = distance;
        return h;
    }

    static void SortHits(std::vector<RaycastHit>& hits) {
        // Nearest first, with ties going to the lower instance id, so that equal distances give
        // the same order each time and front() is the closest hit.
        std::stable_sort(hits.begin(), hits.end(), [](const RaycastHit& x, const RaycastHit& y) {
            if (x.distance != y.distance) return x.distance < y.distance;
            return x.collider->InstanceId() < y.collider->InstanceId();
        });
    }

    // Exact ray tests on the synced shapes: the distance along the unit direction `d` to where
    // the ray enters the shape, and the surface normal there. A ray starting inside misses.
    static bool RayBox(const WorldShape& s, const Vec3& o, const Vec3& d, float& t, Vec3& normal) {
        // In the box's own axes the box is three pairs of parallel planes. Rotation keeps lengths,
        // so t found here is also the distance in world space.
        Quat inv = glm::inverse(s.rotation);
        Vec3 lo = inv * (o - s.position), ld = inv * d;
        float t0 = -std::numeric_limits<float>::infinity(), t1 = std::numeric_limits<float>::infinity();
        int axis = -1;
        bool inside = true;
        for (int i = 0; i < 3; ++i) {
            float h = s.halfExtents[i];
            if (std::fabs(lo[i]) >= h) inside = false;
            // A ray parallel to this pair of planes never crosses them: it misses when it runs
            // outside them, and otherwise they set no limit. This also avoids dividing by zero.
            if (std::fabs(ld[i]) < 1e-12f) {
                if (std::fabs(lo[i]) > h) return false;
                continue;
            }
            // Distances to the two planes. With half side 1, origin x -3 and direction +x they are
            // 2 and 4; the swap keeps entry before exit when the ray runs the other way.
            float ta = (-h - lo[i]) / ld[i], tb = (h - lo[i]) / ld[i];
            if (ta > tb) std::swap(ta, tb);
            // The ray is inside the box only after entering all three pairs, so the latest entry
            // counts, and its axis names the face that was hit.
            if (ta > t0) {
                t0 = ta;
                axis = i;
            }
            t1 = std::min(t1, tb);
            if (t0 > t1) return false;
        }
        // A negative t0 puts the entry behind the origin. An origin exactly on a face is not
        // `inside`, so a ray going inwards from there hits at 0.
        if (inside || axis < 0 || t0 < 0) return false;
        Vec3 n(0);
        // The face that was hit looks against the ray along the entry axis.
        n[axis] = ld[axis] > 0 ? -1.0f : 1.0f;
        t = t0;
        normal = s.rotation * n;
        return true;
    }

    static bool RaySphere(const Vec3& c, float r, const Vec3& o, const Vec3& d, float& t, Vec3& normal) {
        Vec3 m = o - c;
        float c2 = glm::dot(m, m) - r * r;
        if (c2 <= 0) return false;  // starts inside
        float b = glm::dot(m, d);
        // With the origin outside, a positive b means the ray is heading away from the centre.
        if (b > 0) return false;
        // `d` has length 1, so the quadratic's leading factor is 1 and drops out. For a centre 5
        // ahead and radius 1: b is -5, c2 is 24, disc is 1 and t is 5 - 1 = 4.
        float disc = b * b - c2;
        if (disc < 0) return false;
        t = -b - std::sqrt(disc);
        // The root can fall just below zero only through rounding, as the origin is known to be
        // outside.
        if (t < 0) t = 0;
        normal = glm::normalize(o + d * t - c);
        return true;
    }

    static bool RayCapsule(const WorldShape& s, const Vec3& o, const Vec3& d, float& t, Vec3& normal) {
        Vec3 axis = s.rotation * Vec3(0, 1, 0);
        // Starting inside: nearest point of the core segment within the radius.
        float along = std::clamp(glm::dot(o - s.position, axis), -s.halfHeight, s.halfHeight);
        if (glm::length(o - (s.position + axis * along)) <= s.radius) return false;
        bool hit = false;
        float best = std::numeric_limits<float>::infinity();
        // The side: a cylinder about the axis, cut at the end spheres' centres.
        Vec3 m = o - s.position;
        // Taking out the parts along the axis turns the side into a circle seen end on, which
        // leaves a plain quadratic in t.
        Vec3 dp = d - axis * glm::dot(d, axis), mp = m - axis * glm::dot(m, axis);
        float a = glm::dot(dp, dp), b = glm::dot(mp, dp), c = glm::dot(mp, mp) - s.radius * s.radius;
        // A ray running along the axis has almost nothing left across it and can only enter
        // through an end sphere.
        if (a > 1e-12f) {
            float disc = b * b - a * c;
            if (disc >= 0) {
                float tc = (-b - std::sqrt(disc)) / a;
                float y = glm::dot(m + d * tc, axis);
                // The quadratic describes an endless cylinder; hits beyond the segment between the
                // end centres belong to the spheres tested below.
                if (tc >= 0 && std::fabs(y) <= s.halfHeight) {
                    best = tc;
                    hit = true;
                    Vec3 p = o + d * tc;
                    normal = glm::normalize(p - (s.position + axis * y));
                }
            }
        }
        for (float sign : {-1.0f, 1.0f}) {
            float ts;
            Vec3 ns;
            if (RaySphere(s.position + axis * (sign * s.halfHeight), s.radius, o, d, ts, ns) && ts < best) {
                best = ts;
                normal = ns;
                hit = true;
            }
        }
        // Infinity when nothing was hit, so `t` has meaning only with a true result.
        t = best;
        return hit;
    }

    static bool RayShape(const WorldShape& s, const Vec3& o, const Vec3& d, float& t, Vec3& normal) {
        switch (s.kind) {
            case ShapeKind::Box:
                return RayBox(s, o, d, t, normal);
            case ShapeKind::Sphere:
                return RaySphere(s.position, s.radius, o, d, t, normal);
            case ShapeKind::Capsule:
                return RayCapsule(s, o, d, t, normal);
            default:
                return false;
        }
    }

    // Walks the broadphase along the ray and tests each shape it passes exactly.
    struct RayWalk : btBroadphaseRayCallback {
        LayerMask mask;
        bool triggers;
        Vec3 origin, dir;
        float length;
        std::vector<RaycastHit> hits;
        bool all;
        RayWalk(LayerMask m, bool tr, bool a, const Vec3& o, const Vec3& d, float len)
            : mask(m), triggers(tr), origin(o), dir(d), length(len), all(a) {
            for (int i = 0; i < 3; ++i) {
                // Bullet's ray walk reads these fields for its box tests, so they have to be
                // filled in here. A zero component gets a very large inverse in place of a
                // division by zero.
                m_rayDirectionInverse[i] = d[i] == 0 ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / d[i];
                m_signs[i] = m_rayDirectionInverse[i] < 0;
            }
            // The direction has length 1, so this limit is the ray's length in world units.
            m_lambda_max = len;
        }
        bool process(const btBroadphaseProxy* proxy) override {
            auto* e = EntryOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
            if (!e || !Accepts(*e, mask, triggers)) return true;
            float t;
            Vec3 n;
            // The broadphase compares bounding boxes only, so the shape itself may be missed or
            // lie beyond the end of the ray.
            if (!RayShape(e->shapeNow, origin, dir, t, n) || t > length) return true;
            RaycastHit h = MakeHit(*e, origin + dir * t, n, t);
            if (all) {
                // For a single hit just the best one so far is kept. Ties go to the lower id as in
                // SortHits, so the result is the same hit that would come first with `all`.
                hits.push_back(h);
            } else if (hits.empty() || t < hits[0].distance ||
                       (t == hits[0].distance && e->id < hits[0].collider->InstanceId())) {
                hits.assign(1, h);
            }
            return true;
        }
    };

    std::vector<RaycastHit> Ray(const Vec3& origin, const Vec3& direction, float maxDistance, LayerMask mask, QueryTriggers t, bool all) {
        EnsureSynced();
        float dl = glm::length(direction);
        // Written as !(dl > 0) so that a NaN direction is refused along with a zero one. A
        // distance of 0 finds nothing here, while Cast accepts it to report overlaps at the start.
        if (!(dl > 0) || !(maxDistance > 0) || std::isnan(maxDistance)) return {};
        float len = std::min(maxDistance, kMaxQueryDistance);
        Vec3 dir = direction / dl;
        RayWalk cb(mask, HitsTriggers(t), all, origin, dir, len);
        space3.broadphase.rayTest(Bt(origin), Bt(origin + dir * len), cb);
        SortHits(cb.hits);
        return std::move(cb.hits);
    }

    struct MinDistance : btCollisionWorld::ContactResultCallback {
        // Starts at infinity, so a pair for which Bullet reports no point counts as apart.
        float best = std::numeric_limits<float>::infinity();
        Vec3 point{0};
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int, const btCollisionObjectWrapper*, int, int) override {
            if (float(cp.getDistance()) < best) {
                best = float(cp.getDistance());
                point = V(cp.getPositionWorldOnB());
            }
            return 0;
        }
    };

    // Sweeps `shape` from `from` to `to` against the 3D colliders; with `initial`, colliders
    // already overlapping at the start count at distance 0.
    std::vector<RaycastHit> Sweep(btConvexShape& shape, const btTransform& from, const btTransform& to, LayerMask mask,
                                  bool triggers, bool initial, const PhysicsEntry* skip = nullptr) {
        // Joins the boxes of the start and end poses. Both callers keep the rotation fixed, so
        // this box holds everything the shape passes through.
        btVector3 lo0, hi0, lo1, hi1;
        shape.getAabb(from, lo0, hi0);
        shape.getAabb(to, lo1, hi1);
        lo0.setMin(lo1);
        hi0.setMax(hi1);
        btVector3 delta = to.getOrigin() - from.getOrigin();
        float length = float(delta.length());
        Vec3 dir = length > 0 ? V(delta / length) : Vec3(0);
        // A temporary object that is not added to the world; the pair test takes it directly.
        btCollisionObject probe;
        probe.setCollisionShape(&shape);
        probe.setWorldTransform(from);
        std::vector<RaycastHit> hits;
        for (PhysicsEntry* e : Gather(V(lo0), V(hi0), mask, triggers, skip)) {
            MinDistance md;
            space3.world.contactPairTest(&probe, &e->object, md);
            // Touching or overlapping at the start. There is no surface that the sweep reached, so
            // the hit gets distance 0 and a normal facing back along the sweep.
            if (md.best <= 0) {
                if (initial) hits.push_back(MakeHit(*e, md.point, -dir, 0));
                continue;
            }
            // With no motion there is nothing to sweep, so only the overlaps above can be found.
            if (length <= 0) continue;
            btCollisionWorld::ClosestConvexResultCallback cb(from.getOrigin(), to.getOrigin());
            btCollisionWorld::objectQuerySingle(&shape, from, to, &e->object, e->object.getCollisionShape(),
                                                e->object.getWorldTransform(), cb, 0);
            // Bullet gives the hit as a fraction of the path: 0.25 on a sweep of 8 units is a
            // distance of 2.
            if (cb.hasHit())
                hits.push_back(MakeHit(*e, V(cb.m_hitPointWorld), glm::normalize(V(cb.m_hitNormalWorld)),
                                       float(cb.m_closestHitFraction) * length));
        }
        SortHits(hits);
        return hits;
    }

    // Shared by the sphere and capsule casts: syncs, scales the direction to length 1 and cuts the
    // distance before sweeping. Colliders overlapping the start are reported at 0, so they come
    // first.
    std::vector<RaycastHit> Cast(btConvexShape& shape, const Vec3& origin, const Quat& rotation, const Vec3& direction,
                                 float maxDistance, LayerMask mask, QueryTriggers t) {
        EnsureSynced();
        float dl = glm::length(direction);
        if (!(dl > 0) || std::isnan(maxDistance) || maxDistance < 0) return {};
        float len = std::min(maxDistance, kMaxQueryDistance);
        Vec3 dir = direction / dl;
        btTransform from = BtTransform(origin, rotation);
        btTransform to = BtTransform(origin + dir * len, rotation);
        return Sweep(shape, from, to, mask, HitsTriggers(t), true);
    }

    // Gives the rotation that takes the capsule's own y axis to the direction from p1 to p2.
    // Points closer than 1e-6 set no usable direction; the capsule is then nearly a sphere and the
    // identity serves.
    static Quat CapsuleRotation(const Vec3& p1, const Vec3& p2) {
        Vec3 axis = p2 - p1;
        float l = glm::length(axis);
        if (l <= 1e-6f) return math::Identity();
        btQuaternion q = shortestArcQuat(btVector3(0, 1, 0), Bt(axis / l));
        return glm::normalize(Quat(float(q.w()), float(q.x()), float(q.y()), float(q.z())));
    }

    // Exact 2D ray tests in the x-y plane: the distance along the unit direction `d` to where
    // the ray enters the shape, 0 when the origin lies inside. A zero `d` asks only whether the
    // shape contains the origin.
    static bool Ray2DShape(const WorldShape& s, Vec2 o, Vec2 d, float& t) {
        const float inf = std::numeric_limits<float>::infinity();
        if (s.kind == ShapeKind::Circle2D) {
            Vec2 m = o - Vec2(s.position);
            float c = glm::dot(m, m) - s.radius * s.radius;
            if (c <= 0) {
                t = 0;
                return true;
            }
            float b = glm::dot(m, d), a = glm::dot(d, d);
            // `a` is 0 for a zero direction, and the origin is already known to be outside, so the
            // point test fails. A ray that does not approach the centre misses too.
            if (a <= 0 || b >= 0) return false;
            float disc = b * b - a * c;
            if (disc < 0) return false;
            t = (-b - std::sqrt(disc)) / a;
            return t >= 0;
        }
        if (s.kind != ShapeKind::Box2D) return false;
        Quat inv = glm::inverse(s.rotation);
        // The z of both origin and centre is dropped, so 2D shapes at different depths are tested
        // as if in one plane.
        Vec3 lo3 = inv * (Vec3(o, 0) - Vec3(Vec2(s.position), 0)), ld3 = inv * Vec3(d, 0);
        Vec2 lo(lo3), ld(ld3), h(s.halfExtents);
        if (std::fabs(lo.x) <= h.x && std::fabs(lo.y) <= h.y) {
            t = 0;
            return true;
        }
        float t0 = -inf, t1 = inf;
        for (int i = 0; i < 2; ++i) {
            // For a zero direction both axes end up here, and the result is simply whether the
            // origin lies within both pairs of sides.
            if (ld[i] == 0) {
                if (std::fabs(lo[i]) > h[i]) return false;
                continue;
            }
            float a = (-h[i] - lo[i]) / ld[i], b = (h[i] - lo[i]) / ld[i];
            if (a > b) std::swap(a, b);
            t0 = std::max(t0, a);
            t1 = std::min(t1, b);
        }
        // The ray leaves one pair of sides before entering the other, or the box lies wholly
        // behind the origin.
        if (!(t0 <= t1) || t1 < 0) return false;
        t = std::max(t0, 0.0f);
        return true;
    }

    std::vector<RaycastHit> Ray2D(Vec2 origin, Vec2 direction, float maxDistance, LayerMask mask, QueryTriggers tr) {
        EnsureSynced();
        if (!std::isfinite(origin.x) || !std::isfinite(origin.y) || std::isnan(maxDistance) || maxDistance < 0) return {};
        float dl = glm::length(direction);
        // A zero or non-finite direction becomes (0, 0), which makes this a point test;
        // OverlapPoint2DAll depends on that.
        Vec2 dir = dl > 0 && std::isfinite(dl) ? direction / dl : Vec2(0, 0);
        bool triggers = HitsTriggers(tr);
        std::vector<RaycastHit> hits;
        for (auto& e : entries) {
            if (!e->twoD || !e->hasShape) continue;
            if (!triggers && e->collider->isTrigger) continue;
            if (!((mask >> (e->collider->GetGameObject().Layer() & 31)) & 1u)) continue;
            float t = 0;
            // An infinite maxDistance works as it is here, since nothing is handed to Bullet, so
            // no cut to kMaxQueryDistance is needed.
            if (!Ray2DShape(e->shapeNow, origin, dir, t) || t > maxDistance) continue;
            Vec2 p = origin + dir * t;
            // The normal given is the reverse of the ray direction, not that of the surface that
            // was hit.
            hits.push_back(MakeHit(*e, Vec3(p, 0), Vec3(-dir, 0), t));
        }
        SortHits(hits);
        return hits;
    }

    // Exact sphere tests on the synced shapes.
    static bool SphereTouches(const WorldShape& s, const Vec3& c, float r) {
        switch (s.kind) {
            case ShapeKind::Sphere: {
                float d = glm::length(c - s.position);
                return d <= s.radius + r;
            }
            case ShapeKind::Capsule: {
                Vec3 axis = s.rotation * Vec3(0, 1, 0);
                // The capsule is all points within its radius of the core segment, so clamping to
                // that segment finds the point to measure from.
                float along = std::clamp(glm::dot(c - s.position, axis), -s.halfHeight, s.halfHeight);
                return glm::length(c - (s.position + axis * along)) <= s.radius + r;
            }
            case ShapeKind::Box: {
                Vec3 local = glm::inverse(s.rotation) * (c - s.position);
                // Clamping gives the point of the box nearest the sphere's centre. With half sides
                // of 1 and a centre at (3, 0, 0) that is (1, 0, 0), so the sphere touches from
                // radius 2 up. A centre inside the box is its own nearest point and touches at any
                // radius.
                Vec3 nearest = glm::clamp(local, -s.halfExtents, s.halfExtents);
                return glm::length(local - nearest) <= r;
            }
            default:
                return false;
        }
    }
};

// ---------------------------------------------------------------------------------------------

Physics::Physics(World& w) : world(w), impl(std::make_unique<Impl>(*this)) {
    hookToken = world.AddPhaseHook(FramePhase::Physics, [this](World& wd) { Step(wd.GetTime().fixedDeltaTime); });
    // The settings file is optional. It is checked here first because LoadSettings logs an error
    // for a file it can not open.
    if (auto file = world.GetResources().ContentFile("physics.json"); file && std::ifstream(*file).good()) LoadSettings(*file);
}

// The hook captured `this`, so it must be gone before the object is.
Physics::~Physics() { world.RemovePhaseHook(hookToken); }

// Returns false if anything was refused, but a bad entry does not undo the good ones, which stay
// in force.
bool Physics::LoadSettings(const std::string& file) {
    std::ifstream in(file);
    if (!in) {
        world.GetLog().Error("Physics settings " + file + ": can not be read");
        return false;
    }
    // Exceptions are switched off, so malformed text comes back as a discarded value, tested next.
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        world.GetLog().Error("Physics settings " + file + ": not a JSON object");
        return false;
    }
    bool ok = true;
    if (j.contains("layers")) {
        if (!j["layers"].is_object()) {
            world.GetLog().Error("Physics settings " + file + ": field 'layers' must be an object");
            return false;
        }
        for (auto& [key, value] : j["layers"].items()) {
            int index = -1;
            try {
                size_t used = 0;
                index = std::stoi(key, &used);
                // std::stoi stops at the first odd character: "8x" gives 8 with one of two
                // characters used, and is refused here. Text with no number, or one too large,
                // throws and ends up as -1 as well.
                if (used != key.size()) index = -1;
            } catch (...) {
                index = -1;
            }
            if (index < 0 || !value.is_string() || !layers.Define(index, value.get<std::string>())) {
                world.GetLog().Error("Physics settings " + file + ": field 'layers." + key + "' is not a free layer number with a name");
                ok = false;
            }
        }
    }
    // Comes after the layers, so that the pairs can use names defined in the same file.
    if (j.contains("ignoreLayerCollisions")) {
        const auto& list = j["ignoreLayerCollisions"];
        for (size_t i = 0; list.is_array() && i < list.size(); ++i) {
            const auto& p = list[i];
            int a = p.is_array() && p.size() == 2 && p[0].is_string() ? layers.NameToLayer(p[0].get<std::string>()) : -1;
            int b = p.is_array() && p.size() == 2 && p[1].is_string() ? layers.NameToLayer(p[1].get<std::string>()) : -1;
            if (a < 0 || b < 0) {
                world.GetLog().Error("Physics settings " + file + ": field 'ignoreLayerCollisions[" + std::to_string(i) +
                                     "]' must name two known layers");
                ok = false;
                continue;
            }
            layers.IgnoreLayerCollision(a, b, true);
        }
        if (!list.is_array()) {
            world.GetLog().Error("Physics settings " + file + ": field 'ignoreLayerCollisions' must be a list");
            ok = false;
        }
    }
    return ok;
}

// Creates the entry and links it to its collider. A collider that already has an entry is left
// alone, so repeated calls do no harm.
void Physics::Register(Collider* c) {
    if (!c || c->entry) return;
    auto e = std::make_unique<PhysicsEntry>();
    e->collider = c;
    e->ref = Ref<Collider>(c);
    e->id = c->InstanceId();
    e->twoD = c->Is2D();
    e->isStatic = c->isStatic;
    e->object.setUserPointer(e.get());
    // Must come before AddToSpace, because Bullet computes the bounding box on adding and needs
    // the shape and pose by then.
    impl->Sync(*e);
    impl->AddToSpace(*e);
    c->entry = e.get();
    impl->entries.push_back(std::move(e));
}

void Physics::Unregister(Collider* c) {
    if (c) impl->Unregister(c);
}

void Physics::Register(Rigidbody* b) {
    if (!b) return;
    for (auto& r : impl->bodies)
        if (r.Get() == b) return;
    impl->bodies.emplace_back(b);
}

void Physics::Unregister(Rigidbody* b) {
    // Also clears out references to bodies that no longer exist.
    std::erase_if(impl->bodies, [b](const Ref<Rigidbody>& r) { return !r || r.Get() == b; });
}

int Physics::ColliderCount() const { return int(impl->entries.size()); }

void Physics::SyncTransforms() { impl->SyncAll(); }

// Counts the allowed pairs that reached Near in the last pass, including those whose contact
// points were reused.
int Physics::ContactPairsTested() const { return int(impl->testedBefore.size()); }

void Physics::Step(float dt) {
    World::Scope scope(world);
    // Works on a copy, so a change to the list of bodies during the loop can not upset it.
    std::vector<Ref<Rigidbody>> list = impl->bodies;
    for (auto& r : list)
        if (Rigidbody* b = r.Get()) impl->StepBody(*b, dt);
    // Runs after all bodies have moved, so contacts are found from the final poses of the step and
    // with fresh body links.
    impl->SyncAll();
    impl->StepContacts();
}

std::optional<RaycastHit> Physics::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, LayerMask mask,
                                           QueryTriggers triggers) {
    auto hits = impl->Ray(origin, direction, maxDistance, mask, triggers, false);
    if (hits.empty()) return std::nullopt;
    return hits.front();
}

std::vector<RaycastHit> Physics::RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance, LayerMask mask,
                                            QueryTriggers triggers) {
    return impl->Ray(origin, direction, maxDistance, mask, triggers, true);
}

std::optional<RaycastHit> Physics::Linecast(const Vec3& start, const Vec3& end, LayerMask mask, QueryTriggers triggers) {
    Vec3 d = end - start;
    float l = glm::length(d);
    // Two equal points give no direction to cast along, and dividing by l would fail.
    if (l <= 0) return std::nullopt;
    return Raycast(start, d / l, l, mask, triggers);
}

std::optional<RaycastHit> Physics::SphereCast(const Vec3& origin, float radius, const Vec3& direction, float maxDistance,
                                              LayerMask mask, QueryTriggers triggers) {
    auto hits = SphereCastAll(origin, radius, direction, maxDistance, mask, triggers);
    if (hits.empty()) return std::nullopt;
    return hits.front();
}

std::vector<RaycastHit> Physics::SphereCastAll(const Vec3& origin, float radius, const Vec3& direction, float maxDistance,
                                               LayerMask mask, QueryTriggers triggers) {
    btSphereShape shape(std::max(radius, kMinExtent));
    return impl->Cast(shape, origin, math::Identity(), direction, maxDistance, mask, triggers);
}

std::optional<RaycastHit> Physics::CapsuleCast(const Vec3& point1, const Vec3& point2, float radius, const Vec3& direction,
                                               float maxDistance, LayerMask mask, QueryTriggers triggers) {
    auto hits = CapsuleCastAll(point1, point2, radius, direction, maxDistance, mask, triggers);
    if (hits.empty()) return std::nullopt;
    return hits.front();
}

std::vector<RaycastHit> Physics::CapsuleCastAll(const Vec3& point1, const Vec3& point2, float radius, const Vec3& direction,
                                                float maxDistance, LayerMask mask, QueryTriggers triggers) {
    // The cylinder part is as long as the two points are apart, and the cast starts from their
    // midpoint: (0, 0, 0) and (0, 2, 0) give length 2 and centre (0, 1, 0).
    btCapsuleShape shape(std::max(radius, kMinExtent), glm::length(point2 - point1));
    return impl->Cast(shape, (point1 + point2) * 0.5f, Impl::CapsuleRotation(point1, point2), direction, maxDistance, mask,
                      triggers);
}

std::vector<Collider*> Physics::OverlapSphere(const Vec3& center, float radius, LayerMask mask, QueryTriggers triggers) {
    impl->EnsureSynced();
    std::vector<Collider*> out;
    // Refuses negative and NaN radii; a radius of 0 asks which colliders contain the point.
    if (!(radius >= 0)) return out;
    Vec3 r(radius);
    // Candidates come from the cube around the sphere, and SphereTouches then drops those met only
    // by its corners. The result keeps Gather's order by id.
    for (PhysicsEntry* e : impl->Gather(center - r, center + r, mask, impl->HitsTriggers(triggers)))
        if (Impl::SphereTouches(e->shapeNow, center, radius)) out.push_back(e->collider);
    return out;
}

bool Physics::CheckSphere(const Vec3& center, float radius, LayerMask mask, QueryTriggers triggers) {
    return !OverlapSphere(center, radius, mask, triggers).empty();
}

std::vector<RaycastHit> Physics::Raycast2DAll(Vec2 origin, Vec2 direction, float maxDistance, LayerMask mask,
                                              QueryTriggers triggers) {
    return impl->Ray2D(origin, direction, maxDistance, mask, triggers);
}

std::vector<Collider*> Physics::OverlapPoint2DAll(Vec2 point, LayerMask mask, QueryTriggers triggers) {
    std::vector<Collider*> out;
    // Zero direction and zero distance leave only the shapes containing the point. All of them are
    // at distance 0, so they come out in id order.
    for (const RaycastHit& h : impl->Ray2D(point, Vec2(0, 0), 0, mask, triggers)) out.push_back(h.collider);
    return out;
}

}  // namespace engine
