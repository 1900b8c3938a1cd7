#pragma once
// Canvases (the roots of widget trees), canvas groups and rectangular masks.
#include "engine/Component.h"
#include "engine/camera/Geometry.h"

namespace engine {

class Camera;
struct Screen;

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera };

class Canvas : public Component {
    VEX_COMPONENT(Canvas, Component)
public:
    // Overlay canvases draw above camera canvases; within each kind a higher sorting order
    // draws later, on top. Both kinds are laid out and hit-tested in screen pixels; a camera
    // canvas remembers its camera for the renderer.
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    Ref<Camera> worldCamera;
    float planeDistance = 100;
    float scaleFactor = 1;  // canvas units per screen pixel are 1 / scaleFactor

    int SortingOrder() const { return sortingOrder; }
    void SetSortingOrder(int order) { sortingOrder = order; }
    // A nested canvas with overrideSorting sorts by its own order, else it draws with its parent.
    bool overrideSorting = false;

    bool IsRootCanvas() const;
    Canvas* RootCanvas();
    // Size of a root canvas: the screen divided by the scale factor.
    Vec2 RootSize() const;
    // The canvas's own rectangle size (root or nested).
    Vec2 Size() const;
    // Centres a root canvas on the screen at its scale (the layout pass calls it).
    void PlaceRoot();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    const Screen& ScreenOf() const;
    int sortingOrder = 0;
    mutable const Screen* screen = nullptr;
};

// Fades and gates the widgets under it.
class CanvasGroup : public Component {
    VEX_COMPONENT(CanvasGroup, Component)
public:
    float alpha = 1;
    bool interactable = true;    // false: selectables below ignore the pointer
    bool blocksRaycasts = true;  // false: the pointer passes through the widgets below
    bool ignoreParentGroups = false;
};

// Widgets below are only drawn and hit inside this rectangle.
class RectMask2D : public Component {
    VEX_COMPONENT(RectMask2D, Component)
public:
    void Awake() override;
};

// Effective group settings of an object: the product of alphas and the conjunction of flags up
// to the first group that ignores its parents.
struct GroupState {
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
};
GroupState GroupStateOf(const GameObject& go);

}  // namespace engine
