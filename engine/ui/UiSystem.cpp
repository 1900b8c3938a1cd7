/*
 * Turns the active root canvases into one flat, back-to-front list of graphics, and sends pointer
 * events to the objects under the touches and the mouse. UpdateLayout walks each canvas through
 * Visit, which hands matrix, clip and group state down the tree and appends to drawList and keys
 * in step. Hit tests read that list from its end, so it has to be laid out before Dispatch runs.
 * Dispatch feeds each pointer through ProcessPointer, which drives hover, press, drag and release
 * from state kept in pointers between frames.
 */
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <limits>

#include "engine/World.h"
#include "engine/camera/Camera.h"
#include "engine/device/Screen.h"
#include "engine/input/Input.h"
#include "engine/input/PointerQueries.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"

namespace engine {

// ---- EventTrigger ----

unsigned EventTrigger::PointerEvents() const {
    // Only kinds with at least one listener enter the mask, so an entry left empty does not make
    // HandlerFor stop at this object and the event goes on to a parent.
    unsigned m = 0;
    for (auto& [k, e] : entries)
        if (e.ListenerCount()) m |= k;
    return m;
}

void EventTrigger::Fire(PointerEventKind k, const PointerEventData& e) {
    auto it = entries.find(k);
    if (it != entries.end()) it->second.Invoke(e);
}

namespace {
// Compared field by field: an overlay with order 0 still sorts after, and so draws over, a camera
// canvas with order 100. The order only decides between canvases of equal rank and depth.
struct SortKey {
    int rank = 0;  // camera canvases 0, overlays 1
    float cameraDepth = 0;
    int order = 0;
    bool operator<(const SortKey& o) const {
        if (rank != o.rank) return rank < o.rank;
        if (cameraDepth != o.cameraDepth) return cameraDepth < o.cameraDepth;
        return order < o.order;
    }
};

SortKey KeyOf(Canvas* c) {
    SortKey k;
    k.rank = c->renderMode == RenderMode::ScreenSpaceOverlay ? 1 : 0;
    // Overlays keep depth 0, so among themselves only the sorting order counts. A camera canvas
    // without a camera stays at depth 0 too.
    if (k.rank == 0)
        if (Camera* cam = c->worldCamera.Get()) k.cameraDepth = cam->depth;
    k.order = c->SortingOrder();
    return k;
}

// With column vectors the rightmost factor acts first: a point is scaled, then rotated, then
// moved.
Mat4 LocalMatrix(const Transform& t) {
    return glm::translate(Mat4(1.0f), t.LocalPosition()) * glm::mat4_cast(t.LocalRotation()) * glm::scale(Mat4(1.0f), t.LocalScale());
}
}  // namespace

// parent x the transform's local matrix. Most widgets are only moved: their local matrix is a
// translation, and the product keeps the parent's first three columns and forms the last with
// the same sums as the full product, so the result is the same to the bit.
void PlaceInParent(Mat4& out, const Mat4& parent, const Transform& t) {
    const Quat& q = t.LocalRotation();
    const Vec3& sc = t.LocalScale();
    // The comparison is exact on purpose: a value that is only nearly identity must take the full
    // product, or the two paths would give different results.
    if (q.w == 1 && q.x == 0 && q.y == 0 && q.z == 0 && sc.x == 1 && sc.y == 1 && sc.z == 1) {
        const Vec3& p = t.LocalPosition();
        out = parent;
        // For a parent that scales by 2 and sits at (100, 50), a child at (10, 0, 0) gets the last
        // column (120, 50, 0, 1).
        out[3] = parent[0] * p.x + parent[1] * p.y + parent[2] * p.z + parent[3];
    } else {
        out = parent * LocalMatrix(t);
    }
}

namespace {
void Place(Mat4& out, const Mat4& parent, const Transform& t) { PlaceInParent(out, parent, t); }

Rect Intersect(const Rect& a, const Rect& b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.XMax(), b.XMax()), y1 = std::min(a.YMax(), b.YMax());
    return Rect(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
}
}  // namespace

// What a node inherits. Visit copies it before changing it, so a mask, group or canvas affects its
// own subtree and never the siblings.
struct UiSystem::VisitState {
    Mat4 world{1.0f};
    Canvas* canvas = nullptr;
    SortKey key;
    Rect clip;
    bool clipped = false;
    GroupState group;
    Vec2 parentSize{0, 0};  // the parent's rectangle, local units
    Vec2 parentMin{0, 0};
};

// Sorted in place of the much larger DrawItem; sequence doubles as the index into drawList and as
// the tie-breaker between equal keys.
struct UiSystem::Item {
    SortKey key;
    uint64_t sequence;  // the item's index in tree order
};

// ---- system ----

UiSystem::UiSystem(World& w) : world(w) {
    drawing = !world.Options().headless;
    Input& in = world.Service<Input>();  // made first, so its latch runs before our dispatch
    inputToken = in.AddLatchListener([this] {
        const Input& latched = world.Service<Input>();
        // LayoutStale notices only tree and screen changes, so with a pointer present the pass
        // runs regardless, and the hit test sees rectangles that were merely moved or resized.
        bool pointer = !latched.Touches().empty() || latched.MousePresent();
        if (pointer || (drawing && LayoutStale())) UpdateLayout();
        Dispatch();
    });
    endHook = world.AddPhaseHook(FramePhase::EndOfFrame, [this](World&) {
        if (drawing) UpdateLayout();
        else layoutOwed = true;
    });
}

UiSystem::~UiSystem() {
    // Both callbacks capture this, so they have to be gone before the object is. FindService is
    // used so that tearing down does not depend on Input still being there.
    if (Input* in = world.FindService<Input>()) in->RemoveLatchListener(inputToken);
    world.RemovePhaseHook(endHook);
}

void UiSystem::AddCanvas(Canvas* c) {
    // A canvas listed twice would be visited twice and put its graphics in the draw list twice.
    for (auto& r : canvases)
        if (r.Get() == c) return;
    canvases.emplace_back(c);
}

void UiSystem::RemoveCanvas(Canvas* c) {
    std::erase_if(canvases, [c](const Ref<Canvas>& r) { return !r || r.Get() == c; });
}

const std::vector<DrawItem>& UiSystem::DrawList() {
    // One read turns the end-of-frame pass on for good, even in a headless world. The returned
    // reference shows the live list, which the next UpdateLayout clears and refills.
    drawing = true;
    if (layoutOwed) UpdateLayout();
    return drawList;
}

void UiSystem::UpdateLayout() {
    World::Scope scope(world);
    layoutOwed = false;
    std::erase_if(canvases, [](const Ref<Canvas>& r) { return !r; });
    drawList.clear();
    keys.clear();
    sequence = 0;
    // The loop runs over a copy, so a canvas added or removed during the pass cannot invalidate
    // the iteration.
    auto snapshot = canvases;
    for (auto& r : snapshot) {
        Canvas* c = r.Get();
        // Nested canvases are left out here because Visit reaches them through their root;
        // starting from them as well would list their graphics twice.
        if (!c || !c->IsActiveAndEnabled() || !c->IsRootCanvas()) continue;
        c->PlaceRoot();
        VisitState s;
        Transform* parent = c->GetTransform().Parent();
        s.world = parent ? parent->LocalToWorld() : Mat4(1.0f);
        s.canvas = c;
        s.key = KeyOf(c);
        // The walk starts at the canvas object, so groups further up the tree have to be gathered
        // beforehand.
        if (parent) s.group = GroupStateOf(parent->GetGameObject());
        Visit(c->GetGameObject(), s);
    }
    // Back to front: by canvas key, then in tree order. Canvases usually come in order already.
    auto before = [](const Item& a, const Item& b) {
        if (a.key < b.key) return true;
        if (b.key < a.key) return false;
        return a.sequence < b.sequence;
    };
    // The check is linear and usually spares the sort and the copy of the draw items.
    if (!std::is_sorted(keys.begin(), keys.end(), before)) {
        std::stable_sort(keys.begin(), keys.end(), before);
        std::vector<DrawItem> sorted;
        sorted.reserve(drawList.size());
        // Each sorted key tells which old item comes next: sequences 2, 0, 1 build the list from
        // old items 2, 0 and 1. This works only while Visit adds one key for each draw item.
        for (const Item& k : keys) sorted.push_back(drawList[size_t(k.sequence)]);
        drawList.swap(sorted);
    }
    // Recorded after the walk, so changes the pass itself makes to the tree do not count as stale.
    laidOutVersion = world.StructureVersion();
    const Screen& screen = world.Service<Screen>();
    laidOutScreen[0] = screen.width;
    laidOutScreen[1] = screen.height;
}

bool UiSystem::LayoutStale() const {
    if (world.StructureVersion() != laidOutVersion) return true;
    const Screen& screen = world.Service<Screen>();
    return screen.width != laidOutScreen[0] || screen.height != laidOutScreen[1];
}

// Lays out one object and its subtree, depth first. An object's own graphics are appended before
// its children are visited, which is what makes children draw over their parent. An inactive
// object ends the walk for everything below it.
void UiSystem::Visit(GameObject& go, const VisitState& parent) {
    if (!go.ActiveInHierarchy()) return;
    VisitState s = parent;
    Transform& tr = go.GetTransform();
    RectTransform* rt = go.GetComponent<RectTransform>();
    if (!rt) {
        // A plain object inside a canvas: placed by its transform, children see no rectangle.
        Place(s.world, parent.world, tr);
        s.parentSize = {0, 0};
        s.parentMin = {0, 0};
        const std::vector<Transform*>& kids = tr.Children();
        for (size_t i = 0; i < kids.size(); ++i) Visit(kids[i]->GetGameObject(), s);
        return;
    }
    const RectTransform::Roles& roles = rt->ComponentRoles();
    for (CanvasGroup* g : roles.groups) {
        if (!g->Enabled()) continue;
        // The reset comes before this group's own values are applied, so the group still counts.
        // Otherwise values combine downwards: alpha 0.5 inside alpha 0.5 gives 0.25, and one false
        // flag stays false for the subtree.
        if (g->ignoreParentGroups) s.group = GroupState{};
        s.group.alpha *= g->alpha;
        s.group.interactable = s.group.interactable && g->interactable;
        s.group.blocksRaycasts = s.group.blocksRaycasts && g->blocksRaycasts;
    }
    Canvas* own = roles.canvas;
    Vec2 size;
    if (own && own == parent.canvas) {
        size = own->RootSize();  // the root canvas, placed by the caller
    } else {
        // An overriding canvas changes only the sorting of its subtree; its rectangle is still
        // laid out inside the parent. Without overrideSorting, a nested canvas is treated like any
        // other rectangle.
        if (own && own->Enabled() && own->overrideSorting) {
            s.canvas = own;
            s.key = KeyOf(own);
        }
        size = rt->LayoutIn(parent.parentSize, parent.parentMin);
    }
    Vec2 pivot = rt->Pivot();
    // The pivot is the local origin: size 200 x 100 with pivot (0.5, 0) spans x from -100 to 100
    // and y from 0 to 100.
    Rect local(-pivot.x * size.x, -pivot.y * size.y, size.x, size.y);
    Place(s.world, parent.world, tr);
    s.parentSize = size;
    s.parentMin = local.Min();
    if (roles.mask && roles.mask->Enabled()) {
        // Two opposite corners are taken to screen space; the min and abs below keep the
        // rectangle's size positive when a negative scale swaps them. As this happens before the
        // graphics are listed, a mask clips the graphics on its own object too.
        Vec3 a = Vec3(s.world * Vec4(local.XMin(), local.YMin(), 0, 1));
        Vec3 b = Vec3(s.world * Vec4(local.XMax(), local.YMax(), 0, 1));
        Rect sr(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
        s.clip = s.clipped ? Intersect(s.clip, sr) : sr;
        s.clipped = true;
    }
    for (Graphic* g : roles.graphics) {
        if (!g->Enabled()) continue;
        DrawItem& d = drawList.emplace_back();
        d.graphic = g;
        d.canvas = s.canvas;
        d.world = s.world;
        d.rect = local;
        d.clip = s.clip;
        d.clipped = s.clipped;
        d.alpha = s.group.alpha;
        d.blocksRaycasts = s.group.blocksRaycasts;
        // The sequence must advance together with drawList, since it is used as an index into it.
        keys.push_back({s.key, sequence++});
    }
    const std::vector<Transform*>& children = tr.Children();
    if (roles.layout && roles.layout->Enabled()) {
        // This buffer is shared by the whole walk. It is filled and used up by Arrange before the
        // recursion below, where nested layouts overwrite it.
        groupKids.clear();
        for (Transform* t : children) {
            GameObject& k = t->GetGameObject();
            // ActiveSelf is enough, because this object is already known to be active in the
            // hierarchy.
            if (!k.ActiveSelf()) continue;
            if (RectTransform* kr = k.GetComponent<RectTransform>()) groupKids.push_back(kr);
        }
        roles.layout->Arrange(*rt, size, groupKids);
    }
    // By index: nothing in the pass changes the tree, and an index stays valid if it did.
    for (size_t i = 0; i < children.size(); ++i) Visit(children[i]->GetGameObject(), s);
}

GameObject* UiSystem::RaycastUi(Vec2 screen) {
    if (layoutOwed) UpdateLayout();
    // The list is back to front, so walking it in reverse meets the topmost graphic first.
    for (auto it = drawList.rbegin(); it != drawList.rend(); ++it) {
        const DrawItem& d = *it;
        if (!d.graphic->IsAlive() || !d.graphic->raycastTarget || !d.blocksRaycasts) continue;
        if (!d.graphic->IsActiveAndEnabled()) continue;
        // The clip is in screen pixels, so it is tested before the point is taken into local
        // space.
        if (d.clipped && !d.clip.Contains(screen)) continue;
        const Mat4& m = d.world;
        float det = m[0][0] * m[1][1] - m[1][0] * m[0][1];
        // A widget scaled to zero has no inverse and covers no area.
        if (det == 0) continue;
        // Invert the 2D part of the matrix (widgets turn about z and scale in x and y).
        Vec2 p = screen - Vec2(m[3][0], m[3][1]);
        // With scale 2 at (100, 50), the point (120, 60) gives p = (20, 10) and det = 4, hence
        // local (10, 5).
        Vec2 local((m[1][1] * p.x - m[1][0] * p.y) / det, (-m[0][1] * p.x + m[0][0] * p.y) / det);
        if (d.rect.Contains(local)) return &d.graphic->GetGameObject();
    }
    return nullptr;
}

GameObject* UiSystem::Raycast(Vec2 screen) {
    if (GameObject* g = RaycastUi(screen)) return g;
    PointerQueries* q = world.FindService<PointerQueries>();
    if (!q || !q->Available()) return nullptr;
    std::vector<Camera*> cams = Camera::AllCameras(world);
    const float inf = std::numeric_limits<float>::infinity();
    for (auto it = cams.rbegin(); it != cams.rend(); ++it) {
        Camera* cam = *it;
        Ray ray = cam->ScreenPointToRay(screen);
        // The direction is zero, so the 2D query depends only on the x and y of the ray's origin.
        auto h2 = q->Raycast2D(Vec2(ray.origin.x, ray.origin.y), Vec2(0, 0), inf);
        if (!h2.empty() && h2.front().object) return h2.front().object;
        // Both kinds are tried for one camera before the next, so a 3D hit through the first
        // camera beats a 2D hit through a later one.
        auto h3 = q->Raycast3D(ray, cam->farClipPlane);
        if (!h3.empty() && h3.front().object) return h3.front().object;
    }
    return nullptr;
}

// ---- dispatch ----

GameObject* UiSystem::HandlerFor(GameObject* start, PointerEventKind kind) {
    // Climbs from start to the root and returns the first object with an enabled component that
    // takes this kind. It sends nothing, and a null start gives null.
    for (GameObject* g = start; g; g = g->GetTransform().Parent() ? &g->GetTransform().Parent()->GetGameObject() : nullptr) {
        if (!g->ActiveInHierarchy()) continue;
        for (auto& c : g->Components()) {
            if (!c->IsAlive() || !c->Enabled()) continue;
            if (auto* h = dynamic_cast<PointerHandler*>(c.get()); h && (h->PointerEvents() & kind)) return g;
        }
    }
    return nullptr;
}

bool UiSystem::Execute(GameObject* target, PointerEventKind kind, PointerEventData& data) {
    if (!target) return false;
    // Handlers may add, remove or destroy components, so the loop runs over its own references and
    // looks at each one again just before calling it.
    std::vector<Ref<Component>> comps;
    for (auto& c : target->Components()) comps.emplace_back(c.get());
    bool any = false;
    for (auto& r : comps) {
        Component* c = r.Get();
        if (!c || !c->IsActiveAndEnabled()) continue;
        auto* h = dynamic_cast<PointerHandler*>(c);
        if (!h || !(h->PointerEvents() & kind)) continue;
        // Every matching component on the object gets the event, not just the first.
        any = true;
        switch (kind) {
            case kPointerDown: h->OnPointerDown(data); break;
            case kPointerUp: h->OnPointerUp(data); break;
            case kPointerClick: h->OnPointerClick(data); break;
            case kPointerEnter: h->OnPointerEnter(data); break;
            case kPointerExit: h->OnPointerExit(data); break;
            case kInitializePotentialDrag: h->OnInitializePotentialDrag(data); break;
            case kBeginDrag: h->OnBeginDrag(data); break;
            case kDrag: h->OnDrag(data); break;
            case kEndDrag: h->OnEndDrag(data); break;
            case kScroll: h->OnScroll(data); break;
            case kSelect: h->OnSelect(); break;
            case kDeselect: h->OnDeselect(); break;
            case kUpdateSelected: h->OnUpdateSelected(); break;
        }
    }
    return any;
}

GameObject* UiSystem::ExecuteHierarchy(GameObject* start, PointerEventKind kind, PointerEventData& data) {
    GameObject* h = HandlerFor(start, kind);
    if (h) Execute(h, kind, data);
    return h;
}

void UiSystem::SetSelected(GameObject* go) {
    if (selected.Get() == go) return;
    PointerEventData none;
    GameObject* old = selected.Get();
    // Assigned before the handlers run, so a deselect handler sees the new selection and may
    // change it. In that case the check below keeps go from being told it is selected.
    selected = go;
    if (old) Execute(old, kDeselect, none);
    if (go && selected.Get() == go) Execute(go, kSelect, none);
}

// Compares the chain from target up to the root with the chain of the last call. Moving from
// button A to button B in the same panel sends exit to A and enter to B, while the panel is in
// both chains and hears nothing. A null target makes every hovered object exit.
void UiSystem::Hover(Pointer& p, GameObject* target) {
    std::vector<GameObject*> chain;
    for (GameObject* g = target; g; g = g->GetTransform().Parent() ? &g->GetTransform().Parent()->GetGameObject() : nullptr)
        chain.push_back(g);
    std::vector<Ref<GameObject>> old = p.hovered;
    p.data.pointerEnter = target;
    for (auto& r : old)
        if (GameObject* g = r.Get(); g && std::find(chain.begin(), chain.end(), g) == chain.end())
            Execute(g, kPointerExit, p.data);
    std::vector<Ref<GameObject>> now;
    // Enter events run from the root down, so a parent hears before its child.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        GameObject* g = *it;
        bool was = std::any_of(old.begin(), old.end(), [g](const Ref<GameObject>& r) { return r.Get() == g; });
        if (!was) Execute(g, kPointerEnter, p.data);
        now.emplace_back(g);
    }
    p.hovered = std::move(now);
}

void UiSystem::Release(Pointer& p) {
    PointerEventData& d = p.data;
    GameObject* current = d.pointerCurrentRaycast.Get();
    GameObject* press = d.pointerPress.Get();
    if (press) Execute(press, kPointerUp, d);
    // A click needs the same handler under the pointer now as at the press, so sliding off a
    // button before letting go cancels it.
    GameObject* clickHandler = HandlerFor(current, kPointerClick);
    if (press && press == clickHandler && d.eligibleForClick) {
        ++d.clickCount;
        Execute(press, kPointerClick, d);
    }
    // Only a drag that passed the threshold was begun, so only such a drag is ended.
    if (GameObject* drag = d.pointerDrag.Get(); drag && d.dragging) Execute(drag, kEndDrag, d);
    // Cleared last, so the handlers above still find the press and drag state in the data.
    d.dragging = false;
    d.pointerPress.Reset();
    d.rawPointerPress.Reset();
    d.pointerDrag.Reset();
    d.eligibleForClick = false;
}

void UiSystem::ProcessPointer(Pointer& p, Vec2 position, bool pressed, bool released, bool isTouch) {
    PointerEventData& d = p.data;
    // A new press has no movement: the stored position may belong to an earlier touch with the
    // same finger id.
    d.delta = pressed ? Vec2(0, 0) : position - d.position;
    d.position = position;
    GameObject* current = Raycast(position);
    d.pointerCurrentRaycast = current;

    if (!isTouch || pressed || p.held) Hover(p, current);
    if (pressed) {
        p.held = true;
        d.eligibleForClick = true;
        d.dragging = false;
        d.pressPosition = position;
        d.rawPointerPress = current;
        // A press elsewhere ends the selection unless it lands on the selected widget.
        if (selected && HandlerFor(current, kSelect) != selected.Get()) SetSelected(nullptr);
        GameObject* press = ExecuteHierarchy(current, kPointerDown, d);
        // An object that takes clicks but not pointer-down still becomes the press target,
        // otherwise Release could not match it for the click.
        if (!press) press = HandlerFor(current, kPointerClick);
        d.pointerPress = press;
        // The drag target is looked up separately and may be an ancestor of the pressed object,
        // such as a scrolling list around a button.
        d.pointerDrag = HandlerFor(current, kDrag);
        if (GameObject* drag = d.pointerDrag.Get()) Execute(drag, kInitializePotentialDrag, d);
    }
    // Not an alternative to the press branch: a tap that begins and ends in one frame runs both
    // and can still click.
    if (released) {
        Release(p);
        p.held = false;
        // A lifted finger is over nothing, while the mouse keeps hovering.
        if (isTouch) Hover(p, nullptr);
    } else if (p.held) {
        GameObject* drag = d.pointerDrag.Get();
        // Measured from the press position, not per frame: with a threshold of 10, a press at
        // (100, 100) becomes a drag at (106, 108), exactly 10 away.
        if (drag && !d.dragging && glm::length(position - d.pressPosition) >= dragThreshold) {
            Execute(drag, kBeginDrag, d);
            d.dragging = true;
            // When another object takes over as drag target, the pressed one gets its pointer-up
            // now and loses the click. If both are the same object, the press stays and may still
            // click on release.
            if (GameObject* press = d.pointerPress.Get(); press && press != drag) {
                Execute(press, kPointerUp, d);
                d.eligibleForClick = false;
                d.pointerPress.Reset();
            }
        }
        if (drag && d.dragging && (d.delta.x != 0 || d.delta.y != 0)) Execute(drag, kDrag, d);
    }
}

void UiSystem::Dispatch() {
    World::Scope scope(world);
    Input& in = world.Service<Input>();
    std::vector<int> seen;
    for (const Touch& t : in.Touches()) {
        seen.push_back(t.fingerId);
        Pointer& p = pointers[t.fingerId];
        p.data.pointerId = t.fingerId;
        bool began = t.phase == TouchPhase::Began;
        bool ended = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
        if (!began && !p.held && !ended) continue;  // a touch that began before we watched
        ProcessPointer(p, t.position, began, ended, true);
    }
    // Touches that vanished without an end (cancelled from outside) release their state.
    for (auto it = pointers.begin(); it != pointers.end();) {
        // The mouse has key -1 and so keeps its state. A finger's entry outlives its end and goes
        // once Input no longer lists the touch.
        if (it->first >= 0 && std::find(seen.begin(), seen.end(), it->first) == seen.end()) it = pointers.erase(it);
        else ++it;
    }
    if (in.MousePresent()) {
        Pointer& p = pointers[-1];
        p.data.pointerId = -1;
        ProcessPointer(p, in.MousePosition(), in.GetMouseButtonDown(0), in.GetMouseButtonUp(0), false);
        Vec2 scroll = in.MouseScrollDelta();
        if (scroll.x != 0 || scroll.y != 0) {
            p.data.scrollDelta = scroll;
            ExecuteHierarchy(p.data.pointerCurrentRaycast.Get(), kScroll, p.data);
            // Reset so that later events of this pointer do not carry an old scroll.
            p.data.scrollDelta = {0, 0};
        }
    }
    if (GameObject* s = selected.Get()) {
        PointerEventData none;
        Execute(s, kUpdateSelected, none);
    } else {
        selected.Reset();
    }
}

}  // namespace engine
