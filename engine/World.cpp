#include "engine/World.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "engine/GameObject.h"
#include "engine/Preferences.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"

namespace engine {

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

World::Scope::Scope(World& w) : previous(tlsCurrent) { tlsCurrent = &w; }
World::Scope::~Scope() { tlsCurrent = previous; }

World::World(WorldOptions opts)
    : options(std::move(opts)),
      random(std::make_unique<Random>(options.seed ? options.seed : std::random_device{}())) {
    Scope scope(*this);
    log.SetEcho(options.echoLog);
    std::string prefsPath;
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
    for (auto it = blockOrder.rbegin(); it != blockOrder.rend(); ++it) blocks.erase(*it);
    scenes.reset();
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
    time.deltaTime = dt * time.timeScale;
    time.time += double(time.deltaTime);
    time.realtimeSinceStartup += double(dt);

    RunPhase(FramePhase::Input);
    DrainPosts();

    // Start: components awake, enabled and active that have not started.
    if (!pendingStart.empty()) {
        std::vector<Ref<Component>> starting;
        std::vector<Component*> keep;
        for (Component* c : pendingStart) {
            if (!c) continue;
            starting.emplace_back(c);
        }
        pendingStart.clear();
        for (auto& r : starting) {
            Component* c = r.Get();
            if (!c || c->started) continue;
            if (!c->destroyPending && c->IsActiveAndEnabled()) {
                c->started = true;
                c->Start();
            } else {
                pendingStart.push_back(c);
            }
        }
    }

    size_t n = components.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = components[i];
        if (c && c->started && c->enabled && c->gameObject->activeInHierarchy) c->Update();
    }
    scheduler->Step();
    n = components.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = components[i];
        if (c && c->started && c->enabled && c->gameObject->activeInHierarchy) c->LateUpdate();
    }
    RunFixedSteps();
    RunDeferredDestroys();
    scenes->ActivatePending();
    RunDeferredDestroys();
    RunPhase(FramePhase::EndOfFrame);
    Compact();
    inFrame = false;
}

void World::RunFixedSteps() {
    if (time.timeScale <= 0 || time.deltaTime <= 0) return;
    fixedAccumulator += double(time.deltaTime);
    const float frameDelta = time.deltaTime;
    const int cap = std::max(1, time.maximumFixedStepsPerFrame);
    int steps = 0;
    for (;;) {
        const float step = time.fixedDeltaTime;  // read each time: a step may change it
        if (!(step > 0)) {
            fixedAccumulator = 0;
            break;
        }
        // A frame that is a whole number of steps must not lose one to rounding.
        if (fixedAccumulator + double(step) * 1e-4 < double(step)) break;
        if (steps == cap) {
            fixedAccumulator = 0;
            break;
        }
        ++steps;
        fixedAccumulator -= double(step);
        time.deltaTime = step;
        time.fixedTime += double(step);
        size_t n = components.size();
        for (size_t i = 0; i < n; ++i) {
            Component* c = components[i];
            if (c && c->started && c->enabled && c->gameObject->activeInHierarchy) c->FixedUpdate();
        }
        RunPhase(FramePhase::Physics);
    }
    time.deltaTime = frameDelta;
}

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
            if (p.due <= time.realtimeSinceStartup + 1e-9) due.push_back(std::move(p));
            else later.push_back(std::move(p));
        }
        posts = std::move(later);
    }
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
    c->updateSlot = int(components.size());
    components.push_back(c);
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
        if (std::find(pendingAwake.begin(), pendingAwake.end(), c) == pendingAwake.end()) pendingAwake.push_back(c);
        return;
    }
    c->awoken = true;
    pendingStart.push_back(c);
    Ref<Component> alive(c);
    c->Awake();
    if (!alive) return;
}

void World::RefreshEnabled(Component* c) {
    if (!c->IsAlive()) return;
    bool want = c->awoken && c->enabled && c->gameObject->activeInHierarchy && !c->destroyPending;
    if (want == c->enableState) return;
    c->enableState = want;
    if (want) c->OnEnable();
    else c->OnDisable();
}

void World::EndBatch() {
    if (--batchDepth > 0) return;
    Scope scope(*this);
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
    if (c->updateSlot >= 0 && size_t(c->updateSlot) < components.size()) components[size_t(c->updateSlot)] = nullptr;
    std::erase(pendingStart, c);
    std::erase(pendingAwake, c);
    needsCompact = true;
    auto& list = c->gameObject->components;
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->get() == c) {
            list.erase(it);  // frees c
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

void World::Compact() {
    if (!needsCompact) return;
    needsCompact = false;
    std::erase(components, nullptr);
    for (size_t i = 0; i < components.size(); ++i) components[i]->updateSlot = int(i);
    std::erase(pendingStart, nullptr);
}

void World::DontDestroyOnLoad(GameObject* go) {
    if (!go) return;
    GameObject* root = &go->transform.Root()->GetGameObject();
    if (root->scene == &scenes->Survivors()) return;
    RemoveRoot(root);
    AddRoot(root, &scenes->Survivors());
}

// ---- searches ----

static bool Visit(GameObject& go, const std::function<bool(GameObject&)>& fn, bool includeInactive) {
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
            std::vector<Component*> live;
            for (auto& c : go.components)
                if (c->IsAlive() && !c->destroyPending) live.push_back(c.get());
            for (Component* c : live)
                if (!fn(*c)) return false;
            return true;
        },
        false);
}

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
