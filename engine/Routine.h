#pragma once
// Routines: C++20 coroutines owned by a component and resumed by its world's scheduler.
//
//   engine::Routine Blink(Foo* self) {
//       co_await engine::WaitForSeconds(0.5f);      // scaled time, stands still at time scale 0
//       co_await engine::WaitForSecondsRealtime(1);  // real time
//       co_await engine::NextFrame();
//       co_await engine::WaitUntil([&] { return ready; });
//       co_await someAsyncOperation;                 // anything with IsDone()
//       co_await OtherRoutine();                     // runs as a child on the same owner
//   }
//   component->StartRoutine(Blink(this));
//
// A routine runs synchronously up to its first wait. No wait ends in the frame it began.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

namespace engine {

class Component;

struct WaitState {
    enum class Kind { None, NextFrame, Seconds, RealSeconds, Until };
    Kind kind = Kind::None;
    double target = 0;
    std::function<bool()> condition;
    int startFrame = 0;
};

// Fills a wait state from the current world's clock.
WaitState MakeWait(WaitState::Kind kind, double seconds, std::function<bool()> condition = {});
// Starts `child` on the same owner as the routine whose promise is given; true when the
// child is still running (the parent must wait).
class Routine;
bool StartChildRoutine(Component* owner, Routine&& child, std::shared_ptr<bool>& childDone);

class Routine {
public:
    struct promise_type {
        WaitState wait;
        std::shared_ptr<bool> done = std::make_shared<bool>(false);
        Component* owner = nullptr;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() { *done = true; }
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle(h) {}
    Routine(Routine&& o) noexcept : handle(std::exchange(o.handle, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Reset();
            handle = std::exchange(o.handle, {});
        }
        return *this;
    }
    ~Routine() { Reset(); }

    bool Valid() const { return bool(handle); }
    bool Done() const { return !handle || handle.done(); }
    Handle Release() { return std::exchange(handle, {}); }

    // co_await of a routine inside another: the child runs on the parent's owner.
    bool await_ready() const noexcept { return !handle; }
    bool await_suspend(Handle parent) {
        std::shared_ptr<bool> childDone;
        if (!StartChildRoutine(parent.promise().owner, std::move(*this), childDone)) return false;
        parent.promise().wait = MakeWait(WaitState::Kind::Until, 0, [childDone] { return *childDone; });
        parent.promise().wait.startFrame = -1;  // a finished child releases its parent at once
        return true;
    }
    void await_resume() const noexcept {}

private:
    void Reset() {
        if (handle) handle.destroy();
        handle = {};
    }
    Handle handle;
};

struct WaitForSeconds {
    float seconds;
    explicit WaitForSeconds(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { h.promise().wait = MakeWait(WaitState::Kind::Seconds, seconds); }
    void await_resume() const noexcept {}
};

struct WaitForSecondsRealtime {
    float seconds;
    explicit WaitForSecondsRealtime(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { h.promise().wait = MakeWait(WaitState::Kind::RealSeconds, seconds); }
    void await_resume() const noexcept {}
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { h.promise().wait = MakeWait(WaitState::Kind::NextFrame, 0); }
    void await_resume() const noexcept {}
};

struct WaitUntil {
    std::function<bool()> condition;
    explicit WaitUntil(std::function<bool()> c) : condition(std::move(c)) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        h.promise().wait = MakeWait(WaitState::Kind::Until, 0, condition);
    }
    void await_resume() const noexcept {}
};

struct WaitWhile {
    std::function<bool()> condition;
    explicit WaitWhile(std::function<bool()> c) : condition(std::move(c)) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        auto c = condition;
        h.promise().wait = MakeWait(WaitState::Kind::Until, 0, [c] { return !c(); });
    }
    void await_resume() const noexcept {}
};

// Awaiting anything that answers IsDone(): an async scene load, a web request, ...
template <class Op>
    requires requires(const Op& op) {
        { op.IsDone() } -> std::convertible_to<bool>;
    }
struct WaitOperation {
    std::shared_ptr<Op> op;
    bool await_ready() const { return !op || op->IsDone(); }
    void await_suspend(Routine::Handle h) const {
        auto o = op;
        h.promise().wait = MakeWait(WaitState::Kind::Until, 0, [o] { return o->IsDone(); });
    }
    void await_resume() const noexcept {}
};

template <class Op>
    requires requires(const Op& op) {
        { op.IsDone() } -> std::convertible_to<bool>;
    }
WaitOperation<Op> operator co_await(const std::shared_ptr<Op>& op) {
    return WaitOperation<Op>{op};
}

}  // namespace engine
