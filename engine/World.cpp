/*
 * Runs one game world frame by frame and manages the lifetime of its objects and components. Tick
 * advances the clock, then passes control through input hooks, posted functions, Start, the update
 * lists, fixed steps and deferred destroys. Components enter through OnComponentAttached, which
 * lists them by hook and records their slots; destroying one blanks its slots, and Compact closes
 * the gaps once the frame's loops are over. Structure changes raise a version number that marks
 * stored search answers as stale. Entry points such as Tick and EndBatch open a Scope so that game
 * hooks can find their world through a thread-local pointer.
 */
#include "engine/World.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "engine/Assert.h"
#include "engine/GameObject.h"
#include "engine/Preferences.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"

namespace engine {

// The atomic counter gives two threads asking at once different numbers. Relaxed order is enough
// because nothing but the uniqueness of the number matters; the first type to ask gets 0.
int detail::NewTypeSlot() {
    static std::atomic<int> next{0};
    return next.fetch_add(1, std::memory_order_relaxed);
}

namespace {
thread_local World* tlsCurrent = nullptr;
}

World* World::Current() { return tlsCurrent; }

World& CurrentWorld() {
    if (!tlsCurrent) {
        std::fprintf(stderr, "vexmora: no current world on this thread\n");
        std::abort();
    }
    return *tlsCurrent;
}

// Scopes nest: each one restores the world it replaced, so a callback that enters a second world
// returns to the first. They must end in reverse order of creation, on the thread that made them.
World::Scope::Scope(World& w) : previous(tlsCurrent) { tlsCurrent = &w; }
World::Scope::~Scope() { tlsCurrent = previous; }

// The random generator reads the member `options`, since `opts` has already been moved from; this
// relies on `options` being declared before `random` in the class.
World::World(WorldOptions opts)
    : options(std::move(opts)),
      random(std::make_unique<Random>(options.seed ? options.seed : std::random_device{}())) {
    Scope scope(*this);
    log.SetEcho(options.echoLog);
    std::string prefsPath;
    // With no data folder the path stays empty. A folder that can't be created is logged, and
    // construction goes on with the path set.
    if (!options.dataDir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(options.dataDir, ec);
        if (ec) log.Error("Can not create the data folder " + options.dataDir + ": " + ec.message());
        prefsPath = (std::filesystem::path(options.dataDir) / "prefs.json").string();
    }
    prefs = std::make_unique<Preferences>(log, prefsPath);
    resources = std::make_unique<Resources>(*this, options.contentDir.empty() ? DefaultContentDir() : options.contentDir);
    scheduler = std::make_unique<Scheduler>(*this);
    scenes = std::make_unique<SceneManager>(*this);
}

// The scheduler and scenes must outlive the object pass: destroying a component calls
// scheduler->StopAll, and removing a root edits its scene's list. Roots are held by Ref because
// one root's OnDestroy may destroy another.
World::~World() {
    Scope scope(*this);
    // Objects first (their OnDestroy may still use services), then modules in reverse order.
    std::vector<Ref<GameObject>> roots;
    for (Scene* s : scenes->Loaded())
        for (GameObject* g : s->Roots()) roots.emplace_back(g);
    for (auto& r : roots)
        if (GameObject* g = r.Get()) DestroyNow(g);
    objects.clear();
    scheduler.reset();
    // By index, moved out first: a block's destructor may still make another block.
    for (size_t i = blockOrder.size(); i-- > 0;) {
        std::shared_ptr<void> block = std::move(blocks[blockOrder[i]]);
        block.reset();
    }
    scenes.reset();
    // Saved last, so preferences changed by OnDestroy hooks or by the destructors of blocks are
    // still written.
    if (prefs) prefs->Save();
}

// ---- frame ----

void World::Tick(float dt) {
    Scope scope(*this);
    if (dt < 0) dt = 0;
    inFrame = true;
    ResolvePostTimes();  // against the clock the posters saw, before it moves on
    time.frameCount++;
    time.unscaledDeltaTime = dt;
    // Only the scaled clock follows timeScale: a dt of 0.1 at scale 0.5 gives a deltaTime of 0.05,
    // while realtimeSinceStartup grows by 0.1.
    time.deltaTime = dt * time.timeScale;
    time.time += double(time.deltaTime);
    time.realtimeSinceStartup += double(dt);

    // Input hooks come before the queue is drained, so a function they post without delay runs in
    // this same frame.
    RunPhase(FramePhase::Input);
    DrainPosts();

    // Start: components awake, enabled and active that have not started. The list is taken
    // aside while the hooks run; a destroy during them clears its entry there (see
    // DestroyComponentNow), so every entry left is live.
    if (!pendingStart.empty()) {
        // Looks for one component that can start before moving the list, which may hold nothing
        // but components waiting on disabled or inactive objects.
        bool any = false;
        for (Component* c : pendingStart)
            if (c && !c->started && !c->destroyPending && c->IsActiveAndEnabled()) {
                any = true;
                break;
            }
        if (any) {
            std::vector<Component*> starting = std::move(pendingStart);
            pendingStart.clear();
            // Lets DestroyComponentNow reach this local list and blank an entry. Components woken
            // by a Start hook go to the member pendingStart instead, so they start next frame.
            startingNow = &starting;
            for (size_t i = 0; i < starting.size(); ++i) {
                Component* c = starting[i];
                if (!c || c->started) continue;
                if (!c->destroyPending && c->IsActiveAndEnabled()) {
                    // Set before the call, and `c` isn't touched after it, because Start may
                    // destroy its own component.
                    c->started = true;
                    c->Start();
                } else {
                    pendingStart.push_back(c);
                }
            }
            startingNow = nullptr;
        } else {
            std::erase(pendingStart, nullptr);
        }
    }

    // Only components whose class overrides the hook are listed; the checks are the same.
    size_t n = updaters.size();
    // Runs by index up to the count taken beforehand: a hook may attach components, which can
    // reallocate the list, and those newcomers wait for a later frame. Destroyed entries turn null
    // but keep their place, so the count stays valid.
    for (size_t i = 0; i < n; ++i) {
        Component* c = updaters[i];
        if (c && c->started && c->enabled && c->gameObject->activeInHierarchy) c->Update();
    }
    scheduler->Step();
    n = lateUpdaters.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = lateUpdaters[i];
        if (c && c->started && c->enabled && c->gameObject->activeInHierarchy) c->LateUpdate();
    }
    RunFixedSteps();
    RunDeferredDestroys();
    scenes->ActivatePending();
    // Second pass, so that anything queued for destruction while a scene was activated is gone
    // before the end-of-frame hooks run.
    RunDeferredDestroys();
    RunPhase(FramePhase::EndOfFrame);
    // Slots move here, so this has to wait until no loop is walking the component lists by index.
    Compact();
    inFrame = false;
}

void World::RunFixedSteps() {
    if (time.timeScale <= 0 || time.deltaTime <= 0) return;
    // Time left over carries to the next frame. With steps of 0.02, a frame of 0.05 runs two steps
    // and leaves 0.01.
    fixedAccumulator += double(time.deltaTime);
    // Kept because the loop overwrites deltaTime with the fixed step; it is put back afterwards
    // for the rest of the frame.
    const float frameDelta = time.deltaTime;
    const int cap = std::max(1, time.maximumFixedStepsPerFrame);
    int steps = 0;
    for (;;) {
        const float step = time.fixedDeltaTime;  // read each time: a step may change it
        // Written as a negation so that NaN is caught along with zero and negative steps;
        // subtracting such a step would never bring the loop to an end.
        if (!(step > 0)) {
            fixedAccumulator = 0;
            break;
        }
        // A frame that is a whole number of steps must not lose one to rounding.
        if (fixedAccumulator + double(step) * 1e-4 < double(step)) break;
        // Reached only when another step is still due. With a cap of 8 and steps of 0.02, a frame
        // of 0.5 runs 0.16 seconds of steps and drops the other 0.34.
        if (steps == cap) {
            fixedAccumulator = 0;
            break;
        }
        ++steps;
        // May leave a tiny negative remainder when the rounding allowance let the step through;
        // the next frame's time absorbs it.
        fixedAccumulator -= double(step);
        time.deltaTime = step;
        time.fixedTime += double(step);
        size_t n = fixedUpdaters.size();
        for (size_t i = 0; i < n; ++i) {
            Component* c = fixedUpdaters[i];
            if (c && c->started && c->enabled && c->gameObject->activeInHierarchy) c->FixedUpdate();
        }
        RunPhase(FramePhase::Physics);
    }
    time.deltaTime = frameDelta;
}

