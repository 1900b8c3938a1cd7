#pragma once
// Components: owned by a game object, called by the world in a fixed hook order.
//
//   class Spinner : public engine::Component {
//       VEX_COMPONENT(Spinner, engine::Component)
//   public:
//       static void RegisterOps(engine::OpRegistrar<Spinner>& ops) { ops.Add("Spin", &Spinner::Spin); }
//       void Update() override;
//       void Spin();
//   };
//
// Hooks, in order: Awake (inside AddComponent / Instantiate, once the object is active),
// OnEnable, Start (first frame the component is active and enabled), Update, LateUpdate,
// FixedUpdate (physics step), OnDisable, OnDestroy.
#include <any>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/Object.h"
#include "engine/Operations.h"
#include "engine/Routine.h"
#include "engine/Scheduler.h"

namespace engine {

class GameObject;
class Transform;
class World;

// A component class's identity, one per class declared with VEX_COMPONENT: its nearest declared
// base and its depth below Component. Compared by address, so a type test is a short walk up
// the chain instead of a dynamic_cast (which compares type names).
struct ComponentType {
    const ComponentType* base;
    int depth;
    std::string_view name;
    constexpr bool IsA(const ComponentType& other) const {
        const ComponentType* t = this;
        for (int d = depth; d > other.depth; --d) t = t->base;
        return t == &other;
    }
};

// Frame hooks a component class overrides (bit mask).
inline constexpr uint8_t kUpdateHook = 1;
inline constexpr uint8_t kLateUpdateHook = 2;
inline constexpr uint8_t kFixedUpdateHook = 4;
inline constexpr uint8_t kAllFrameHooks = kUpdateHook | kLateUpdateHook | kFixedUpdateHook;

class Component : public Object {
public:
    Component() = default;
    ~Component() override = default;

    using VexComponentSelf = Component;
    static constexpr ComponentType kComponentType{nullptr, 0, "Component"};
    virtual std::string_view TypeName() const { return "Component"; }
    virtual const ComponentType& RuntimeType() const { return kComponentType; }
    // The class's identity, read once when the component is attached.
    const ComponentType& ClassType() const { return classType ? *classType : RuntimeType(); }
    static const OpTable& StaticOps() {
        static const OpTable table = OpTable::Make<Component>(nullptr, "Component");
        return table;
    }
    virtual const OpTable& Ops() const { return StaticOps(); }

    GameObject& GetGameObject() const { return *gameObject; }
    Transform& GetTransform() const;
    World& GetWorld() const;
    const std::string& Name() const;

    bool Enabled() const { return enabled; }
    void SetEnabled(bool value);
    bool IsActiveAndEnabled() const;
    bool HasStarted() const { return started; }

    // Hooks.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void FixedUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    // Scheduling; everything stops when this component is destroyed, routines also when its
    // object is deactivated.
    TaskId Delay(float seconds, std::function<void()> fn, bool realTime = false);
    void CancelDelay(TaskId id);
    void Invoke(std::string_view operation, float delay);
    void InvokeRepeating(std::string_view operation, float firstDelay, float period);
    void CancelInvoke();
    void CancelInvoke(std::string_view operation);
    bool IsInvoking() const;
    bool IsInvoking(std::string_view operation) const;
    // Returns 0 when the routine ended before its first wait (or could not start).
    TaskId StartRoutine(Routine routine);
    void StopRoutine(TaskId id);
    void StopAllRoutines();

    // Calls a named operation of this component.
    OpResult CallOperation(std::string_view operation, const std::any* argument = nullptr);
    void SendMessage(OpName operation, const std::any& argument = {}) const;

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;

private:
    friend class GameObject;
    friend class World;
    friend class Scheduler;

    GameObject* gameObject = nullptr;
    const ComponentType* classType = nullptr;
    bool enabled = true;
    bool awoken = false;
    bool started = false;
    bool enableState = false;  // OnEnable called without a matching OnDisable
    bool destroyPending = false;
    bool destroying = false;  // its OnDestroy is running: a second destroy is ignored
    // Which of Update / LateUpdate / FixedUpdate the class overrides (all when unknown), and
    // this component's place in the world's lists of each.
    uint8_t hooks = kAllFrameHooks;
    int updateSlot = -1;
    int lateSlot = -1;
    int fixedSlot = -1;
    int creationSlot = -1;
    int routineCount = 0;
};

using Behaviour = Component;

// Whether T certainly keeps Component's own (empty) hook; anything unclear (an overload, a hidden
// name) counts as overridden, which only costs a call.
template <class T>
concept KeepsComponentUpdate = requires { requires std::is_same_v<decltype(&T::Update), void (Component::*)()>; };
template <class T>
concept KeepsComponentLateUpdate =
    requires { requires std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>; };
template <class T>
concept KeepsComponentFixedUpdate =
    requires { requires std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>; };

template <class T>
constexpr uint8_t FrameHooksOf() {
    uint8_t m = 0;
    if constexpr (!KeepsComponentUpdate<T>) m |= kUpdateHook;
    if constexpr (!KeepsComponentLateUpdate<T>) m |= kLateUpdateHook;
    if constexpr (!KeepsComponentFixedUpdate<T>) m |= kFixedUpdateHook;
    return m;
}

// Whether T declares its own identity with VEX_COMPONENT (not one inherited from a base).
template <class T>
concept DeclaresComponentType = requires {
    typename T::VexComponentSelf;
    requires std::is_same_v<typename T::VexComponentSelf, T>;
};

// `c` as a T, or null: by identity for declared classes, by dynamic_cast for the rest
// (interfaces, classes without VEX_COMPONENT).
template <class T>
T* ComponentCast(Component* c) {
    if constexpr (DeclaresComponentType<T>) {
        return c->ClassType().IsA(T::kComponentType) ? static_cast<T*>(c) : nullptr;
    } else {
        return dynamic_cast<T*>(c);
    }
}
template <class T>
const T* ComponentCast(const Component* c) {
    return ComponentCast<T>(const_cast<Component*>(c));
}

}  // namespace engine

// Declares a component class: its type name and its table of named operations, which
// includes the operations of `Base`.
#define VEX_COMPONENT(Cls, Base)                                                              \
public:                                                                                       \
    static constexpr std::string_view kTypeName = #Cls;                                       \
    using VexComponentSelf = Cls;                                                             \
    static constexpr ::engine::ComponentType kComponentType{                                  \
        &Base::kComponentType, Base::kComponentType.depth + 1, #Cls};                         \
    std::string_view TypeName() const override { return kTypeName; }                         \
    const ::engine::ComponentType& RuntimeType() const override { return kComponentType; }   \
    static const ::engine::OpTable& StaticOps() {                                             \
        static const ::engine::OpTable table = ::engine::OpTable::Make<Cls>(&Base::StaticOps(), #Cls); \
        return table;                                                                         \
    }                                                                                         \
    const ::engine::OpTable& Ops() const override { return StaticOps(); }                    \
                                                                                              \
private:
