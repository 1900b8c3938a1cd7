#pragma once
// Test harness: a world to drive frame by frame, alone or beside others.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/World.h"

namespace vtest {

inline constexpr float kFrame = 1.0f / 30.0f;

// A fresh temporary folder, removed when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return path; }
    std::string File(const std::string& name) const { return (std::filesystem::path(path) / name).string(); }

private:
    std::string path;
};

engine::WorldOptions DefaultOptions(const std::string& name = "test", const std::string& dataDir = "");

class TestWorld {
public:
    explicit TestWorld(engine::WorldOptions options = DefaultOptions());
    explicit TestWorld(const std::string& name) : TestWorld(DefaultOptions(name)) {}

    engine::World& W() { return *world; }
    engine::World* operator->() { return world.get(); }
    // Makes this world current until the returned guard goes (for calls between frames).
    engine::World::Scope Use() { return engine::World::Scope(*world); }

    void Step(int frames = 1, float dt = kFrame);
    void StepSeconds(float seconds, float dt = kFrame);
    // Steps until `done` holds; false when it still does not after `maxFrames`.
    bool RunUntil(const std::function<bool()>& done, int maxFrames = 3000, float dt = kFrame);

    engine::GameObject* Make(const std::string& name, engine::Transform* parent = nullptr);
    const engine::Log& Log() const { return world->GetLog(); }

private:
    std::unique_ptr<engine::World> world;
    engine::World::Scope scope;  // current for the test body
};

// Steps several worlds in turn, one frame each, until `done` holds or frames run out.
bool RunAllUntil(std::initializer_list<TestWorld*> worlds, const std::function<bool()>& done,
                 int maxFrames = 3000, float dt = kFrame);
void StepAll(std::initializer_list<TestWorld*> worlds, int frames = 1, float dt = kFrame);

}  // namespace vtest
