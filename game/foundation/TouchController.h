#pragma once
// The game's own touch handling beside the widget toolkit: touch messages to the objects under
// the primary pointer ("OnTouchIn", "OnTouching", "OnTouchUp") with the blocking rule, callbacks
// per phase and per swipe direction, and the touch blocker "BlockTouchRoot".
#include <any>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Resources.h"
#include "game/foundation/Singleton.h"

namespace engine {
class Camera;
}

namespace game {

class TouchController : public Singleton<TouchController> {
    VEX_COMPONENT(TouchController, Singleton<TouchController>)

public:
    enum class TouchType { TouchIn = 0, TouchUp = 1, Touching = 2 };
    enum class SwipeType { SwipeUp = 0, SwipeRight = 1, SwipeDown = 2, SwipeLeft = 3 };

    // A registered callback. Lists compare entries by handle, so registering the same handle
    // twice keeps one entry and removal finds it again.
    using Event = std::shared_ptr<const std::function<void()>>;
    static Event MakeEvent(std::function<void()> fn) {
        return std::make_shared<const std::function<void()>>(std::move(fn));
    }

    static constexpr float kSwipeDistance = 200;
    static constexpr const char* kBlockTouchRoot = "BlockTouchRoot";

    std::vector<Event> TouchInEvents;
    std::vector<Event> TouchUpEvents;
    std::vector<Event> TouchingEvents;
    std::vector<Event> SwipeUpEvents;
    std::vector<Event> SwipeRightEvents;
    std::vector<Event> SwipeDownEvents;
    std::vector<Event> SwipeLeftEvents;
    std::function<void()> SwipeUpEvent;
    std::function<void()> SwipeRightEvent;
    std::function<void()> SwipeDownEvent;
    std::function<void()> SwipeLeftEvent;
    bool isTouching = false;
    engine::Vec3 firstTouchPosition{0, 0, 0};
    bool isWaitingForSwipeEvent = true;
    const engine::Template* blockTouchRoot = nullptr;

    void Awake() override;
    void Update() override;

    void AddTouchEvent(TouchType touchType, Event ev);
    void RemoveTouchEvent(TouchType touchType, const Event& ev);
    void AddSwipeEvent(SwipeType swipeType, Event ev);
    void RunEvent(TouchType touchType);
    static void RunEvents(const std::vector<Event>& listEvents);

    // To the objects under the pointer, by the blocking rule.
    void SendMessengerToObjectsAtMousePosition(std::string_view messenger, const std::any& parameter = {});
    // To every object under the screen point of a world position (main camera), no blocking.
    static void SendMessengerToObjectsAtPosition(std::string_view messenger, const engine::Vec3& position,
                                                 const std::any& parameter = {});
    static std::vector<engine::GameObject*> GetObjectsAtPosition(engine::Vec2 screenPos,
                                                                 const std::vector<engine::Camera*>& listCameras = {});
    static std::vector<engine::GameObject*> GetObjectsAtMousePosition();
    static bool isMouseAtObject(const engine::GameObject* go);

    // True puts up one more blocker; false takes one down (nothing when none is up).
    static void BlockTouch(bool isBlock);
    // Whether some object under the pointer is a blocker.
    static bool IsBlockedAtMousePosition();

    // Registers the "BlockTouchRoot" template (the game's start-up does this once per world).
    static void RegisterTemplates(engine::Resources& resources);

private:
    std::vector<Event>* TouchList(TouchType touchType);
    void DetectSwipe(engine::Vec2 position);
    void FireSwipe(const std::function<void()>& single, const std::vector<Event>& list);
};

}  // namespace game