// Calls copies of the matching hooks in the order they were added, so a hook may add or remove
// hooks while it runs. One removed during the phase still gets its call this time, and one added
// waits for the phase's next run.
void World::RunPhase(FramePhase phase) {
    if (hooks.empty()) return;
    std::vector<std::function<void(World&)>> fns;
    for (auto& h : hooks)
        if (h.phase == phase) fns.push_back(h.fn);
    for (auto& f : fns) f(*this);
}

int World::AddPhaseHook(FramePhase phase, std::function<void(World&)> fn) {
    int token = nextHookToken++;
    hooks.push_back({token, phase, std::move(fn)});
    return token;
}

void World::RemovePhaseHook(int token) {
    std::erase_if(hooks, [token](const Hook& h) { return h.token == token; });
}

// Marked as resolved with a due time of 0, so the next drain takes it whatever the clock says.
void World::Post(std::function<void()> fn) {
    std::lock_guard lock(postMutex);
    posts.push_back({std::move(fn), 0, 0, true});
}

void World::PostAfter(double realSeconds, std::function<void()> fn) {
    // The clock belongs to this world's thread: the due time is worked out there (ResolvePostTimes,
    // DrainPosts) from the clock the caller saw.
    std::lock_guard lock(postMutex);
    posts.push_back({std::move(fn), 0, realSeconds, false});
}

size_t World::PendingPosts() {
    std::lock_guard lock(postMutex);
    return posts.size();
}

// Fixes due times before Tick moves the clock. PostAfter(0.5) called at clock 10.0 becomes due at
// 10.5, so a following tick of 0.5 runs it; resolved after the advance it would wait until 11.0.
void World::ResolvePostTimes() {
    std::lock_guard lock(postMutex);
    for (auto& p : posts)
        if (!p.resolved) {
            p.due = time.realtimeSinceStartup + p.delay;
            p.resolved = true;
        }
}

void World::DrainPosts() {
    std::vector<Post_> due;
    {
        std::lock_guard lock(postMutex);
        if (posts.empty()) return;
        std::vector<Post_> later;
        for (auto& p : posts) {
            if (!p.resolved) {  // posted during this frame's input phase: this frame's clock
                p.due = time.realtimeSinceStartup + p.delay;
                p.resolved = true;
            }
            // The small margin keeps rounding in the summed clock from delaying a post by a whole
            // frame. Both lists keep the order of posting.
            if (p.due <= time.realtimeSinceStartup + 1e-9) due.push_back(std::move(p));
            else later.push_back(std::move(p));
        }
        posts = std::move(later);
    }
    // Runs after the lock is released, since a posted function may call Post itself and would
    // otherwise deadlock. What it posts lands in `posts` and waits for a later frame.
    for (auto& p : due)
        if (p.fn) p.fn();
}

// ---- objects ----

Scene* World::SceneForNewObjects() { return buildingScene ? buildingScene : &scenes->Active(); }

void World::AddRoot(GameObject* go, Scene* scene) {
    TouchStructure();
    go->scene = scene;
    scene->roots.push_back(go);
}

