/*
 * Runs delayed callbacks, named invokes and coroutines as tasks in one list, which Step walks once
 * in order of creation. A task holds its owner's life token, so it can tell that the owner is gone
 * without touching it. Ending a task goes through Finish, which only marks it and frees its
 * resources; Step erases it later, so tasks may be cancelled from inside callbacks. Routines leave
 * their wait in the promise through MakeWait, and Step resumes them once WaitOver agrees.
 */
#include "engine/Scheduler.h"

#include "engine/Component.h"
#include "engine/World.h"

namespace engine {

// Scaled and real clocks are sums of float frame times: allow for their rounding.
static constexpr double kTimeSlack = 1e-5;

// A coroutine handle does not free its frame by itself, so routines still suspended are destroyed
// here.
Scheduler::~Scheduler() {
    for (auto& t : tasks)
        if (t->handle) t->handle.destroy();
}

// Each task is allocated separately, so the returned reference survives growth of the list while a
// routine starts further tasks.
Scheduler::Task& Scheduler::NewTask(Kind kind, Component* owner) {
    auto t = std::make_unique<Task>();
    t->id = nextId++;
    t->kind = kind;
    t->owner = owner;
    if (owner) t->ownerLife = owner->LifeToken();
    t->startFrame = world.GetTime().frameCount;
    tasks.push_back(std::move(t));
    return *tasks.back();
}

// The due time is on the chosen clock: 0.5 seconds asked at time 10 gives 10.5. Even a zero delay
// does not fire in the frame it was made.
TaskId Scheduler::Delay(Component* owner, float seconds, std::function<void()> fn, bool realTime) {
    Task& t = NewTask(Kind::Delay, owner);
    t.realTime = realTime;
    t.due = (realTime ? world.GetTime().realtimeSinceStartup : world.GetTime().time) + double(seconds);
    t.fn = std::move(fn);
    return t.id;
}

// The name is looked up on the owner only when the call falls due, so the owner must not be null.
// A period of zero or less means a single call.
TaskId Scheduler::Invoke(Component* owner, std::string name, float delay, float period) {
    Task& t = NewTask(Kind::Invoke, owner);
    t.due = world.GetTime().time + double(delay);
    t.name = std::move(name);
    t.period = period;
    return t.id;
}

TaskId Scheduler::StartRoutine(Component* owner, Routine routine) {
    if (!routine.Valid()) return 0;
    Task& t = NewTask(Kind::Routine, owner);
    t.handle = routine.Release();
    // Set before the first resume, because awaiting a child routine reads the owner from the
    // parent's promise.
    t.handle.promise().owner = owner;
    t.done = t.handle.promise().done;
    if (owner) {
        owner->routineCount++;
        t.counted = true;
    }
    TaskId id = t.id;
    Resume(t);  // synchronously up to the first wait
    return id;
}

// False tells the parent to carry on without waiting: the child is empty, no world is current, or
// it finished during its first run.
bool StartChildRoutine(Component* owner, Routine&& child, std::shared_ptr<bool>& childDone) {
    if (!child.Valid()) return false;
    World* w = World::Current();
    if (!w) return false;
    auto handle = child.Release();
    // Taken before the start, as a child that finishes at once has its frame destroyed by the time
    // StartRoutine returns.
    childDone = handle.promise().done;
    w->GetScheduler().StartRoutine(owner, Routine(handle));
    return !*childDone;
}

void Scheduler::Resume(Task& t) {
    if (t.finished || !t.handle) return;
    // While this is set, Finish leaves the frame alone; destroying a coroutine that is executing
    // is undefined behaviour.
    t.running = true;
    t.handle.resume();
    t.running = false;
    if (t.handle.done() || t.finished) Finish(t);
}

// May run twice for a routine that stops itself: the first call marks it finished, and the second,
// from Resume after it yields, destroys the frame. The counted flag keeps the owner's count from
// dropping twice.
void Scheduler::Finish(Task& t) {
    if (t.counted) {
        t.counted = false;
        if (t.ownerLife && t.ownerLife->alive) t.owner->routineCount--;
    }
    t.finished = true;
    if (t.running) return;  // stopped from inside itself: the frame goes once it yields
    if (t.handle) {
        // Also set for a cancelled routine, so a parent waiting on it is released rather than left
        // waiting forever.
        if (t.done) *t.done = true;
        t.handle.destroy();
        t.handle = {};
    }
    t.fn = nullptr;
}

// A task without an owner has no token and so never counts as orphaned.
bool Scheduler::OwnerGone(const Task& t) const { return t.ownerLife && !t.ownerLife->alive; }

void Scheduler::Cancel(TaskId id) {
    for (auto& t : tasks)
        if (t->id == id && !t->finished) Finish(*t);
}

void Scheduler::CancelInvoke(Component* owner) {
    for (auto& t : tasks)
        if (t->kind == Kind::Invoke && t->owner == owner && !t->finished) Finish(*t);
}

void Scheduler::CancelInvoke(Component* owner, std::string_view name) {
    for (auto& t : tasks)
        if (t->kind == Kind::Invoke && t->owner == owner && !t->finished && t->name == name) Finish(*t);
}

bool Scheduler::IsInvoking(const Component* owner) const {
    for (auto& t : tasks)
        if (t->kind == Kind::Invoke && t->owner == owner && !t->finished && !OwnerGone(*t)) return true;
    return false;
}

bool Scheduler::IsInvoking(const Component* owner, std::string_view name) const {
    for (auto& t : tasks)
        if (t->kind == Kind::Invoke && t->owner == owner && !t->finished && !OwnerGone(*t) && t->name == name)
            return true;
    return false;
}

void Scheduler::StopRoutines(Component* owner) {
    // The count spares owners without routines the walk. A null owner has no count and stops the
    // routines that were started without one.
    if (owner && owner->routineCount == 0) return;
    for (auto& t : tasks)
        if (t->kind == Kind::Routine && t->owner == owner && !t->finished) Finish(*t);
}

void Scheduler::StopAll(Component* owner) {
    for (auto& t : tasks)
        if (t->owner == owner && !t->finished) Finish(*t);
}

// False also for an unknown id, which includes tasks already erased by Step.
bool Scheduler::IsRunning(TaskId id) const {
    for (auto& t : tasks)
        if (t->id == id) return !t->finished && !OwnerGone(*t);
    return false;
}

size_t Scheduler::PendingCount() const {
    size_t n = 0;
    for (auto& t : tasks) n += !t->finished && !OwnerGone(*t);
    return n;
}

// The frame check comes first, so a wait begun in frame 12 is not tested before frame 13. A wait
// on a child has start frame -1 and passes it at once.
bool Scheduler::WaitOver(const WaitState& w) const {
    const Time& time = world.GetTime();
    if (time.frameCount <= w.startFrame) return false;
    switch (w.kind) {
        case WaitState::Kind::None:
        case WaitState::Kind::NextFrame: return true;
        // With a target of 10.5, a clock at 10.499995 is enough.
        case WaitState::Kind::Seconds: return time.time + kTimeSlack >= w.target;
        case WaitState::Kind::RealSeconds: return time.realtimeSinceStartup + kTimeSlack >= w.target;
        case WaitState::Kind::Until: return !w.condition || w.condition();
    }
    return true;
}

// A nested call returns at once. Nothing is erased until the loop is over, so the indices stay
// valid whatever the callbacks cancel or add.
void Scheduler::Step() {
    if (stepping) return;
    stepping = true;
    const Time& time = world.GetTime();
    // Tasks added while stepping wait for the next frame.
    size_t count = tasks.size();
    for (size_t i = 0; i < count; ++i) {
        Task& t = *tasks[i];
        if (t.finished) continue;
        if (OwnerGone(t)) {
            Finish(t);
            continue;
        }
        // Routines are exempt because WaitOver makes its own frame check.
        if (t.startFrame >= time.frameCount && t.kind != Kind::Routine) continue;
        switch (t.kind) {
            case Kind::Delay: {
                double now = t.realTime ? time.realtimeSinceStartup : time.time;
                if (now + kTimeSlack < t.due) break;
                // Moved out and finished before the call, so the callback already sees its task as
                // ended, and cancelling it from inside does nothing.
                auto fn = std::move(t.fn);
                Finish(t);
                if (fn) fn();
                break;
            }
            case Kind::Invoke: {
                // Catch up on every period that passed during a long frame (bounded).
                for (int guard = 0; guard < 10000 && !t.finished && time.time + kTimeSlack >= t.due; ++guard) {
                    // Advanced or finished before the call, so the method can cancel or reschedule
                    // itself. With due 1.0, period 0.5 and the clock at 2.1, it fires for 1.0, 1.5
                    // and 2.0 and leaves 2.5.
                    if (t.period > 0) t.due += double(t.period);
                    else Finish(t);
                    const OpTable::Fn* op = t.owner->Ops().Find(t.name);
                    if (!op) {
                        world.GetLog().Warning("Trying to Invoke method: " + std::string(t.owner->TypeName()) +
                                               "." + t.name + " couldn't be called.");
                        // Ends a repeating task too, so the warning comes once and not every
                        // period.
                        Finish(t);
                        break;
                    }
                    (*op)(*t.owner, nullptr);
                    // The call may have destroyed the owner, which the next pass would read again.
                    if (OwnerGone(t)) {
                        Finish(t);
                        break;
                    }
                }
                break;
            }
            case Kind::Routine: {
                if (!t.handle || !WaitOver(t.handle.promise().wait)) break;
                Resume(t);
                break;
            }
        }
    }
    // Drop finished tasks, keeping the order of the rest.
    std::erase_if(tasks, [](const std::unique_ptr<Task>& t) { return t->finished && !t->running; });
    stepping = false;
}

// Turns a duration into a point on the current world's clock. Without a current world, target and
// start frame stay 0.
WaitState MakeWait(WaitState::Kind kind, double seconds, std::function<bool()> condition) {
    WaitState w;
    w.kind = kind;
    w.condition = std::move(condition);
    if (World* world = World::Current()) {
        const Time& t = world->GetTime();
        w.startFrame = t.frameCount;
        if (kind == WaitState::Kind::Seconds) w.target = t.time + seconds;
        if (kind == WaitState::Kind::RealSeconds) w.target = t.realtimeSinceStartup + seconds;
    }
    return w;
}

// Rethrows to reach the message, then lets the routine end as if it had returned: Resume finishes
// the task and a waiting parent goes on.
void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        LogError(std::string("Routine failed: ") + e.what());
    } catch (...) {
        LogError("Routine failed");
    }
    *done = true;
}

}  // namespace engine
