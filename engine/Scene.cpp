/*
 * Keeps one active scene and one survivors scene, and replaces the active one by running a
 * registered builder. Load and LoadAsync queue requests, which ActivatePending takes up one at a
 * time; only Load outside a frame goes straight to Activate. Activate destroys the old objects,
 * builds the new scene, then calls the loaded handlers.
 */
#include "engine/Scene.h"

#include "engine/World.h"
#include "engine/GameObject.h"

namespace engine {

SceneManager::SceneManager(World& w) : world(w) {
    active = std::make_unique<Scene>();
    active->handle = nextHandle++;
    survivors = std::make_unique<Scene>();
    survivors->name = "DontDestroyOnLoad";
    survivors->handle = nextHandle++;
}

SceneManager::~SceneManager() = default;

void SceneManager::Register(const std::string& name, SceneBuilder builder) { builders[name] = std::move(builder); }

std::vector<Scene*> SceneManager::Loaded() const { return {active.get(), survivors.get()}; }

// True means accepted: inside a frame the old scene is still active when this returns.
bool SceneManager::Load(const std::string& name) {
    if (!Has(name)) {
        world.GetLog().Error("Scene '" + name + "' couldn't be loaded because it has not been added to the build settings");
        return false;
    }
    if (!world.InFrame()) {
        Activate(name);
        return true;
    }
    pending.push_back({name, nullptr, world.GetTime().frameCount});
    return true;
}

// Queues even when no frame is running, so the switch waits for ActivatePending.
std::shared_ptr<AsyncOperation> SceneManager::LoadAsync(const std::string& name) {
    auto op = std::make_shared<AsyncOperation>();
    if (!Has(name)) {
        world.GetLog().Error("Scene '" + name + "' couldn't be loaded because it has not been added to the build settings");
        op->Complete("unknown scene " + name);
        return op;
    }
    pending.push_back({name, op, world.GetTime().frameCount});
    return op;
}

int SceneManager::SubscribeLoaded(std::function<void(Scene&)> fn) {
    int token = nextToken++;
    loadedHandlers.emplace_back(token, std::move(fn));
    return token;
}

void SceneManager::UnsubscribeLoaded(int token) {
    std::erase_if(loadedHandlers, [token](auto& h) { return h.first == token; });
}

// Requests that are not allowed yet are passed over and stay queued, so a later one can overtake
// them.
void SceneManager::ActivatePending() {
    // At most one scene change per frame; the first request that may activate wins.
    for (size_t i = 0; i < pending.size(); ++i) {
        Pending& p = pending[i];
        if (p.op) {
            if (p.op->Progress() < 0.9f) p.op->SetProgress(0.9f);
            if (!p.op->allowSceneActivation) continue;
        }
        // Taken out of the queue before Activate, because a builder or handler may queue another
        // load and so move the elements p refers to.
        Pending chosen = std::move(p);
        pending.erase(pending.begin() + long(i));
        Activate(chosen.name);
        // Completed last, when the scene is built and the handlers have run.
        if (chosen.op) chosen.op->Complete();
        return;
    }
}

void SceneManager::Activate(const std::string& name) {
    World::Scope scope(world);
    // Unload: every object of the active scene goes now, survivors stay.
    std::vector<Ref<GameObject>> roots;
    // Held as Refs, since destroying one root may run hooks that destroy another; Get then gives
    // null and it is skipped.
    for (GameObject* g : active->roots) roots.emplace_back(g);
    for (auto& r : roots)
        if (GameObject* g = r.Get()) world.DestroyImmediate(g);
    active->loaded = false;
    world.TouchStructure();
    auto next = std::make_unique<Scene>();
    next->name = name;
    next->handle = nextHandle++;
    // Objects left over by OnDestroy hooks move along rather than dangle.
    for (GameObject* g : active->roots) {
        g->scene = next.get();
        next->roots.push_back(g);
    }
    active = std::move(next);
    world.GetLog().Info("Scene loaded: " + name);

    world.BeginBatch();
    world.buildingScene = active.get();
    // Both callers check Has first; for an unknown name, operator[] would insert an empty builder
    // and calling it would throw.
    builders[name](world, *active);
    world.buildingScene = nullptr;
    world.EndBatch();

    // Iterating a copy lets handlers subscribe and unsubscribe. One removed by an earlier handler
    // is skipped, and one added now waits for the next load.
    auto handlers = loadedHandlers;
    for (auto& h : handlers) {
        bool stillSubscribed = false;
        for (auto& cur : loadedHandlers) stillSubscribed |= cur.first == h.first;
        if (stillSubscribed) h.second(*active);
    }
}

}  // namespace engine
