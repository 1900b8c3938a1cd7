/*
 * Keeps the tree of transforms, passes the active state down it and delivers named operations to
 * components. World placement isn't stored: each read walks up the parents, and each write is
 * turned into local values and raises a change count that PlacementStamp compares. A root carries
 * the scene pointer, and a child finds its scene through its root. Hooks and receivers can change
 * the tree while it is being walked, so such walks go over weak handles. Component's own methods
 * mostly forward to the world's scheduler with the component as the owner.
 */
#include "engine/GameObject.h"

#include <algorithm>

#include "engine/World.h"
#include "engine/Scene.h"

namespace engine {

// ---- Transform ----

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent) return;
    for (Transform* p = newParent; p; p = p->parent)
        if (p == this) return;  // would make a cycle
    // World values come from the parent chain, so they must be read before the links change.
    Vec3 wp = Position();
    Quat wr = Rotation();
    Vec3 ws = LossyScale();
    World& world = owner->GetWorld();
    world.TouchStructure();
    if (parent) {
        std::erase(parent->children, this);
    } else {
        world.RemoveRoot(owner);
    }
    Scene* oldScene = owner->scene;
    parent = newParent;
    ++changes;
    if (parent) {
        parent->children.push_back(this);
        // A child holds no scene of its own, since GetScene reads it from the root.
        owner->scene = nullptr;
    } else {
        world.AddRoot(owner, oldScene ? oldScene : world.SceneForNewObjects());
    }
    if (worldPositionStays) {
        SetPosition(wp);
        SetRotation(wr);
        // Divides the parent's scale out: world 6 under a parent of 2 gives local 3. On an axis
        // where the parent's scale is 0 the world value is kept, which avoids a division by zero.
        Vec3 ps = parent ? parent->LossyScale() : Vec3(1);
        localScale = Vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y, ps.z != 0 ? ws.z / ps.z : ws.z);
        ++changes;
    }
    // The new parent may be inactive, or the old one may have been. This comes last because it can
    // run hooks, which should see the finished links and placement.
    bool inHierarchy = owner->activeSelf && (!parent || parent->owner->activeInHierarchy);
    owner->SetActiveInHierarchy(inHierarchy);
}

Transform* Transform::Root() {
    Transform* t = this;
    while (t->parent) t = t->parent;
    return t;
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= int(children.size())) return nullptr;
    return children[size_t(index)];
}

// Finds the list that holds t among its siblings. A child gets its parent's list through
// asTransforms and a null return, a root gets its scene's roots as the return value, and a root
// without a scene gets null for both. The const is cast away so that SetSiblingIndex can reorder
// the list in place.
static std::vector<GameObject*>* SiblingList(Transform& t, std::vector<Transform*>*& asTransforms) {
    asTransforms = nullptr;
    if (t.Parent()) {
        asTransforms = const_cast<std::vector<Transform*>*>(&t.Parent()->Children());
        return nullptr;
    }
    Scene* s = t.GetGameObject().GetScene();
    return s ? const_cast<std::vector<GameObject*>*>(&s->Roots()) : nullptr;
}

int Transform::SiblingIndex() const {
    auto& self = const_cast<Transform&>(*this);
    std::vector<Transform*>* ts;
    auto* roots = SiblingList(self, ts);
    if (ts) return int(std::find(ts->begin(), ts->end(), this) - ts->begin());
    if (roots) return int(std::find(roots->begin(), roots->end(), owner) - roots->begin());
    return 0;
}

// The item is taken out first and the index is clamped to the shortened list. Moving A to 2 in A,
// B, C leaves B, C, and inserting at 2 gives B, C, A. A negative index means the front.
void Transform::SetSiblingIndex(int index) {
    owner->GetWorld().TouchStructure();
    std::vector<Transform*>* ts;
    auto* roots = SiblingList(*this, ts);
    auto move = [index](auto& list, auto item) {
        std::erase(list, item);
        size_t at = size_t(std::clamp(index, 0, int(list.size())));
        list.insert(list.begin() + long(at), item);
    };
    if (ts) move(*ts, this);
    else if (roots) move(*roots, owner);
}