void World::RemoveRoot(GameObject* go) {
    TouchStructure();
    if (go->scene) std::erase(go->scene->roots, go);
    go->scene = nullptr;
}

// The world owns the object through `objects`, and the returned pointer is just a borrowed one.
// The object is registered as a root first, then moved under its parent if one is given. Objects
// and components draw their ids from the same counter.
GameObject* World::CreateObject(std::string name, Transform* parent) {
    auto holder = std::unique_ptr<GameObject>(new GameObject(*this, std::move(name)));
    GameObject* go = holder.get();
    go->instanceId = nextInstanceId++;
    objects.emplace(go->instanceId, std::move(holder));
    AddRoot(go, SceneForNewObjects());
    if (parent) go->transform.SetParent(parent, false);
    return go;
}

void World::OnComponentAttached(Component* c) {
    TouchStructure();
    c->instanceId = nextInstanceId++;
    c->creationSlot = int(components.size());
    // The slot is the index the component is about to occupy, which lets DestroyComponentNow blank
    // the entry without searching. The hook lists below work the same way.
    components.push_back(c);
    if (c->hooks & kUpdateHook) {
        c->updateSlot = int(updaters.size());
        updaters.push_back(c);
    }
    if (c->hooks & kLateUpdateHook) {
        c->lateSlot = int(lateUpdaters.size());
        lateUpdaters.push_back(c);
    }
    if (c->hooks & kFixedUpdateHook) {
        c->fixedSlot = int(fixedUpdaters.size());
        fixedUpdaters.push_back(c);
    }
    // Search memos take the component whatever its state; FirstInSearchOrder filters out inactive
    // ones when an answer is needed.
    for (FoundOfType* memo : foundOfTypeList)
        if (memo->matches(*c)) memo->instances.push_back(c);
    if (batchDepth > 0) {
        pendingAwake.push_back(c);
        return;
    }
    Scope scope(*this);
    TryAwake(c);
    RefreshEnabled(c);
}

void World::TryAwake(Component* c) {
    if (c->awoken || c->destroyPending || !c->gameObject->activeInHierarchy) return;
    if (batchDepth > 0) {
        // OnComponentAttached may have queued this component already, so it is checked to avoid
        // listing it twice.
        if (std::find(pendingAwake.begin(), pendingAwake.end(), c) == pendingAwake.end()) pendingAwake.push_back(c);
        return;
    }
    // Set before Awake so that a nested activation from inside the hook can't wake the component
    // again.
    c->awoken = true;
    pendingStart.push_back(c);
    Ref<Component> alive(c);
    c->Awake();
    if (!alive) return;
}

// Compares the wanted state with the last one reported, so OnEnable and OnDisable alternate and
// repeated calls do nothing. A component that was never awoken gets neither. The state is stored
// before the hook runs, so a nested call sees the new value.
void World::RefreshEnabled(Component* c) {
    if (!c->IsAlive()) return;
    bool want = c->awoken && c->enabled && c->gameObject->activeInHierarchy && !c->destroyPending;
    if (want == c->enableState) return;
    c->enableState = want;
    if (want) c->OnEnable();
    else c->OnDisable();
}

void World::EndBatch() {
    VEX_ASSERT(batchDepth > 0, "EndBatch without BeginBatch");
    if (--batchDepth > 0) return;
    Scope scope(*this);
    // Works through a copy held by Ref, because an Awake hook may destroy components further down
    // the list or queue new ones, which the next turn picks up.
    while (!pendingAwake.empty()) {
        std::vector<Ref<Component>> list;
        for (Component* c : pendingAwake) list.emplace_back(c);
        pendingAwake.clear();
        for (auto& r : list)
            if (Component* c = r.Get()) {
                TryAwake(c);
                if (r) RefreshEnabled(c);
            }
    }
}

