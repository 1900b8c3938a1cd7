/*
 * Creates scratch folders and worlds for tests and moves those worlds forward frame by frame
 * through World::Tick. The waiting functions check their condition before each frame and once more
 * after the last.
 */
#include "support/Harness.h"

#include "engine/Engine.h"

#include <atomic>
#include <random>
#include <unistd.h>

namespace vtest {

TempDir::TempDir() {
    auto base = std::filesystem::temp_directory_path();
    std::random_device rd;
    for (;;) {
        auto p = base / ("vexmora-test-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
        // create_directories returns false when the folder already exists, so a name that is taken
        // leads to another random draw instead of a shared folder.
        if (std::filesystem::create_directories(p)) {
            path = p.string();
            break;
        }
    }
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path, ec);
}

engine::WorldOptions DefaultOptions(const std::string& name, const std::string& dataDir) {
    engine::WorldOptions o;
    o.name = name;
    o.dataDir = dataDir;
    o.seed = 12345;
    return o;
}

TestWorld::TestWorld(engine::WorldOptions options)
    : world(std::make_unique<engine::World>(std::move(options))), scope(*world) {}

void TestWorld::Step(int frames, float dt) {
    for (int i = 0; i < frames; ++i) world->Tick(dt);
}

void TestWorld::StepSeconds(float seconds, float dt) {
    // Rounds to the nearest frame: 0.1 s at 0.04 s a frame is 2.5, so 3 frames run. Plain
    // truncation could lose a frame to float error.
    int frames = int(seconds / dt + 0.5f);
    Step(frames, dt);
}

bool TestWorld::RunUntil(const std::function<bool()>& done, int maxFrames, float dt) {
    for (int i = 0; i < maxFrames; ++i) {
        if (done()) return true;
        world->Tick(dt);
    }
    return done();
}

engine::GameObject* TestWorld::Make(const std::string& name, engine::Transform* parent) {
    engine::World::Scope s(*world);
    return world->CreateObject(name, parent);
}

bool RunAllUntil(std::initializer_list<TestWorld*> worlds, const std::function<bool()>& done, int maxFrames, float dt) {
    for (int i = 0; i < maxFrames; ++i) {
        if (done()) return true;
        // One frame per world and round keeps the worlds level while they wait on each other.
        for (TestWorld* w : worlds) w->Step(1, dt);
    }
    return done();
}

void StepAll(std::initializer_list<TestWorld*> worlds, int frames, float dt) {
    for (int i = 0; i < frames; ++i)
        for (TestWorld* w : worlds) w->Step(1, dt);
}

}  // namespace vtest