// The huge index is clamped to the end of the list.
void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }
void Transform::SetAsFirstSibling() { SetSiblingIndex(0); }

// Takes one path part per turn and looks at direct children only, where the first with that name
// wins, active or not. "Arm/Hand" finds Arm here, then Hand under Arm. A trailing slash is
// ignored, and an empty path gives null, not this transform.
Transform* Transform::Find(std::string_view path) const {
    const Transform* t = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : t->children)
            if (c->owner->Name() == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        t = next;
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return t == this ? nullptr : const_cast<Transform*>(t);
}

// A transform counts as a child of itself.
bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->parent)
        if (t == &other) return true;
    return false;
}

// Applies scale first, then rotation, then translation, then the parent's matrix. It's rebuilt up
// to the root on every call, so the cost grows with depth.
Mat4 Transform::LocalToWorld() const {
    Mat4 local = glm::translate(Mat4(1.0f), localPosition) * glm::mat4_cast(localRotation) *
                 glm::scale(Mat4(1.0f), localScale);
    return parent ? parent->LocalToWorld() * local : local;
}

Mat4 Transform::WorldToLocal() const { return glm::inverse(LocalToWorld()); }

Vec3 Transform::Position() const { return parent ? parent->TransformPoint(localPosition) : localPosition; }

void Transform::SetPosition(const Vec3& p) {
    localPosition = parent ? parent->InverseTransformPoint(p) : p;
    ++changes;
}

Quat Transform::Rotation() const { return parent ? parent->Rotation() * localRotation : localRotation; }

// Removes the parent's rotation from the left, the reverse of how Rotation puts it on. Normalizing
// keeps rounding errors from building up over repeated turns.
void Transform::SetRotation(const Quat& q) {
    localRotation = glm::normalize(parent ? glm::inverse(parent->Rotation()) * q : q);
    ++changes;
}

// Multiplies axis by axis and leaves rotation out, so it's only approximate for a turned child
// under an unevenly scaled parent.
Vec3 Transform::LossyScale() const { return parent ? parent->LossyScale() * localScale : localScale; }

Vec3 Transform::TransformPoint(const Vec3& local) const {
    return Vec3(LocalToWorld() * Vec4(local, 1.0f));
}

Vec3 Transform::InverseTransformPoint(const Vec3& world) const {
    return Vec3(WorldToLocal() * Vec4(world, 1.0f));
}

// In Self space the offset is turned by the rotation but not scaled, so its length stays in world
// units.
void Transform::Translate(const Vec3& offset, Space space) {
    if (space == Space::Self) SetPosition(Position() + Rotation() * offset);
    else SetPosition(Position() + offset);
}

void Transform::Rotate(const Vec3& euler, Space space) {
    Quat r = math::FromEuler(euler);
    if (space == Space::Self) {
        // Multiplying on the right turns about the transform's own axes. The other branch
        // multiplies on the left, about the world's axes.
        localRotation = glm::normalize(localRotation * r);
        ++changes;
    } else {
        SetRotation(r * Rotation());
    }
}

void Transform::LookAt(const Vec3& target, const Vec3& up) {
    Vec3 d = target - Position();
    // A target at nearly the same position gives no direction, so the rotation is left alone.
    if (glm::length(d) > 1e-6f) SetRotation(math::LookRotation(d, up));
}

// Compares the stored chain with the present one from t up to the root. A different transform, a
// different count or a different length means a change: with child and parent stored, detaching
// the child ends the walk at 1 against 2. Stored pointers are only compared, never followed, so a
// destroyed parent does no harm here.
bool Transform::PlacementStamp::Changed(const Transform& t) const {
    size_t i = 0;
    for (const Transform* p = &t; p; p = p->Parent(), ++i)
        if (i >= chain.size() || chain[i].first != p || chain[i].second != p->ChangeCount()) return true;
    return i != chain.size();
}