void World::Destroy(GameObject* go, float delay) {
    if (!go || !go->IsAlive()) return;
    if (delay > 0) {
        Ref<GameObject> ref(go);
        // The Ref makes the task do nothing if the object has died in the meantime. The delay
        // counts scaled time, so it stretches when the game is slowed.
        scheduler->Delay(nullptr, delay, [this, ref] {
            if (GameObject* g = ref.Get()) Destroy(g);
        }, false);
        return;
    }
    if (go->destroyPending) return;
    TouchStructure();
    go->destroyPending = true;
    pendingDestroy.emplace_back(go);
}

void World::Destroy(Component* c) {
    if (!c || !c->IsAlive() || c->destroyPending) return;
    TouchStructure();
    c->destroyPending = true;
    // OnDisable runs right away, whereas OnDestroy waits for the deferred pass.
    RefreshEnabled(c);
    pendingComponentDestroy.emplace_back(c);
}

void World::DestroyImmediate(GameObject* go) {
    if (go && go->IsAlive()) DestroyNow(go);
}

void World::DestroyImmediate(Component* c) {
    if (c && c->IsAlive()) DestroyComponentNow(c);
}

void World::RunDeferredDestroys() {
    // OnDestroy hooks may destroy more; a chain that keeps growing waits for the next frame.
    constexpr int kMaxRounds = 100;
    int round = 0;
    // Each round takes the lists aside so that hooks can queue more. If A's OnDestroy destroys B,
    // A goes in the first round and B in the second. A Ref whose target is already gone is
    // skipped.
    for (; round < kMaxRounds && (!pendingDestroy.empty() || !pendingComponentDestroy.empty()); ++round) {
        auto comps = std::move(pendingComponentDestroy);
        pendingComponentDestroy.clear();
        for (auto& r : comps)
            if (Component* c = r.Get()) DestroyComponentNow(c);
        auto gos = std::move(pendingDestroy);
        pendingDestroy.clear();
        for (auto& r : gos)
            if (GameObject* g = r.Get()) DestroyNow(g);
    }
    if (round == kMaxRounds && (!pendingDestroy.empty() || !pendingComponentDestroy.empty()))
        log.Warning("World: destroy chain still growing after " + std::to_string(kMaxRounds) +
                    " rounds of OnDestroy; the rest waits for the next frame");
}

// The order is OnDisable, then OnDestroy if Awake ever ran, then stopping the owner's tasks, then
// unlinking and freeing. The flag set first stops re-entry, and `ref` is checked after each hook
// because the hook may have led to the component being freed.
void World::DestroyComponentNow(Component* c) {
    if (c->destroying) return;
    TouchStructure();
    Scope scope(*this);
    Ref<Component> ref(c);
    c->destroying = true;
    c->destroyPending = true;
    RefreshEnabled(c);
    if (!ref) return;
    if (c->awoken) c->OnDestroy();
    if (!ref) return;
    scheduler->StopAll(c);
    c->MarkDead();
    // Blanks the entry instead of erasing it, so other components' slots and the loops in progress
    // stay correct. The bounds and pointer checks skip lists the component isn't in.
    auto clear = [c](std::vector<Component*>& list, int slot) {
        if (slot >= 0 && size_t(slot) < list.size() && list[size_t(slot)] == c) list[size_t(slot)] = nullptr;
    };
    clear(components, c->creationSlot);
    clear(updaters, c->updateSlot);
    clear(lateUpdaters, c->lateSlot);
    clear(fixedUpdaters, c->fixedSlot);
    for (FoundOfType* memo : foundOfTypeList)
        if (memo->matches(*c)) std::erase(memo->instances, c);
    std::erase(pendingStart, c);
    if (startingNow) std::replace(startingNow->begin(), startingNow->end(), c, static_cast<Component*>(nullptr));
    std::erase(pendingAwake, c);
    needsCompact = true;
    auto& list = c->gameObject->components;
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->get() == c) {
            list.erase(it);  // frees c
            // Counted again because a hook above may have searched after the first count and
            // stored an answer under that version.
            TouchStructure();
            break;
        }
}

