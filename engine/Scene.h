#pragma once
// Scenes: built by registered builders, loaded whole (replacing the others) at the end of a frame.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/AsyncOperation.h"

namespace engine {

class GameObject;
class World;

class Scene {
public:
    const std::string& Name() const { return name; }
    int Handle() const { return handle; }
    bool IsLoaded() const { return loaded; }
    // Root objects in order.
    const std::vector<GameObject*>& Roots() const { return roots; }

private:
    friend class World;
    friend class SceneManager;
    friend class Transform;
    friend class GameObject;
    std::string name;
    int handle = 0;
    bool loaded = true;
    std::vector<GameObject*> roots;
};

using SceneBuilder = std::function<void(World&, Scene&)>;

class SceneManager {
public:
    explicit SceneManager(World& w);
    ~SceneManager();

    void Register(const std::string& name, SceneBuilder builder);
    bool Has(const std::string& name) const { return builders.count(name) > 0; }

    // Replaces the loaded scenes with `name` at the end of this frame (at once when no frame
    // is running). An unknown name logs an error and changes nothing.
    bool Load(const std::string& name);
    // The same, reported through an operation; with allowSceneActivation false the new scene
    // waits (progress 0.9) until it is allowed. Unknown names give an operation done with an error.
    std::shared_ptr<AsyncOperation> LoadAsync(const std::string& name);

    Scene& Active() { return *active; }
    const std::string& ActiveName() const { return active->name; }
    // The scene whose objects survive loads.
    Scene& Survivors() { return *survivors; }
    // Loaded scenes in search order: the active scene, then the survivors.
    std::vector<Scene*> Loaded() const;

    int SubscribeLoaded(std::function<void(Scene&)> fn);
    void UnsubscribeLoaded(int token);

    // Called by the world at the end of every frame.
    void ActivatePending();

private:
    struct Pending {
        std::string name;
        std::shared_ptr<AsyncOperation> op;
        int requestFrame = 0;
    };
    void Activate(const std::string& name);

    World& world;
    std::map<std::string, SceneBuilder> builders;
    std::unique_ptr<Scene> active;
    std::unique_ptr<Scene> survivors;
    std::vector<Pending> pending;
    std::vector<std::pair<int, std::function<void(Scene&)>>> loadedHandlers;
    int nextToken = 1;
    int nextHandle = 1;
};

}  // namespace engine