void Transform::PlacementStamp::Take(const Transform& t) {
    chain.clear();
    for (const Transform* p = &t; p; p = p->Parent()) chain.emplace_back(p, p->ChangeCount());
}

// ---- GameObject ----

GameObject::GameObject(World& w, std::string n) : world(&w), name(std::move(n)), transform(*this) {}

GameObject::~GameObject() = default;

Scene* GameObject::GetScene() const {
    const Transform* t = &transform;
    while (t->parent) t = t->parent;
    return t->owner->scene;
}

// The owner and the class identity are set before the world hears of the component, because that
// call may use them.
Component* GameObject::AttachComponent(std::unique_ptr<Component> c) {
    c->gameObject = this;
    c->classType = &c->RuntimeType();
    Component* raw = c.get();
    components.push_back(std::move(c));
    world->OnComponentAttached(raw);
    return raw;
}

void GameObject::SetActive(bool value) {
    if (activeSelf == value) return;
    activeSelf = value;
    // Under an inactive parent, switching on only records activeSelf. The object wakes later, when
    // the parent's activation reaches it.
    bool inHierarchy = value && (!transform.parent || transform.parent->owner->activeInHierarchy);
    SetActiveInHierarchy(inHierarchy);
}

// Handles this object's components first, then its children, so a parent's hooks run before those
// of the objects below it.
void GameObject::SetActiveInHierarchy(bool value) {
    if (activeInHierarchy == value) return;
    world->TouchStructure();
    activeInHierarchy = value;
    // Snapshot: hooks may add components or children.
    std::vector<Ref<Component>> comps;
    for (auto& c : components) comps.emplace_back(c.get());
    for (auto& r : comps) {
        Component* c = r.Get();
        if (!c) continue;
        // Going active, Awake gets its chance before the enabled state is refreshed. Going
        // inactive, routines stop first, so none is still running when that refresh comes.
        if (value) {
            world->TryAwake(c);
        } else {
            world->GetScheduler().StopRoutines(c);
        }
        world->RefreshEnabled(c);
    }
    std::vector<Ref<GameObject>> kids;
    for (Transform* t : transform.children) kids.emplace_back(t->owner);
    // A child that was switched off itself stays off when its parent comes on.
    for (auto& k : kids)
        if (GameObject* g = k.Get()) g->SetActiveInHierarchy(value && g->activeSelf);
}

// Returns how many components ran the operation. A receiver that rejects the argument type is
// logged and not counted, and neither the active nor the enabled state is checked.
int GameObject::SendMessage(OpName operation, const std::any& argument) const {
    auto call = [&](Component& c, const OpTable::Fn& fn) {
        if (fn(c, &argument) == OpResult::Called) return 1;
        world->GetLog().Error("SendMessage " + std::string(operation.text) + " to " + std::string(c.TypeName()) +
                              " has the wrong argument type");
        return 0;
    };
    // Usually one receiver: call it directly. With several, hold weak handles, since a
    // receiver may destroy the others.
    Component* only = nullptr;
    const OpTable::Fn* onlyFn = nullptr;
    int receivers = 0;
    // This pass only counts and remembers the first receiver, so the usual case needs no list of
    // handles.
    for (auto& c : components) {
        if (!c->IsAlive() || c->destroyPending) continue;
        if (const OpTable::Fn* fn = c->Ops().Find(operation)) {
            if (++receivers == 1) {
                only = c.get();
                onlyFn = fn;
            }
        }
    }
    if (receivers == 0) return 0;
    if (receivers == 1) return call(*only, *onlyFn);
    int called = 0;
    std::vector<Ref<Component>> comps;
    for (auto& c : components) comps.emplace_back(c.get());
    // A component destroyed by an earlier receiver comes back as null, and one added by a receiver
    // isn't in the list.
    for (auto& r : comps) {
        Component* c = r.Get();
        if (!c) continue;
        if (const OpTable::Fn* fn = c->Ops().Find(operation)) called += call(*c, *fn);
    }
    return called;
}

