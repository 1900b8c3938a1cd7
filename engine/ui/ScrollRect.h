#pragma once
// A scroll view: its content moves under a viewport when dragged or scrolled, with inertia
// after release, and springs back (Elastic) or stops (Clamped) at the content's edges.
#include "engine/Component.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/UiEvent.h"

namespace engine {

class RectTransform;

class ScrollRect : public Component, public PointerHandler {
    VEX_COMPONENT(ScrollRect, Component)
public:
    enum class MovementType { Unrestricted, Elastic, Clamped };

    Ref<RectTransform> content;
    Ref<RectTransform> viewport;  // this object's rectangle when empty
    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;
    bool inertia = true;
    float decelerationRate = 0.135f;  // velocity left after one second
    float scrollSensitivity = 1;
    UiEvent<Vec2> onValueChanged;

    Vec2 Velocity() const { return velocity; }
    void SetVelocity(Vec2 v) { velocity = v; }
    bool IsDragging() const { return dragging; }
    void StopMovement() { velocity = {0, 0}; }

    // 0 at the left or bottom edge, 1 at the right or top edge.
    Vec2 NormalizedPosition();
    void SetNormalizedPosition(Vec2 v);
    float HorizontalNormalizedPosition() { return NormalizedPosition().x; }
    float VerticalNormalizedPosition() { return NormalizedPosition().y; }
    void SetHorizontalNormalizedPosition(float v) { SetNormalizedPosition(v, 0); }
    void SetVerticalNormalizedPosition(float v) { SetNormalizedPosition(v, 1); }

    unsigned PointerEvents() const override { return kInitializePotentialDrag | kBeginDrag | kDrag | kEndDrag | kScroll; }
    void OnInitializePotentialDrag(const PointerEventData& e) override;
    void OnBeginDrag(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;
    void OnEndDrag(const PointerEventData& e) override;
    void OnScroll(const PointerEventData& e) override;

    void Awake() override;
    void LateUpdate() override;

private:
    struct Bounds {
        Vec2 min{0, 0}, max{0, 0};
        Vec2 Size() const { return max - min; }
    };
    RectTransform* View();
    bool UpdateBounds(Bounds& view, Bounds& contentBounds);
    Vec2 CalculateOffset(Vec2 delta);
    void SetContentPosition(Vec2 p);
    void SetNormalizedPosition(float v, int axis);

    Vec2 velocity{0, 0};
    bool dragging = false;
    Vec2 pointerStart{0, 0};
    Vec2 contentStart{0, 0};
    Vec2 prevPosition{0, 0};
    bool hasPrev = false;
};

}  // namespace engine
