/*
 * Reads the primary pointer each frame and turns its state into messages to the objects under it,
 * callbacks per touch phase and swipe callbacks. Update stores the press position and arms the
 * swipe flag, and DetectSwipe measures the held pointer against that position. Message targets are
 * walked in the order PointerQueries gives them, and tags and blockers decide who stays on the
 * list. BlockTouch creates and finds blockers by one shared name, so RegisterTemplates has to run
 * before a blocker can be made.
 */
#include "game/foundation/TouchController.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/camera/Camera.h"
#include "engine/input/Input.h"
#include "engine/input/PointerQueries.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace game {

namespace {

// Ends the target walk: the tagged object gets the message even behind a blocker, and the objects
// listed after it get nothing.
constexpr const char* kPriorityTouch = "PriorityTouch";
constexpr const char* kCanNotBeBlockTouch = "CanNotBeBlockTouch";

// Matches part of the name, so any active object with "BlockTouch" in its name blocks, not just
// the template's root. A hidden one no longer counts.
bool IsBlocker(const engine::GameObject& go) {
    return go.ActiveInHierarchy() && go.Name().find("BlockTouch") != std::string::npos;
}

// Compares handles, not the functions behind them: two MakeEvent results for the same function
// make two entries. Null handles are dropped.
void AddOnce(std::vector<TouchController::Event>& list, TouchController::Event ev) {
    if (!ev) return;
    if (std::find(list.begin(), list.end(), ev) == list.end()) list.push_back(std::move(ev));
}

}  // namespace

void TouchController::RegisterTemplates(engine::Resources& resources) {
    resources.RegisterTemplate(kBlockTouchRoot, [](engine::GameObject& root) {
        // Above every other canvas (dialogs draw at 10000), swallowing the toolkit's pointer
        // events; the 2D box lets the touch rules and the buttons see it under every camera.
        auto* canvas = root.AddComponent<engine::Canvas>();
        canvas->renderMode = engine::RenderMode::ScreenSpaceOverlay;
        canvas->SetSortingOrder(32000);
        engine::GameObject* cover = root.GetWorld().CreateObject("Cover", &root.GetTransform());
        engine::RectOf(*cover).Stretch();
        auto* image = cover->AddComponent<engine::Image>();
        // Zero alpha keeps the screen beneath visible.
        image->SetColor(engine::Color(0, 0, 0, 0));
        auto* box = root.AddComponent<engine::BoxCollider2D>();
        box->size = {1.0e6f, 1.0e6f};
        box->isTrigger = true;
    });
}

void TouchController::Awake() {
    blockTouchRoot = GetWorld().GetResources().LoadTemplate(kBlockTouchRoot);
}

// The held state is handled before the press, so on a frame where the input reports both,
// "OnTouching" goes out ahead of "OnTouchIn".
void TouchController::Update() {
    // Only the instance the lookup answers runs the frame step: a second controller (a scene's
    // own beside one made earlier by a lookup) would otherwise send every message twice.
    if (Instance() != this) return;
    auto& input = GetWorld().Service<engine::Input>();
    isTouching = input.PrimaryHeld();
    engine::Vec2 position = input.PrimaryPosition();
    if (isTouching) {
        SendMessengerToObjectsAtMousePosition("OnTouching");
        RunEvent(TouchType::Touching);
    }
    if (input.PrimaryDown()) {
        // Origin and flag are set before DetectSwipe runs below; otherwise a new press far from
        // the last one would be measured from the old origin and could count as a swipe.
        firstTouchPosition = engine::Vec3(position, 0);
        isWaitingForSwipeEvent = true;
        SendMessengerToObjectsAtMousePosition("OnTouchIn");
        RunEvent(TouchType::TouchIn);
    }
    if (input.PrimaryUp()) {
        SendMessengerToObjectsAtMousePosition("OnTouchUp");
        RunEvent(TouchType::TouchUp);
    }
    DetectSwipe(position);
}

std::vector<TouchController::Event>* TouchController::TouchList(TouchType touchType) {
    switch (touchType) {
        case TouchType::TouchIn: return &TouchInEvents;
        case TouchType::TouchUp: return &TouchUpEvents;
        case TouchType::Touching: return &TouchingEvents;
    }
    return nullptr;
}

void TouchController::AddTouchEvent(TouchType touchType, Event ev) {
    if (auto* list = TouchList(touchType)) AddOnce(*list, std::move(ev));
}

// Needs the handle that was registered; a fresh MakeEvent of the same function matches nothing.
void TouchController::RemoveTouchEvent(TouchType touchType, const Event& ev) {
    if (auto* list = TouchList(touchType)) std::erase(*list, ev);
}

void TouchController::AddSwipeEvent(SwipeType swipeType, Event ev) {
    switch (swipeType) {
        case SwipeType::SwipeUp: AddOnce(SwipeUpEvents, std::move(ev)); break;
        case SwipeType::SwipeRight: AddOnce(SwipeRightEvents, std::move(ev)); break;
        case SwipeType::SwipeDown: AddOnce(SwipeDownEvents, std::move(ev)); break;
        case SwipeType::SwipeLeft: AddOnce(SwipeLeftEvents, std::move(ev)); break;
    }
}

void TouchController::RunEvent(TouchType touchType) {
    if (auto* list = TouchList(touchType)) RunEvents(*list);
}

// The copied handles keep the functions alive through the pass. A callback removed during it still
// runs this time, and one added waits for the next pass.
void TouchController::RunEvents(const std::vector<Event>& listEvents) {
    auto copy = listEvents;  // a callback may register or remove others
    for (const Event& ev : copy)
        if (ev && *ev) (*ev)();
}

