#pragma once
// One running game instance: its scenes and objects, time, scheduler, random generator,
// preferences, log, and the per-type singleton slots and static blocks of game classes.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/Component.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Time.h"

namespace engine {

class Component;
class GameObject;
class Preferences;
class Random;
class Resources;
class Scene;
class SceneManager;
class Scheduler;
class Transform;

namespace detail {
int NewTypeSlot();
}
// A small number for each type that asks, the same in every world of the process: the index of
// its block and of its search memo, so a look-up by type is a vector index, not a map search.
// Numbers are handed out once and never change (the only process-wide state of the engine).
template <class T>
int TypeSlot() {
    static const int slot = detail::NewTypeSlot();
    return slot;
}

struct WorldOptions {
    std::string name = "world";
    std::string dataDir;      // empty: nothing is written to disk
    std::string contentDir;   // empty: DefaultContentDir()
    uint32_t seed = 0;        // 0: a random seed
    bool echoLog = false;     // copy log lines to stderr
    // Nothing draws this world (a match played only for its outcome): work done only for the
    // eye, such as the widget layout, waits until something asks for it.
    bool headless = false;
};

// Stages of a frame where engine modules (input, physics, rendering) hook in.
enum class FramePhase { Input, Physics, EndOfFrame };

class World {
public:
    explicit World(WorldOptions options = {});
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The world running on this thread (set while it runs a frame or a callback).
    static World* Current();
    class Scope {
    public:
        explicit Scope(World& w);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        World* previous;
    };

    // One frame of `dt` real seconds:
    // input, main-thread queue, start, update, scheduler, late update, the fixed steps due
    // (FixedUpdate and physics), deferred destroys, pending scene activation, end-of-frame hooks.
    void Tick(float dt);
    bool InFrame() const { return inFrame; }

    const std::string& Name() const { return options.name; }
    const WorldOptions& Options() const { return options; }
    Time& GetTime() { return time; }
    const Time& GetTime() const { return time; }
    Scheduler& GetScheduler() { return *scheduler; }
    Random& GetRandom() { return *random; }
    Log& GetLog() { return log; }
    Preferences& Prefs() { return *prefs; }
    SceneManager& Scenes() { return *scenes; }
    Resources& GetResources() { return *resources; }

    // Thread-safe: runs `fn` on this world's thread at the start of a later frame.
    void Post(std::function<void()> fn);
    // Runs `fn` once at least `realSeconds` have passed (simulated latency of a service), counted
    // from this world's clock as the caller saw it. Thread-safe too.
    void PostAfter(double realSeconds, std::function<void()> fn);
    size_t PendingPosts();

    int AddPhaseHook(FramePhase phase, std::function<void(World&)> fn);
    void RemovePhaseHook(int token);

    // Objects.
    GameObject* CreateObject(std::string name, Transform* parent = nullptr);
    // Destroyed at the end of the frame (after `delay` seconds of game time when given).
    void Destroy(GameObject* go, float delay = 0);
    void Destroy(Component* c);
    void DestroyImmediate(GameObject* go);
    void DestroyImmediate(Component* c);
    // Moves the object's root into the scene that survives loads.
    void DontDestroyOnLoad(GameObject* go);

    // Searches in scene order (active scene, then survivors), depth first, children in order.
    GameObject* Find(std::string_view name);                   // active objects only
    GameObject* FindIncludingInactive(std::string_view name);  // inactive ones too
    // Calls fn on every object of every loaded scene; stops when fn returns false.
    void ForEachObject(const std::function<bool(GameObject&)>& fn, bool includeInactive);
    // Calls fn on every live component of every active object, in the same order; stops when fn
    // returns false.
    void ForEachActiveComponent(const std::function<bool(Component&)>& fn);
    template <class T>
    T* FindObjectOfType();  // components on active objects only
    template <class T>
    std::vector<T*> FindObjectsOfType();
    template <class T>
    int CountObjectsOfType() {
        return int(FindObjectsOfType<T>().size());
    }
    size_t ObjectCount() const { return objects.size(); }
    // Counts every change that can alter what a search finds: objects made, moved, switched on
    // or off, destroyed; components added or destroyed; scenes changed.
    uint64_t StructureVersion() const { return structureVersion; }
    void TouchStructure() { ++structureVersion; }

    // Per-type blocks: the singleton slot of a game class, its Statics, or an engine module.
    template <class T>
    Ref<T>& SingletonSlot() {
        return Block<SlotOf<T>>().ref;
    }
    template <class T>
    typename T::Statics& StaticsOf() {
        return Block<typename T::Statics>();
    }
    template <class T>
    T& Service() {
        return Block<T>();
    }
    template <class T>
    T* FindService() {
        size_t slot = size_t(TypeSlot<T>());
        return slot < blocks.size() ? static_cast<T*>(blocks[slot].get()) : nullptr;
    }

    // Template and scene construction: Awake hooks wait until the outermost batch ends.
    void BeginBatch() { ++batchDepth; }
    void EndBatch();

private:
    friend class GameObject;
    friend class Component;
    friend class Transform;
    friend class SceneManager;
    friend class Resources;

