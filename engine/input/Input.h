#pragma once
// Player input of one world: touches, mouse, keys, typed text and named axes.
//
// The front end (or a test) feeds events at any time; they are latched once per frame, at the
// start of the frame's input phase, so every behaviour sees the same state for the whole frame.
// A pointer, mouse button or key changes state at most once a frame: a press and a release fed
// between the same two frames show as the press in one frame and the release in the next.
//
// Application pause and focus changes are fed the same way and delivered in the input phase by
// operation name, "OnApplicationPause" and "OnApplicationFocus" with a bool, to every enabled
// component of every active object that registers them.
//
//   auto& in = world.Service<engine::Input>();
//   in.TouchDown(0, {100, 200});  // seen as phase Began in the next frame
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"

namespace engine {

class World;

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    TouchPhase phase = TouchPhase::Began;
    Vec2 position{0, 0};       // screen pixels, origin lower left
    Vec2 deltaPosition{0, 0};  // moved since the last frame
};

class Input {
public:
    explicit Input(World& w);
    ~Input();
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    // ---- feeding (thread-safe; takes effect in the next frame's input phase) ----
    void TouchDown(int fingerId, Vec2 position);
    void TouchMove(int fingerId, Vec2 position);
    void TouchUp(int fingerId, Vec2 position);
    void TouchCancel(int fingerId);
    void MouseMove(Vec2 position);
    void MouseButton(int button, bool down);  // 0 left, 1 right, 2 middle
    void MouseScroll(Vec2 delta);
    // Key names: "Escape", "Return", "Backspace", "Space", "Tab", "A".."Z", "0".."9", ...
    void KeyDown(std::string key);
    void KeyUp(std::string key);
    void TypeText(std::string utf8);
    void FeedAxis(std::string name, float value);
    void ApplicationPause(bool paused);
    void ApplicationFocus(bool focused);

    // ---- frame state ----
    const std::vector<Touch>& Touches() const { return touches; }
    int TouchCount() const { return int(touches.size()); }
    const Touch* GetTouch(int index) const;
    const Touch* FindTouch(int fingerId) const;

    bool GetMouseButton(int button) const;
    bool GetMouseButtonDown(int button) const;
    bool GetMouseButtonUp(int button) const;
    Vec2 MousePosition() const { return mousePosition; }
    Vec2 MouseScrollDelta() const { return scrollDelta; }
    // True once any mouse event was fed (a touch-only device has no mouse pointer).
    bool MousePresent() const { return mousePresent; }

    bool GetKey(std::string_view key) const;
    bool GetKeyDown(std::string_view key) const;
    bool GetKeyUp(std::string_view key) const;
    // Text typed in this frame (UTF-8).
    const std::string& InputString() const { return inputString; }

    // Named axes, -1..1; unknown names read 0. SetAxis changes the value at once (on-screen
    // sticks call it from their pointer events); FeedAxis waits for the next frame.
    float GetAxis(std::string_view name) const;
    void SetAxis(const std::string& name, float value);

    // The primary pointer: the first touch, else the left mouse button.
    bool PrimaryHeld() const;
    bool PrimaryDown() const;
    bool PrimaryUp() const;
    Vec2 PrimaryPosition() const;

    bool IsPaused() const { return paused; }
    bool IsFocused() const { return focused; }

    // Runs after every latch, in the input phase (the event system dispatches from here).
    int AddLatchListener(std::function<void()> fn);
    void RemoveLatchListener(int token);
    // Events still waiting for a later frame.
    size_t QueuedEvents();

private:
    enum class Kind { TouchDown, TouchMove, TouchUp, TouchCancel, MouseMove, MouseButton, MouseScroll, KeyDown, KeyUp, Text, Axis, Pause, Focus };
    struct Event {
        Kind kind;
        int id = 0;
        Vec2 position{0, 0};
        bool flag = false;
        float value = 0;
        std::string text;
        Event(Kind k, int i = 0, Vec2 p = {0, 0}, bool f = false, float v = 0, std::string t = {})
            : kind(k), id(i), position(p), flag(f), value(v), text(std::move(t)) {}
    };
    void Push(Event e);
    void Latch();
    void Deliver(const char* operation, bool value);

    World& world;
    int hook = 0;
    std::mutex mutex;
    std::vector<Event> queue;

    std::vector<Touch> touches;
    Vec2 mousePosition{0, 0};
    Vec2 scrollDelta{0, 0};
    bool mousePresent = false;
    bool mouseHeld[3] = {false, false, false};
    bool mouseDown[3] = {false, false, false};
    bool mouseUp[3] = {false, false, false};
    std::set<std::string, std::less<>> keysHeld, keysDown, keysUp;
    std::string inputString;
    std::map<std::string, float, std::less<>> axes;
    bool paused = false;
    bool focused = true;
    std::vector<std::pair<int, std::function<void()>>> listeners;
    int nextToken = 1;
};

}  // namespace engine
