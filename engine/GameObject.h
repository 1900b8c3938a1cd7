#pragma once
// Game objects: name, tag, layer, active flag, a transform in a hierarchy, and components.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {

class GameObject;
class Scene;
class World;

enum class Space { Self, World };

// Placement of an object and its place in the hierarchy. Children are kept in order.
class Transform {
public:
    explicit Transform(GameObject& owner_) : owner(&owner_) {}

    GameObject& GetGameObject() const { return *owner; }

    // Hierarchy.
    Transform* Parent() const { return parent; }
    // Keeps the world placement when `worldPositionStays` (the default), else the local one.
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    Transform* Root();
    int ChildCount() const { return int(children.size()); }
    Transform* GetChild(int index) const;
    const std::vector<Transform*>& Children() const { return children; }
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling();
    // A direct child by name, or a path "a/b/c" of names; inactive objects included.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform& other) const;

    // Local placement.
    const Vec3& LocalPosition() const { return localPosition; }
    void SetLocalPosition(const Vec3& p) {
        localPosition = p;
        ++changes;
    }
    const Quat& LocalRotation() const { return localRotation; }
    void SetLocalRotation(const Quat& q) {
        localRotation = glm::normalize(q);
        ++changes;
    }
    const Vec3& LocalScale() const { return localScale; }
    void SetLocalScale(const Vec3& s) {
        localScale = s;
        ++changes;
    }
    Vec3 LocalEulerAngles() const { return math::ToEuler(localRotation); }
    void SetLocalEulerAngles(const Vec3& e) {
        localRotation = math::FromEuler(e);
        ++changes;
    }
    // Counts writes to the local placement and changes of parent; the world placement can only
    // have changed when this count or an ancestor's moved.
    uint64_t ChangeCount() const { return changes; }
    // Tells cheaply whether a transform's world placement may have changed since it was taken:
    // it keeps the change counts of the transform and its ancestors, so a reader compares
    // counts up the chain instead of recomputing matrices.
    class PlacementStamp {
    public:
        // True when never taken for `t`, or `t` or an ancestor was written or re-parented since.
        bool Changed(const Transform& t) const;
        void Take(const Transform& t);
        void Clear() { chain.clear(); }

    private:
        std::vector<std::pair<const Transform*, uint64_t>> chain;  // `t` first, then its ancestors
    };

    // World placement.
    Vec3 Position() const;
    void SetPosition(const Vec3& p);
    Quat Rotation() const;
    void SetRotation(const Quat& q);
    Vec3 EulerAngles() const { return math::ToEuler(Rotation()); }
    void SetEulerAngles(const Vec3& e) { SetRotation(math::FromEuler(e)); }
    Vec3 LossyScale() const;
    Mat4 LocalToWorld() const;
    Mat4 WorldToLocal() const;

    Vec3 Forward() const { return Rotation() * Vec3(0, 0, 1); }
    Vec3 Right() const { return Rotation() * Vec3(1, 0, 0); }
    Vec3 Up() const { return Rotation() * Vec3(0, 1, 0); }
    void SetForward(const Vec3& f) { SetRotation(math::LookRotation(f)); }

    Vec3 TransformPoint(const Vec3& local) const;
    Vec3 InverseTransformPoint(const Vec3& world) const;
    Vec3 TransformDirection(const Vec3& local) const { return Rotation() * local; }
    Vec3 InverseTransformDirection(const Vec3& world) const { return glm::inverse(Rotation()) * world; }

    void Translate(const Vec3& offset, Space space = Space::Self);
    void Rotate(const Vec3& eulerDegrees, Space space = Space::Self);
    void LookAt(const Vec3& worldTarget, const Vec3& up = Vec3(0, 1, 0));

private:
    friend class GameObject;
    friend class World;
    GameObject* owner;
    Transform* parent = nullptr;
    std::vector<Transform*> children;
    Vec3 localPosition{0, 0, 0};
    Quat localRotation{1, 0, 0, 0};
    Vec3 localScale{1, 1, 1};
    uint64_t changes = 0;
};

class GameObject : public Object {
public:
    ~GameObject() override;

    const std::string& Name() const { return name; }
    void SetName(std::string n) { name = std::move(n); }
    const std::string& Tag() const { return tag; }
    void SetTag(std::string t) { tag = std::move(t); }
    bool CompareTag(std::string_view t) const { return tag == t; }
    int Layer() const { return layer; }
    void SetLayer(int l) { layer = l; }

    bool ActiveSelf() const { return activeSelf; }
    bool ActiveInHierarchy() const { return activeInHierarchy; }
    void SetActive(bool value);

    Transform& GetTransform() { return transform; }
    const Transform& GetTransform() const { return transform; }
    World& GetWorld() const { return *world; }
    // The scene that holds this object's root.
    Scene* GetScene() const;

    template <class T, class... Args>
    T* AddComponent(Args&&... args);
    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    // This object first, then its descendants depth first.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    // This object first, then its ancestors.
    template <class T>
    T* GetComponentInParent() const;
    const std::vector<std::unique_ptr<Component>>& Components() const { return components; }

    // Calls the named operation on every component of this object that registered it.
    // Returns how many were called; no receiver is required.
    int SendMessage(OpName operation, const std::any& argument = {}) const;
    // The same on this object and all its active descendants.
    int BroadcastMessage(OpName operation, const std::any& argument = {}) const;

private:
    friend class World;
    friend class Transform;
    friend class SceneManager;
    GameObject(World& w, std::string n);
    Component* AttachComponent(std::unique_ptr<Component> c);
    void SetActiveInHierarchy(bool value);

    World* world;
    std::string name;
    std::string tag = "Untagged";
    int layer = 0;
    bool activeSelf = true;
    bool activeInHierarchy = true;
    bool destroyPending = false;
    bool destroying = false;  // inside DestroyNow: a second destroy from its hooks is ignored
    Scene* scene = nullptr;  // set on roots
    Transform transform;
    std::vector<std::unique_ptr<Component>> components;
};

template <class T, class... Args>
T* GameObject::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    c->hooks = FrameHooksOf<T>();
    return static_cast<T*>(AttachComponent(std::move(c)));
}

template <class T>
T* GameObject::GetComponent() const {
    for (auto& c : components)
        if (c->IsAlive() && !c->destroyPending)
            if (auto p = ComponentCast<T>(c.get())) return p;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components)
        if (c->IsAlive() && !c->destroyPending)
            if (auto p = ComponentCast<T>(c.get())) out.push_back(p);
    return out;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy) return nullptr;
    if (T* p = GetComponent<T>()) return p;
    for (Transform* child : transform.children)
        if (T* p = child->GetGameObject().GetComponentInChildren<T>(includeInactive)) return p;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !activeInHierarchy) return out;
    for (T* p : GetComponents<T>()) out.push_back(p);
    for (Transform* child : transform.children)
        for (T* p : child->GetGameObject().GetComponentsInChildren<T>(includeInactive)) out.push_back(p);
    return out;
}

template <class T>
T* GameObject::GetComponentInParent() const {
    for (const Transform* t = &transform; t; t = t->Parent())
        if (T* p = t->GetGameObject().GetComponent<T>()) return p;
    return nullptr;
}

template <class T>
T* Component::GetComponent() const {
    return gameObject->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return gameObject->GetComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent() const {
    return gameObject->GetComponentInParent<T>();
}

}  // namespace engine
