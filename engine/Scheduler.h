#pragma once
// Delayed actions, calls by operation name and routines of one world, in the order they were made.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Object.h"
#include "engine/Routine.h"

namespace engine {

class Component;
class World;

using TaskId = uint64_t;

class Scheduler {
public:
    explicit Scheduler(World& w) : world(w) {}
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // `owner` may be null: the task then lives as long as the world.
    TaskId Delay(Component* owner, float seconds, std::function<void()> fn, bool realTime);
    TaskId Invoke(Component* owner, std::string name, float delay, float period);
    TaskId StartRoutine(Component* owner, Routine routine);

    void Cancel(TaskId id);
    void CancelInvoke(Component* owner);
    void CancelInvoke(Component* owner, std::string_view name);
    bool IsInvoking(const Component* owner) const;
    bool IsInvoking(const Component* owner, std::string_view name) const;
    void StopRoutines(Component* owner);
    // Everything the owner scheduled (its object is going away).
    void StopAll(Component* owner);
    bool IsRunning(TaskId id) const;

    // Runs what is due this frame.
    void Step();
    size_t PendingCount() const;

private:
    enum class Kind { Delay, Invoke, Routine };
    struct Task {
        TaskId id = 0;
        Kind kind = Kind::Delay;
        Component* owner = nullptr;
        std::shared_ptr<Life> ownerLife;
        bool finished = false;
        bool running = false;
        bool counted = false;  // counted in the owner's routine count
        // delay and invoke
        double due = 0;
        bool realTime = false;
        int startFrame = 0;
        std::function<void()> fn;
        std::string name;
        float period = -1;
        // routine
        Routine::Handle handle{};
        std::shared_ptr<bool> done;
    };

    bool OwnerGone(const Task& t) const;
    void Finish(Task& t);
    void Resume(Task& t);
    bool WaitOver(const WaitState& w) const;
    Task& NewTask(Kind kind, Component* owner);

    World& world;
    std::vector<std::unique_ptr<Task>> tasks;
    TaskId nextId = 1;
    bool stepping = false;
};

}  // namespace engine
