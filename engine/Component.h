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
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Object.h"
#include "engine/Operations.h"
#include "engine/Routine.h"
#include "engine/Scheduler.h"

namespace engine {

class GameObject;
class Transform;
class World;

class Component : public Object {
public:
    Component() = default;
    ~Component() override = default;

    virtual std::string_view TypeName() const { return "Component"; }
    static const OpTable& StaticOps() {
        static const OpTable table(nullptr, "Component");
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
    bool enabled = true;
    bool awoken = false;
    bool started = false;
    bool enableState = false;  // OnEnable called without a matching OnDisable
    bool destroyPending = false;
    bool destroying = false;  // its OnDestroy is running: a second destroy is ignored
    int updateSlot = -1;
    int routineCount = 0;
};

using Behaviour = Component;

}  // namespace engine

// Declares a component class: its type name and its table of named operations, which
// includes the operations of `Base`.
#define VEX_COMPONENT(Cls, Base)                                                              \
public:                                                                                       \
    static constexpr std::string_view kTypeName = #Cls;                                       \
    std::string_view TypeName() const override { return kTypeName; }                         \
    static const ::engine::OpTable& StaticOps() {                                             \
        static const ::engine::OpTable table = ::engine::OpTable::Make<Cls>(&Base::StaticOps(), #Cls); \
        return table;                                                                         \
    }                                                                                         \
    const ::engine::OpTable& Ops() const override { return StaticOps(); }                    \
                                                                                              \
private:
