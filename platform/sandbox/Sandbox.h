#pragma once
// What every SDK sandbox shares: scripted outcomes that tests set per operation, C#-style event
// lists, the application pause the engine delivers while an SDK screen covers the game, and the
// placeholder object that stands where a real SDK would draw its own screen.
#include <deque>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"

namespace engine {
class World;
class GameObject;
}  // namespace engine

namespace platform::sandbox {

struct Outcome {
    enum class Kind { Succeed, Cancel, Fail, Drop };
    Kind kind = Kind::Succeed;
    std::string error;  // for Fail

    static Outcome Ok() { return {}; }
    static Outcome Cancelled() { return {Kind::Cancel, ""}; }
    static Outcome Failed(std::string error) { return {Kind::Fail, std::move(error)}; }
    // The answer never comes.
    static Outcome Dropped() { return {Kind::Drop, ""}; }
};

// Outcomes of the next calls of each operation; an operation with nothing scripted succeeds.
class OutcomeScript {
public:
    void Next(const std::string& operation, Outcome outcome) { once[operation].push_back(std::move(outcome)); }
    void Always(const std::string& operation, Outcome outcome) { always[operation] = std::move(outcome); }
    void Clear(const std::string& operation) {
        once.erase(operation);
        always.erase(operation);
    }
    void ClearAll() {
        once.clear();
        always.clear();
    }
    Outcome Take(const std::string& operation) {
        if (auto it = once.find(operation); it != once.end() && !it->second.empty()) {
            Outcome o = std::move(it->second.front());
            it->second.pop_front();
            return o;
        }
        if (auto it = always.find(operation); it != always.end()) return it->second;
        return {};
    }

private:
    std::map<std::string, std::deque<Outcome>> once;
    std::map<std::string, Outcome> always;
};

// A list of handlers, added and removed like an SDK's events.
template <class... Args>
class Event {
public:
    using Fn = std::function<void(Args...)>;
    int Add(Fn fn) {
        int token = nextToken++;
        handlers.emplace_back(token, std::move(fn));
        return token;
    }
    void Remove(int token) {
        std::erase_if(handlers, [token](const auto& h) { return h.first == token; });
    }
    void Clear() { handlers.clear(); }
    size_t Count() const { return handlers.size(); }
    // Handlers added or removed while it runs take effect on the next call.
    void operator()(Args... args) const {
        auto copy = handlers;
        for (auto& [token, fn] : copy)
            if (fn) fn(args...);
    }

private:
    std::vector<std::pair<int, Fn>> handlers;
    int nextToken = 1;
};

// Sends "OnApplicationPause" (true when the game goes behind another screen, false when it is
// back) to every component of every active object that registered that operation.
void DeliverApplicationPause(engine::World& world, bool paused);

// Where a real SDK would draw its own screen: an object named "SDK Screen" that survives scene
// loads, with the screen's title, for the desktop front end to draw.
class SdkScreen : public engine::Component {
    VEX_COMPONENT(SdkScreen, engine::Component)
public:
    std::string title;
};
engine::Ref<engine::GameObject> ShowScreen(engine::World& world, const std::string& title);
void CloseScreen(engine::World& world, engine::Ref<engine::GameObject>& screen);

// Unguessable identifiers and tokens (from the system's entropy, never the world's generator,
// so sandboxes leave the game's random sequence alone).
std::string RandomHex(size_t bytes);

// Answers a call on the world's thread after `seconds` of real time (next frame at 0).
void Answer(engine::World& world, double seconds, std::function<void()> fn);

}  // namespace platform::sandbox