// A swipe needs at least 200 along one axis and less than 200 either way on the other. From (100,
// 100) to (320, 150), dx is 220 and dy is 50, so it is a right swipe. At (320, 320) both are 220:
// neither axis is in its band, nothing fires, and the press keeps waiting.
void TouchController::DetectSwipe(engine::Vec2 position) {
    if (!isTouching || !isWaitingForSwipeEvent) return;
    float dx = position.x - firstTouchPosition.x;
    float dy = position.y - firstTouchPosition.y;
    auto inBand = [](float v) { return v > -kSwipeDistance && v < kSwipeDistance; };
    if (dx >= kSwipeDistance && inBand(dy)) {
        // Cleared before the callbacks run, so a press gives one swipe at most, until Update arms
        // the flag again.
        isWaitingForSwipeEvent = false;
        FireSwipe(SwipeRightEvent, SwipeRightEvents);
    }
    if (!isWaitingForSwipeEvent) return;
    if (dx <= -kSwipeDistance && inBand(dy)) {
        isWaitingForSwipeEvent = false;
        FireSwipe(SwipeLeftEvent, SwipeLeftEvents);
    }
    if (!isWaitingForSwipeEvent) return;
    if (dy >= kSwipeDistance && inBand(dx)) {
        isWaitingForSwipeEvent = false;
        FireSwipe(SwipeUpEvent, SwipeUpEvents);
    }
    if (!isWaitingForSwipeEvent) return;
    if (dy <= -kSwipeDistance && inBand(dx)) {
        isWaitingForSwipeEvent = false;
        FireSwipe(SwipeDownEvent, SwipeDownEvents);
    }
}

// The list is copied after `single` returns, so a handle that `single` registers for this
// direction runs in the same swipe.
void TouchController::FireSwipe(const std::function<void()>& single, const std::vector<Event>& list) {
    if (single) single();
    RunEvents(list);
}

// Objects before the first blocker are all kept; from the blocker on, only those tagged
// "CanNotBeBlockTouch" are, the blocker itself included if tagged. For a list of A, blocker, B, C
// with C tagged, the message goes to A and C. The priority tag is tested first, so it wins over
// blocking.
void TouchController::SendMessengerToObjectsAtMousePosition(std::string_view messenger, const std::any& parameter) {
    std::vector<engine::Ref<engine::GameObject>> targets;
    bool blocked = false;
    for (engine::GameObject* go : GetObjectsAtMousePosition()) {
        if (go->CompareTag(kPriorityTouch)) {
            targets.emplace_back(go);
            break;
        }
        if (IsBlocker(*go) || blocked) {
            blocked = true;
            if (go->CompareTag(kCanNotBeBlockTouch)) targets.emplace_back(go);
            continue;
        }
        targets.emplace_back(go);
    }
    // A receiver may destroy or move others: the list was settled first, and dead ones skipped.
    for (auto& ref : targets)
        if (engine::GameObject* go = ref.Get()) go->SendMessage(messenger, parameter);
}

void TouchController::SendMessengerToObjectsAtPosition(std::string_view messenger, const engine::Vec3& position,
                                                       const std::any& parameter) {
    engine::World& world = engine::CurrentWorld();
    engine::Camera* main = engine::Camera::Main(world);
    if (!main) return;
    // Only x and y go into the query; the depth is dropped.
    engine::Vec3 screen = main->WorldToScreenPoint(position);
    std::vector<engine::Ref<engine::GameObject>> targets;
    for (engine::GameObject* go : GetObjectsAtPosition(engine::Vec2(screen.x, screen.y))) targets.emplace_back(go);
    for (auto& ref : targets)
        if (engine::GameObject* go = ref.Get()) go->SendMessage(messenger, parameter);
}

std::vector<engine::GameObject*> TouchController::GetObjectsAtPosition(engine::Vec2 screenPos,
                                                                       const std::vector<engine::Camera*>& listCameras) {
    engine::World& world = engine::CurrentWorld();
    return world.Service<engine::PointerQueries>().ObjectsAtScreenPoint(screenPos, listCameras);
}

std::vector<engine::GameObject*> TouchController::GetObjectsAtMousePosition() {
    engine::World& world = engine::CurrentWorld();
    return GetObjectsAtPosition(world.Service<engine::Input>().PrimaryPosition());
}

// Ignores the blocking rule: an object behind a blocker still counts as under the pointer.
bool TouchController::isMouseAtObject(const engine::GameObject* go) {
    if (!go) return false;
    auto list = GetObjectsAtMousePosition();
    return std::find(list.begin(), list.end(), go) != list.end();
}

bool TouchController::IsBlockedAtMousePosition() {
    for (engine::GameObject* go : GetObjectsAtMousePosition())
        if (go->Name().find("BlockTouch") != std::string::npos) return true;
    return false;
}

void TouchController::BlockTouch(bool isBlock) {
    engine::World& world = engine::CurrentWorld();
    if (isBlock) {
        engine::GameObject* blocker = world.GetResources().Instantiate(kBlockTouchRoot);
        // The name has to be exactly this one, since taking a blocker down finds it by that name.
        if (blocker) blocker->SetName(kBlockTouchRoot);
        return;
    }
    // Calls must balance: after two calls with true, one with false leaves a blocker up.
    engine::GameObject* blocker = world.Find(kBlockTouchRoot);
    if (!blocker) return;
    // Destroy waits for the end of the frame: hide the blocker now, so that a second call in the
    // same frame takes down another one and the pointer is free at once.
    blocker->SetActive(false);
    world.Destroy(blocker);
}

}  // namespace game
