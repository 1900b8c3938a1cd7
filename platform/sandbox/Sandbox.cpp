#include "platform/sandbox/Sandbox.h"

#include <any>

#include "engine/World.h"
#include "engine/GameObject.h"

namespace platform::sandbox {

void DeliverApplicationPause(engine::World& world, bool paused) {
    engine::World::Scope scope(world);
    // References are collected first and messages sent afterwards, because a handler may destroy
    // or deactivate objects. That is why each target is checked again just before its message.
    std::vector<engine::Ref<engine::GameObject>> targets;
    world.ForEachObject(
        [&](engine::GameObject& go) {
            targets.emplace_back(&go);
            return true;
        },
        false);
    const std::any arg = paused;
    for (auto& t : targets)
        if (engine::GameObject* go = t.Get(); go && go->ActiveInHierarchy()) go->SendMessage("OnApplicationPause", arg);
}

engine::Ref<engine::GameObject> ShowScreen(engine::World& world, const std::string& title) {
    engine::World::Scope scope(world);
    engine::GameObject* go = world.CreateObject("SDK Screen");
    world.DontDestroyOnLoad(go);
    go->AddComponent<SdkScreen>()->title = title;
    return engine::Ref<engine::GameObject>(go);
}

void CloseScreen(engine::World& world, engine::Ref<engine::GameObject>& screen) {
    // Resetting the reference afterwards makes a second close harmless, as does the check when the
    // object is already gone.
    if (engine::GameObject* go = screen.Get()) world.Destroy(go);
    screen.Reset();
}

std::string RandomHex(size_t bytes) {
    std::random_device rd;
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < bytes; ++i) {
        // Keeps the low eight bits of each draw and writes two digits, so 0x3f becomes "3f" and
        // the result is twice `bytes` long.
        unsigned v = rd() & 0xff;
        out += hex[v >> 4];
        out += hex[v & 15];
    }
    return out;
}

void Answer(engine::World& world, double seconds, std::function<void()> fn) {
    if (seconds > 0) world.PostAfter(seconds, std::move(fn));
    else world.Post(std::move(fn));
}

}  // namespace platform::sandbox