void World::DestroyNow(GameObject* go) {
    if (go->destroying) return;
    TouchStructure();
    Scope scope(*this);
    Ref<GameObject> ref(go);
    go->destroying = true;
    go->destroyPending = true;
    // Disable hooks for the whole tree, then destroy children first.
    if (go->activeInHierarchy) {
        go->SetActiveInHierarchy(false);
        if (!ref) return;
    }
    // Copied because each child removes itself from this list as it is destroyed.
    std::vector<Ref<GameObject>> kids;
    for (Transform* t : go->transform.children) kids.emplace_back(t->owner);
    for (auto& k : kids)
        if (GameObject* g = k.Get()) DestroyNow(g);
    if (!ref) return;
    // Last first; one whose OnDestroy is already running (and asked for this) finishes by itself.
    for (;;) {
        Component* next = nullptr;
        for (auto it = go->components.rbegin(); it != go->components.rend(); ++it)
            if (!(*it)->destroying) {
                next = it->get();
                break;
            }
        if (!next) break;
        DestroyComponentNow(next);
        if (!ref) return;
    }
    if (!go->components.empty()) {
        // Freed once that component is done, by the deferred pass.
        go->destroying = false;
        // Queued directly because destroyPending is already set, which would make Destroy ignore
        // the object; clearing `destroying` lets DestroyNow enter again.
        pendingDestroy.emplace_back(go);
        return;
    }
    if (go->transform.parent) std::erase(go->transform.parent->children, &go->transform);
    else RemoveRoot(go);
    go->transform.parent = nullptr;
    go->MarkDead();
    TouchStructure();
    objects.erase(go->instanceId);  // frees go
}

// Closes the gaps and renumbers the slots that DestroyComponentNow depends on: in a list of A,
// null, B, the slot of B goes from 2 to 1.
void World::Compact() {
    if (!needsCompact) return;
    needsCompact = false;
    std::erase(components, nullptr);
    for (size_t i = 0; i < components.size(); ++i) components[i]->creationSlot = int(i);
    std::erase(updaters, nullptr);
    for (size_t i = 0; i < updaters.size(); ++i) updaters[i]->updateSlot = int(i);
    std::erase(lateUpdaters, nullptr);
    for (size_t i = 0; i < lateUpdaters.size(); ++i) lateUpdaters[i]->lateSlot = int(i);
    std::erase(fixedUpdaters, nullptr);
    for (size_t i = 0; i < fixedUpdaters.size(); ++i) fixedUpdaters[i]->fixedSlot = int(i);
    std::erase(pendingStart, nullptr);
}

void World::DontDestroyOnLoad(GameObject* go) {
    if (!go) return;
    // Survival is decided per root, so passing a child carries its whole tree along.
    GameObject* root = &go->transform.Root()->GetGameObject();
    if (root->scene == &scenes->Survivors()) return;
    RemoveRoot(root);
    AddRoot(root, &scenes->Survivors());
}

// ---- searches ----

static bool Visit(GameObject& go, const std::function<bool(GameObject&)>& fn, bool includeInactive) {
    // Returning true skips this object and everything below it, but lets the walk go on with its
    // siblings; false ends the whole walk.
    if (!includeInactive && !go.ActiveInHierarchy()) return true;
    if (!fn(go)) return false;
    std::vector<Transform*> kids = go.GetTransform().Children();
    for (Transform* t : kids)
        if (!Visit(t->GetGameObject(), fn, includeInactive)) return false;
    return true;
}

void World::ForEachObject(const std::function<bool(GameObject&)>& fn, bool includeInactive) {
    for (Scene* s : scenes->Loaded()) {
        std::vector<GameObject*> roots = s->Roots();
        for (GameObject* g : roots)
            if (!Visit(*g, fn, includeInactive)) return;
    }
}