// Calls this object first even if it's inactive, then goes down through active children only and
// adds up the calls.
int GameObject::BroadcastMessage(OpName operation, const std::any& argument) const {
    int called = SendMessage(operation, argument);
    std::vector<Ref<GameObject>> kids;
    for (Transform* t : transform.children) kids.emplace_back(t->owner);
    for (auto& k : kids)
        if (GameObject* g = k.Get(); g && g->activeInHierarchy) called += g->BroadcastMessage(operation, argument);
    return called;
}

// ---- Component ----

Transform& Component::GetTransform() const { return gameObject->GetTransform(); }
World& Component::GetWorld() const { return gameObject->GetWorld(); }
const std::string& Component::Name() const { return gameObject->Name(); }

void Component::SetEnabled(bool value) {
    if (enabled == value) return;
    enabled = value;
    gameObject->GetWorld().RefreshEnabled(this);
}

bool Component::IsActiveAndEnabled() const { return enabled && gameObject->ActiveInHierarchy(); }

TaskId Component::Delay(float seconds, std::function<void()> fn, bool realTime) {
    return GetWorld().GetScheduler().Delay(this, seconds, std::move(fn), realTime);
}
void Component::CancelDelay(TaskId id) { GetWorld().GetScheduler().Cancel(id); }

void Component::Invoke(std::string_view operation, float delay) {
    // A period of -1 marks a single call. InvokeRepeating refuses 0 and below, so the two can't be
    // confused.
    GetWorld().GetScheduler().Invoke(this, std::string(operation), delay, -1);
}
void Component::InvokeRepeating(std::string_view operation, float firstDelay, float period) {
    if (period <= 0) {
        GetWorld().GetLog().Error("InvokeRepeating " + std::string(operation) + ": the period must be above 0");
        return;
    }
    GetWorld().GetScheduler().Invoke(this, std::string(operation), firstDelay, period);
}
void Component::CancelInvoke() { GetWorld().GetScheduler().CancelInvoke(this); }
void Component::CancelInvoke(std::string_view operation) { GetWorld().GetScheduler().CancelInvoke(this, operation); }
bool Component::IsInvoking() const { return gameObject->GetWorld().GetScheduler().IsInvoking(this); }
bool Component::IsInvoking(std::string_view operation) const {
    return gameObject->GetWorld().GetScheduler().IsInvoking(this, operation);
}

TaskId Component::StartRoutine(Routine routine) {
    World& w = GetWorld();
    // Only the object's active state matters here: a disabled component on an active object can
    // still start routines.
    if (!gameObject->ActiveInHierarchy()) {
        w.GetLog().Error("Routine couldn't be started because the game object '" + gameObject->Name() +
                         "' is inactive!");
        return 0;
    }
    World::Scope scope(w);
    TaskId id = w.GetScheduler().StartRoutine(this, std::move(routine));
    return w.GetScheduler().IsRunning(id) ? id : 0;
}
void Component::StopRoutine(TaskId id) { GetWorld().GetScheduler().Cancel(id); }
void Component::StopAllRoutines() { GetWorld().GetScheduler().StopRoutines(this); }

// Looks only at this component's own operations, and the argument may be null. An unknown name
// gives NotFound without a log entry.
OpResult Component::CallOperation(std::string_view operation, const std::any* argument) {
    const OpTable::Fn* fn = Ops().Find(operation);
    if (!fn) return OpResult::NotFound;
    return (*fn)(*this, argument);
}

// Reaches every component on the object that has the operation, not just this one, and drops the
// count.
void Component::SendMessage(OpName operation, const std::any& argument) const {
    gameObject->SendMessage(operation, argument);
}

}  // namespace engine