    template <class T>
    struct SlotOf {
        Ref<T> ref;
    };
    template <class T>
    T& Block() {
        size_t slot = size_t(TypeSlot<T>());
        if (slot < blocks.size() && blocks[slot]) return *static_cast<T*>(blocks[slot].get());
        // Built before it is stored: its constructor may make other blocks.
        std::shared_ptr<void> p;
        if constexpr (std::is_constructible_v<T, World&>) p = std::make_shared<T>(*this);
        else p = std::make_shared<T>();
        if (slot >= blocks.size()) blocks.resize(slot + 1);
        blocks[slot] = std::move(p);
        blockOrder.push_back(slot);
        return *static_cast<T*>(blocks[slot].get());
    }

    // Component lifecycle, called by GameObject.
    void OnComponentAttached(Component* c);
    void TryAwake(Component* c);
    void RefreshEnabled(Component* c);
    void DestroyNow(GameObject* go);
    void DestroyComponentNow(Component* c);
    void RunPhase(FramePhase phase);
    void ResolvePostTimes();
    void DrainPosts();
    void RunFixedSteps();
    void RunDeferredDestroys();
    void Compact();
    void RemoveRoot(GameObject* go);
    void AddRoot(GameObject* go, Scene* scene);
    Scene* SceneForNewObjects();

    WorldOptions options;
    Time time;
    Log log;
    std::unique_ptr<Random> random;
    std::unique_ptr<Preferences> prefs;
    std::unique_ptr<Resources> resources;
    std::unique_ptr<Scheduler> scheduler;
    std::unique_ptr<SceneManager> scenes;

    std::map<int, std::unique_ptr<GameObject>> objects;
    std::vector<Component*> components;  // creation order; null where destroyed
    // The same order, only the components whose class overrides the hook.
    std::vector<Component*> updaters;
    std::vector<Component*> lateUpdaters;
    std::vector<Component*> fixedUpdaters;
    std::vector<Component*> pendingStart;
    std::vector<Component*> pendingAwake;
    std::vector<Ref<GameObject>> pendingDestroy;
    std::vector<Ref<Component>> pendingComponentDestroy;
    int batchDepth = 0;
    int nextInstanceId = 1;
    uint64_t structureVersion = 1;
    // FindObjectOfType's answers (none included) by type, valid while the version holds: many
    // objects ask for the same one every frame. Each entry also keeps every live component of
    // its type (any state), so a new answer comes from those few rather than a walk of the scene.
    struct FoundOfType {
        uint64_t version = 0;
        Component* found = nullptr;
        bool (*matches)(Component&) = nullptr;
        std::vector<Component*> instances;  // creation order
    };
    std::vector<std::unique_ptr<FoundOfType>> foundOfType;  // by type slot
    std::vector<FoundOfType*> foundOfTypeList;  // the same entries, for attach / destroy
    void StartFoundOfType(FoundOfType& memo);
    Component* FirstInSearchOrder(const std::vector<Component*>& candidates);
    std::vector<Component*>* startingNow = nullptr;  // the Start pass's list while it runs
    bool inFrame = false;
    bool needsCompact = false;
    double fixedAccumulator = 0;  // scaled time not yet consumed by fixed steps
    Scene* buildingScene = nullptr;

    struct Post_ {
        std::function<void()> fn;
        double due = 0;        // real time it may run at, once resolved
        double delay = 0;      // as asked for by PostAfter
        bool resolved = true;  // due is known
    };
    std::mutex postMutex;
    std::vector<Post_> posts;

    struct Hook {
        int token;
        FramePhase phase;
        std::function<void(World&)> fn;
    };
    std::vector<Hook> hooks;
    int nextHookToken = 1;

    std::vector<std::shared_ptr<void>> blocks;  // by type slot
    std::vector<size_t> blockOrder;
};

template <class T>
T* World::FindObjectOfType() {
    size_t slot = size_t(TypeSlot<T>());
    if (slot >= foundOfType.size()) foundOfType.resize(slot + 1);
    if (!foundOfType[slot]) {
        foundOfType[slot] = std::make_unique<FoundOfType>();
        foundOfType[slot]->matches = [](Component& c) { return ComponentCast<T>(&c) != nullptr; };
        StartFoundOfType(*foundOfType[slot]);
    }
    FoundOfType& memo = *foundOfType[slot];
    if (memo.version == structureVersion) return static_cast<T*>(memo.found);
    memo.found = FirstInSearchOrder(memo.instances);
    memo.version = structureVersion;
    return static_cast<T*>(memo.found);
}

template <class T>
std::vector<T*> World::FindObjectsOfType() {
    std::vector<T*> out;
    ForEachActiveComponent([&](auto& c) {
        if (auto* p = ComponentCast<T>(&c)) out.push_back(p);
        return true;
    });
    return out;
}

// Shorthands on the current world.
World& CurrentWorld();  // aborts with a message when no world is current

}  // namespace engine
