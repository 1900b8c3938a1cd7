#pragma once
// Pointer events of the widget tree and of objects with colliders.
//
// A component takes events by also deriving from PointerHandler and naming the kinds it wants.
// Each event goes to the first object, from the one under the pointer up through its parents,
// that has an enabled component taking that kind, and to every such component on it.
#include <map>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/ui/UiEvent.h"

namespace engine {

class GameObject;

enum PointerEventKind : unsigned {
    kPointerDown = 1u << 0,
    kPointerUp = 1u << 1,
    kPointerClick = 1u << 2,
    kPointerEnter = 1u << 3,
    kPointerExit = 1u << 4,
    kInitializePotentialDrag = 1u << 5,
    kBeginDrag = 1u << 6,
    kDrag = 1u << 7,
    kEndDrag = 1u << 8,
    kScroll = 1u << 9,
    kSelect = 1u << 10,
    kDeselect = 1u << 11,
    kUpdateSelected = 1u << 12,  // every frame while selected (text entry)
};

struct PointerEventData {
    int pointerId = -1;  // finger id, or -1 for the left mouse button
    Vec2 position{0, 0};
    Vec2 delta{0, 0};
    Vec2 pressPosition{0, 0};
    Vec2 scrollDelta{0, 0};
    int clickCount = 0;
    bool dragging = false;
    bool eligibleForClick = false;
    Ref<GameObject> pointerEnter;          // the object under the pointer
    Ref<GameObject> pointerPress;          // took the press (down, else click handler)
    Ref<GameObject> rawPointerPress;       // the object under the pointer at the press
    Ref<GameObject> pointerDrag;           // takes the drag
    Ref<GameObject> pointerCurrentRaycast; // hit this frame
};

class PointerHandler {
public:
    virtual ~PointerHandler() = default;
    virtual unsigned PointerEvents() const = 0;
    virtual void OnPointerDown(const PointerEventData&) {}
    virtual void OnPointerUp(const PointerEventData&) {}
    virtual void OnPointerClick(const PointerEventData&) {}
    virtual void OnPointerEnter(const PointerEventData&) {}
    virtual void OnPointerExit(const PointerEventData&) {}
    virtual void OnInitializePotentialDrag(const PointerEventData&) {}
    virtual void OnBeginDrag(const PointerEventData&) {}
    virtual void OnDrag(const PointerEventData&) {}
    virtual void OnEndDrag(const PointerEventData&) {}
    virtual void OnScroll(const PointerEventData&) {}
    virtual void OnSelect() {}
    virtual void OnDeselect() {}
    virtual void OnUpdateSelected() {}
};

// Pointer events bound in a template: listeners or operations per kind.
class EventTrigger : public Component, public PointerHandler {
    VEX_COMPONENT(EventTrigger, Component)
public:
    UiEvent<const PointerEventData&>& On(PointerEventKind kind) { return entries[kind]; }
    unsigned PointerEvents() const override;
    void OnPointerDown(const PointerEventData& e) override { Fire(kPointerDown, e); }
    void OnPointerUp(const PointerEventData& e) override { Fire(kPointerUp, e); }
    void OnPointerClick(const PointerEventData& e) override { Fire(kPointerClick, e); }
    void OnPointerEnter(const PointerEventData& e) override { Fire(kPointerEnter, e); }
    void OnPointerExit(const PointerEventData& e) override { Fire(kPointerExit, e); }
    void OnInitializePotentialDrag(const PointerEventData& e) override { Fire(kInitializePotentialDrag, e); }
    void OnBeginDrag(const PointerEventData& e) override { Fire(kBeginDrag, e); }
    void OnDrag(const PointerEventData& e) override { Fire(kDrag, e); }
    void OnEndDrag(const PointerEventData& e) override { Fire(kEndDrag, e); }
    void OnScroll(const PointerEventData& e) override { Fire(kScroll, e); }

private:
    void Fire(PointerEventKind k, const PointerEventData& e);
    std::map<PointerEventKind, UiEvent<const PointerEventData&>> entries;
};

}  // namespace engine
