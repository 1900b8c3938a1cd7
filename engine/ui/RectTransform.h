#pragma once
// The rectangle of a widget inside its parent's rectangle: anchors, pivot, size and position.
//
// Anchors are fractions of the parent's rectangle; the widget's size is the anchored span plus
// `sizeDelta`, and its pivot sits at the pivot point of the anchored span moved by
// `anchoredPosition`. The object's Transform carries the result as its local position, so the
// usual transform calls work on widgets; a local position written directly is taken over as a
// new anchored position. World space of screen canvases is screen pixels (origin lower left).
#include <array>
#include <vector>

#include "engine/Component.h"
#include "engine/camera/Geometry.h"

namespace engine {

class Canvas;
class CanvasGroup;
class Graphic;
class LayoutGroup;
class RectMask2D;

class RectTransform : public Component {
    VEX_COMPONENT(RectTransform, Component)
public:
    Vec2 AnchorMin() const { return anchorMin; }
    Vec2 AnchorMax() const { return anchorMax; }
    Vec2 Pivot() const { return pivot; }
    Vec2 SizeDelta() const { return sizeDelta; }
    Vec2 AnchoredPosition() const;
    void SetAnchorMin(Vec2 v);
    void SetAnchorMax(Vec2 v);
    void SetAnchors(Vec2 min, Vec2 max);
    void SetPivot(Vec2 v);
    void SetSizeDelta(Vec2 v);
    void SetAnchoredPosition(Vec2 v);

    // The size in the parent's units, and the rectangle around the pivot in local units.
    Vec2 Size() const;
    Rect GetRect() const;
    // Sets sizeDelta so that the size becomes `size` with the current anchors.
    void SetSize(Vec2 size);
    void SetWidth(float w) { SetSize({w, Size().y}); }
    void SetHeight(float h) { SetSize({Size().x, h}); }
    // Stretches over the whole parent: anchors (0, 0) to (1, 1), no size delta, no offset.
    void Stretch();

    // Local position of the pivot in the parent, from the anchors (x, y; z is the transform's).
    Vec2 LocalPosition2D() const;
    void SetLocalPosition2D(Vec2 p);

    // Corners in world space: lower left, upper left, upper right, lower right.
    std::array<Vec3, 4> GetWorldCorners() const;
    // The screen rectangle around the world corners (screen canvases).
    Rect ScreenRect() const;
    Mat4 WorldMatrix() const;
    // Screen point to a point in this rectangle's local space (pivot at 0, 0); false when the
    // rectangle has no area in that direction.
    bool ScreenPointToLocalPoint(Vec2 screen, Vec2& local) const;
    Vec3 ScreenPointToWorldPoint(Vec2 screen) const;
    bool ContainsScreenPoint(Vec2 screen) const;

    // The canvas this widget belongs to (nearest above, itself included).
    Canvas* GetCanvas() const;

    // Takes over a local position written to the transform directly, then writes the anchored
    // result into the transform (the layout pass calls it).
    void Apply();

    // The layout pass: lays this widget out in a parent rectangle of `parentSize` whose lower
    // left is `parentMin` (local units), and returns its own size.
    Vec2 LayoutIn(Vec2 parentSize, Vec2 parentMin);
    // Layout groups: set anchors, size and position at once; the group wins over a local
    // position written to the transform since the last pass.
    void SetLayout(Vec2 anchorMin, Vec2 anchorMax, Vec2 sizeDelta, Vec2 anchoredPosition);

    // Components of this object sorted by role, refreshed when the object's components change
    // (the layout pass reads them every frame).
    struct Roles {
        std::vector<int> seen;  // instance ids: a freed component's address may be reused
        Canvas* canvas = nullptr;
        std::vector<CanvasGroup*> groups;
        LayoutGroup* layout = nullptr;
        RectMask2D* mask = nullptr;
        std::vector<Graphic*> graphics;
    };
    const Roles& ComponentRoles();

private:
    void Write();
    static Vec2 Reference(Vec2 parentSize, Vec2 parentMin, Vec2 aMin, Vec2 aMax, Vec2 pivot);
    Roles roles;
    // What this rectangle needs from above, found in one walk up the chain.
    struct Above {
        Canvas* rootCanvas = nullptr;          // this object's canvas when it is a root canvas
        const RectTransform* parent = nullptr;  // the parent's rectangle
        Vec2 parentSize{0, 0};                 // the parent's Size(), (0, 0) without one
    };
    Above LookUp() const;
    Vec2 SizeFrom(const Above& a) const;
    Vec2 AnchorReferenceFrom(const Above& a) const;
    Vec2 ParentSize() const;
    Vec2 AnchorReference() const;
    void Adopt() const;  // takes over a local position written to the transform directly

    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 sizeDelta{100, 100};
    mutable Vec2 anchoredPosition{0, 0};
    mutable Vec2 written{0, 0};
    mutable bool hasWritten = false;
};

// The object's rectangle, added when it has none.
RectTransform& RectOf(GameObject& go);

}  // namespace engine
