#pragma once
// The widget tree of one world: its canvases, the layout pass, the draw list a renderer reads,
// hit testing, and the pointer events fed from Input.
//
// Every frame, in the input phase after Input has latched, the layout runs and each touch (and
// the mouse, once one was seen) is dispatched: the topmost widget under the pointer, by canvas
// order and then tree order, takes it; widgets under a canvas group that does not block
// raycasts are passed through. When no widget is hit, objects with 2D and then 3D colliders
// under the pointer (through the cameras, highest depth first, via PointerQueries) take it.
// The layout runs again at the end of the frame so the draw list is current for the renderer.
// The pass before the dispatch runs only when there is a pointer to hit-test, or when the tree
// or the screen changed since the end-of-frame pass; otherwise it would lay out what that pass
// laid out already. In a headless world (nothing draws) neither pass runs until the draw list
// or a hit test asks for it, or the draw list was read once.
#include <map>
#include <vector>

#include "engine/Object.h"
#include "engine/camera/Geometry.h"
#include "engine/ui/PointerEvents.h"

namespace engine {

class Canvas;
class Graphic;
class RectTransform;
class Transform;
class World;

struct DrawItem {
    Graphic* graphic = nullptr;
    Canvas* canvas = nullptr;  // the root (or overriding) canvas it sorts with
    Mat4 world{1.0f};          // local rectangle space to screen pixels
    Rect rect;                 // the graphic's rectangle in its local space
    Rect clip;                 // screen-space clip rectangle (RectMask2D), when clipped
    bool clipped = false;
    float alpha = 1;             // canvas-group alpha
    bool blocksRaycasts = true;  // canvas groups above allow hits
};

// parent x the local matrix of `t` (translation x rotation x scale), as the layout pass forms it.
void PlaceInParent(Mat4& out, const Mat4& parent, const Transform& t);

class UiSystem {
public:
    explicit UiSystem(World& w);
    ~UiSystem();
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;

    void AddCanvas(Canvas* c);
    void RemoveCanvas(Canvas* c);

    // Lays out every active canvas and rebuilds the draw list (back to front).
    void UpdateLayout();
    // The draw list, laid out first when a pass was left out since nothing drew.
    const std::vector<DrawItem>& DrawList();

    // The topmost raycast-target graphic's object at a screen point (after UpdateLayout).
    GameObject* RaycastUi(Vec2 screen);
    // The object the pointer would hit: a widget, else a 2D, else a 3D collider's object.
    GameObject* Raycast(Vec2 screen);

    // Selection (the input field being typed into).
    GameObject* Selected() const { return selected.Get(); }
    void SetSelected(GameObject* go);

    // How far a press must move before it becomes a drag, in pixels.
    float dragThreshold = 10;

    // Sends one pointer event to the first object from `start` upwards that takes it; returns
    // that object (or null).
    GameObject* ExecuteHierarchy(GameObject* start, PointerEventKind kind, PointerEventData& data);
    static GameObject* HandlerFor(GameObject* start, PointerEventKind kind);
    static bool Execute(GameObject* target, PointerEventKind kind, PointerEventData& data);

private:
    struct Pointer {
        PointerEventData data;
        std::vector<Ref<GameObject>> hovered;
        bool held = false;
    };
    void Dispatch();
    void ProcessPointer(Pointer& p, Vec2 position, bool pressed, bool released, bool isTouch);
    void Hover(Pointer& p, GameObject* target);
    void Release(Pointer& p);

    struct VisitState;
    struct Item;
    void Visit(GameObject& go, const VisitState& parent);
    // True when objects were made, destroyed, moved in the tree, shown or hidden, or the
    // screen changed since the last layout.
    bool LayoutStale() const;
    std::vector<Item> keys;                // sort keys of drawList, in tree order
    std::vector<RectTransform*> groupKids;  // a layout group's children, reused
    uint64_t laidOutVersion = 0;
    bool drawing = true;      // not headless, or the draw list was read: lay out every frame
    bool layoutOwed = false;  // a pass was left out since the last one
    int laidOutScreen[2] = {-1, -1};

    World& world;
    int inputToken = 0;
    int endHook = 0;
    std::vector<Ref<Canvas>> canvases;
    std::vector<DrawItem> drawList;
    std::map<int, Pointer> pointers;
    Ref<GameObject> selected;
    uint64_t sequence = 0;
};

}  // namespace engine
