/*
 * Turns fed events into one stable input state per frame. Feeding calls only append to a queue
 * under a mutex; Latch, run by the world's input-phase hook, takes the queue and applies it to the
 * touches, buttons, keys and axes that the getters read. When an event would change the same
 * pointer, button or key twice in a frame, it and everything after it go back to the queue. Pause
 * and focus changes are then delivered to components, and latch listeners run last. The mutex
 * guards the queue alone, not the latched state.
 */
#include "engine/input/Input.h"

#include <algorithm>

#include "engine/World.h"
#include "engine/GameObject.h"

namespace engine {

Input::Input(World& w) : world(w) {
    hook = world.AddPhaseHook(FramePhase::Input, [this](World&) { Latch(); });
}

// The hook captures this, so it must be gone before the object is.
Input::~Input() { world.RemovePhaseHook(hook); }

void Input::Push(Event e) {
    std::lock_guard lock(mutex);
    queue.push_back(std::move(e));
}

// The feeders share one Event layout: id holds the finger or button, position also carries the
// scroll delta, flag is the pressed, paused or focused state, and text holds a key, typed text or
// an axis name.
void Input::TouchDown(int id, Vec2 p) { Push({Kind::TouchDown, id, p}); }
void Input::TouchMove(int id, Vec2 p) { Push({Kind::TouchMove, id, p}); }
void Input::TouchUp(int id, Vec2 p) { Push({Kind::TouchUp, id, p}); }
void Input::TouchCancel(int id) { Push({Kind::TouchCancel, id}); }
void Input::MouseMove(Vec2 p) { Push({Kind::MouseMove, 0, p}); }
void Input::MouseButton(int button, bool down) { Push({Kind::MouseButton, button, {}, down}); }
void Input::MouseScroll(Vec2 d) { Push({Kind::MouseScroll, 0, d}); }
void Input::KeyDown(std::string key) { Push({Kind::KeyDown, 0, {}, true, 0, std::move(key)}); }
void Input::KeyUp(std::string key) { Push({Kind::KeyUp, 0, {}, false, 0, std::move(key)}); }
void Input::TypeText(std::string utf8) { Push({Kind::Text, 0, {}, false, 0, std::move(utf8)}); }
void Input::FeedAxis(std::string name, float v) { Push({Kind::Axis, 0, {}, false, v, std::move(name)}); }
void Input::ApplicationPause(bool p) { Push({Kind::Pause, 0, {}, p}); }
void Input::ApplicationFocus(bool f) { Push({Kind::Focus, 0, {}, f}); }

size_t Input::QueuedEvents() {
    std::lock_guard lock(mutex);
    return queue.size();
}

// First clears what lasts a single frame (ended touches, deltas, down and up edges, scroll, typed
// text), then applies queued events in order. Held buttons, held keys, axes and the mouse position
// carry over.
void Input::Latch() {
    // Last frame's ended touches go; the rest stand still until moved.
    std::erase_if(touches, [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
    for (Touch& t : touches) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {0, 0};
    }
    for (int b = 0; b < 3; ++b) mouseDown[b] = mouseUp[b] = false;
    keysDown.clear();
    keysUp.clear();
    scrollDelta = {0, 0};
    inputString.clear();

    std::vector<Event> events;
    {
        std::lock_guard lock(mutex);
        // Swapping keeps the lock short, so feeding threads do not wait while events are applied.
        events.swap(queue);
    }
    // These record what has already changed in this frame; a second change to the same item is a
    // conflict.
    std::set<int> touchChanged;
    bool mouseChanged[3] = {false, false, false};
    std::set<std::string, std::less<>> keyChanged;
    std::vector<std::pair<const char*, bool>> appEvents;
    size_t i = 0;
    auto findTouch = [this](int id) -> Touch* {
        for (Touch& t : touches)
            if (t.fingerId == id) return &t;
        return nullptr;
    };
    for (; i < events.size(); ++i) {
        Event& e = events[i];
        bool conflict = false;
        switch (e.kind) {
            case Kind::TouchDown: {
                // A finger that went up earlier in this frame still holds its ended entry, so a
                // new press with the same id waits until that entry has been shown and removed.
                if (touchChanged.count(e.id)) { conflict = true; break; }
                if (findTouch(e.id)) break;  // already down: ignore the repeat
                touches.push_back({e.id, TouchPhase::Began, e.position, {0, 0}});
                touchChanged.insert(e.id);
                break;
            }
            case Kind::TouchMove: {
                Touch* t = findTouch(e.id);
                if (!t || t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled) break;
                // Moves add up within a frame: from x = 100 to 110 and then 125, the delta is 25.
                t->deltaPosition += e.position - t->position;
                t->position = e.position;
                // A touch that began in this frame stays Began even if it also moved, so readers
                // do not miss the press.
                if (t->phase == TouchPhase::Stationary) t->phase = TouchPhase::Moved;
                break;
            }
            case Kind::TouchUp:
            case Kind::TouchCancel: {
                Touch* t = findTouch(e.id);
                if (!t) break;
                // A press and release fed together conflict here; the release waits, leaving Began
                // visible for a full frame.
                if (touchChanged.count(e.id)) { conflict = true; break; }
                if (e.kind == Kind::TouchUp) {
                    t->deltaPosition += e.position - t->position;
                    t->position = e.position;
                }
                t->phase = e.kind == Kind::TouchUp ? TouchPhase::Ended : TouchPhase::Canceled;
                touchChanged.insert(e.id);
                break;
            }
            case Kind::MouseMove:
                mousePosition = e.position;
                mousePresent = true;
                break;
            case Kind::MouseButton: {
                mousePresent = true;
                // Unknown buttons and repeats of the current state are dropped before the conflict
                // check, so they do not hold up the queue.
                if (e.id < 0 || e.id > 2 || mouseHeld[e.id] == e.flag) break;
                if (mouseChanged[e.id]) { conflict = true; break; }
                mouseChanged[e.id] = true;
                mouseHeld[e.id] = e.flag;
                (e.flag ? mouseDown : mouseUp)[e.id] = true;
                break;
            }
            case Kind::MouseScroll:
                scrollDelta += e.position;
                mousePresent = true;
                break;
            case Kind::KeyDown:
            case Kind::KeyUp: {
                bool held = keysHeld.count(e.text) > 0;
                // Auto-repeat of a held key, or a release of one not held, changes nothing and
                // sets no edge.
                if (held == e.flag) break;
                if (keyChanged.count(e.text)) { conflict = true; break; }
                keyChanged.insert(e.text);
                if (e.flag) {
                    keysHeld.insert(e.text);
                    keysDown.insert(e.text);
                } else {
                    keysHeld.erase(e.text);
                    keysUp.insert(e.text);
                }
                break;
            }
            case Kind::Text: inputString += e.text; break;
            case Kind::Axis: axes[e.text] = std::clamp(e.value, -1.0f, 1.0f); break;
            case Kind::Pause:
                // Only real changes are announced. Several in one frame do not conflict: a pause
                // and a resume fed together are both delivered, in order.
                if (paused != e.flag) {
                    paused = e.flag;
                    appEvents.emplace_back("OnApplicationPause", e.flag);
                }
                break;
            case Kind::Focus:
                if (focused != e.flag) {
                    focused = e.flag;
                    appEvents.emplace_back("OnApplicationFocus", e.flag);
                }
                break;
        }
        // Stops at the first conflict, even if later events concern other devices, so that the
        // order of feeding is kept. For A down, A up, mouse move, this frame applies only A down.
        if (conflict) break;
    }
    if (i < events.size()) {
        // What did not fit in this frame waits, ahead of anything fed since.
        std::lock_guard lock(mutex);
        // The loop left i on the conflicting event, so that one is put back too and comes first
        // next frame.
        queue.insert(queue.begin(), std::make_move_iterator(events.begin() + long(i)), std::make_move_iterator(events.end()));
    }
    // Delivery starts after all events are applied and the lock is released, so handlers see the
    // finished state and may feed new events.
    for (auto& [op, value] : appEvents) Deliver(op, value);
    // Iterates over a copy because a listener may add or remove listeners. One removed during this
    // pass still runs if its turn had not come.
    auto copy = listeners;
    for (auto& [token, fn] : copy) fn();
}

// Gathers the receivers before calling any, since a handler may change the world being walked.
// Each reference is resolved again just before its call, and one that no longer resolves is
// skipped.
void Input::Deliver(const char* operation, bool value) {
    std::vector<Ref<Component>> receivers;
    world.ForEachObject(
        [&](GameObject& go) {
            for (auto& c : go.Components())
                if (c->IsAlive() && c->Enabled() && c->Ops().Has(operation)) receivers.emplace_back(c.get());
            return true;
        },
        false);
    std::any arg = value;
    for (auto& r : receivers)
        if (Component* c = r.Get())
            if (c->CallOperation(operation, &arg) == OpResult::BadArgument)
                world.GetLog().Error(std::string(operation) + " on " + std::string(c->TypeName()) + " needs a bool argument");
}

// The pointer leads into the touches vector, so it must not be kept past the next Latch, which
// erases and appends entries.
const Touch* Input::GetTouch(int index) const {
    return index >= 0 && index < int(touches.size()) ? &touches[size_t(index)] : nullptr;
}

const Touch* Input::FindTouch(int id) const {
    for (const Touch& t : touches)
        if (t.fingerId == id) return &t;
    return nullptr;
}

bool Input::GetMouseButton(int b) const { return b >= 0 && b < 3 && mouseHeld[b]; }
bool Input::GetMouseButtonDown(int b) const { return b >= 0 && b < 3 && mouseDown[b]; }
bool Input::GetMouseButtonUp(int b) const { return b >= 0 && b < 3 && mouseUp[b]; }
bool Input::GetKey(std::string_view k) const { return keysHeld.find(k) != keysHeld.end(); }
bool Input::GetKeyDown(std::string_view k) const { return keysDown.find(k) != keysDown.end(); }
bool Input::GetKeyUp(std::string_view k) const { return keysUp.find(k) != keysUp.end(); }

float Input::GetAxis(std::string_view name) const {
    // Uses find rather than operator[], so asking for an unknown axis does not create it.
    auto it = axes.find(name);
    return it == axes.end() ? 0.0f : it->second;
}

// Bypasses the queue and its lock. A value fed earlier through FeedAxis but not yet latched will
// overwrite this one.
void Input::SetAxis(const std::string& name, float value) { axes[name] = std::clamp(value, -1.0f, 1.0f); }

// Any touch in the list hides the mouse, including one that ended in this frame; the mouse counts
// again once the list is empty.
bool Input::PrimaryHeld() const {
    if (!touches.empty()) return touches[0].phase != TouchPhase::Ended && touches[0].phase != TouchPhase::Canceled;
    return mouseHeld[0];
}
bool Input::PrimaryDown() const { return !touches.empty() ? touches[0].phase == TouchPhase::Began : mouseDown[0]; }
bool Input::PrimaryUp() const {
    if (!touches.empty()) return touches[0].phase == TouchPhase::Ended || touches[0].phase == TouchPhase::Canceled;
    return mouseUp[0];
}
Vec2 Input::PrimaryPosition() const { return !touches.empty() ? touches[0].position : mousePosition; }

// Tokens count upward and are not reused after removal, so an old token can not remove a newer
// listener.
int Input::AddLatchListener(std::function<void()> fn) {
    int t = nextToken++;
    listeners.emplace_back(t, std::move(fn));
    return t;
}

void Input::RemoveLatchListener(int token) {
    std::erase_if(listeners, [token](auto& p) { return p.first == token; });
}

}  // namespace engine