void World::ForEachActiveComponent(const std::function<bool(Component&)>& fn) {
    ForEachObject(
        [&](GameObject& go) {
            // Collected before the calls, so that fn may add components to the object without
            // disturbing the loop.
            std::vector<Component*> live;
            for (auto& c : go.components)
                if (c->IsAlive() && !c->destroyPending) live.push_back(c.get());
            for (Component* c : live)
                if (!fn(*c)) return false;
            return true;
        },
        false);
}

// Fills the memo once from the components that already exist; attach and destroy keep it current
// from then on. `matches` must be set beforehand. A new memo's version is 0 and the world's starts
// at 1, so its empty answer is not mistaken for a valid one.
void World::StartFoundOfType(FoundOfType& memo) {
    foundOfTypeList.push_back(&memo);
    for (Component* c : components)
        if (c && memo.matches(*c)) memo.instances.push_back(c);
}

// The first of `candidates` the walk of ForEachActiveComponent would reach: live, not being
// destroyed, every ancestor active, the root in a loaded scene; ties broken by scene order.
Component* World::FirstInSearchOrder(const std::vector<Component*>& candidates) {
    std::vector<Scene*> loaded;
    std::vector<Component*> reached;
    for (Component* c : candidates) {
        if (!c->IsAlive() || c->destroyPending) continue;
        const Transform* t = &c->gameObject->transform;
        bool active = true;
        // Climbs until an inactive ancestor or the root; `t` is then the root, whose scene is the
        // one checked below.
        for (;; t = t->parent) {
            if (!t->owner->activeInHierarchy) {
                active = false;
                break;
            }
            if (!t->parent) break;
        }
        if (!active) continue;
        if (loaded.empty()) loaded = scenes->Loaded();
        if (std::find(loaded.begin(), loaded.end(), t->owner->scene) == loaded.end()) continue;
        reached.push_back(c);
    }
    if (reached.size() <= 1) return reached.empty() ? nullptr : reached.front();
    // Scene order as a key: scene, root, child indices down to the object, then its own
    // components (-1: before any child) in order.
    auto keyOf = [&](Component* c) {
        std::vector<long> key;
        GameObject* go = c->gameObject;
        auto& comps = go->components;
        key.push_back(long(std::find_if(comps.begin(), comps.end(), [c](auto& p) { return p.get() == c; }) - comps.begin()));
        // Sorts an object's own components ahead of its children's. A component on the first root
        // of the first scene has key 0, 0, -1, 0, which comes before 0, 0, 1, -1, 0 on that root's
        // second child.
        key.push_back(-1);
        const Transform* t = &go->transform;
        for (; t->parent; t = t->parent) {
            auto& sib = t->parent->children;
            key.push_back(long(std::find(sib.begin(), sib.end(), t) - sib.begin()));
        }
        Scene* s = t->owner->scene;
        key.push_back(long(std::find(s->roots.begin(), s->roots.end(), t->owner) - s->roots.begin()));
        key.push_back(long(std::find(loaded.begin(), loaded.end(), s) - loaded.begin()));
        // The key was gathered from the component upwards; reversed, its lexicographic order
        // matches the depth-first walk.
        std::reverse(key.begin(), key.end());
        return key;
    };
    Component* best = reached.front();
    std::vector<long> bestKey = keyOf(best);
    for (size_t i = 1; i < reached.size(); ++i) {
        std::vector<long> key = keyOf(reached[i]);
        if (key < bestKey) {
            best = reached[i];
            bestKey = std::move(key);
        }
    }
    return best;
}

// When names repeat, the first match in scene order wins, because returning false stops the walk
// there. Gives null if nothing matches.
GameObject* World::Find(std::string_view name) {
    GameObject* found = nullptr;
    ForEachObject([&](GameObject& g) {
        if (g.Name() == name) found = &g;
        return !found;
    }, false);
    return found;
}

GameObject* World::FindIncludingInactive(std::string_view name) {
    GameObject* found = nullptr;
    ForEachObject([&](GameObject& g) {
        if (g.Name() == name) found = &g;
        return !found;
    }, true);
    return found;
}

}  // namespace engine
