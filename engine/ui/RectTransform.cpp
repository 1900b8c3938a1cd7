/*
 * Derives a widget's size and position from its anchors, pivot, size delta and the rectangles
 * above it, and stores the position in the Transform. Most setters run Adopt, change a field, then
 * Write; LookUp supplies the parent's size for that. A layout pass can instead go from the top
 * down through LayoutIn, handing in the parent's size, with SetLayout storing values beforehand.
 * The pair written and hasWritten links both routes: it tells a position set here from one set on
 * the Transform by other code.
 */
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <limits>

#include "engine/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/GameObject.h"

namespace engine {

RectTransform& RectOf(GameObject& go) {
    if (RectTransform* r = go.GetComponent<RectTransform>()) return *r;
    return *go.AddComponent<RectTransform>();
}

// Takes over a move made directly on the Transform. With the reference at 50 and an offset of 10,
// x was written as 60; if it is now 75, the offset becomes 25. It must run before an anchor or the
// pivot changes, since the reference depends on them.
void RectTransform::Adopt() const {
    if (!hasWritten) return;
    Vec3 local = GetTransform().LocalPosition();
    if (local.x != written.x || local.y != written.y) {
        anchoredPosition = Vec2(local.x, local.y) - AnchorReference();
        written = Vec2(local.x, local.y);
    }
}

Vec2 RectTransform::AnchoredPosition() const {
    Adopt();
    return anchoredPosition;
}

void RectTransform::SetAnchorMin(Vec2 v) {
    Adopt();
    anchorMin = v;
    Write();
}
void RectTransform::SetAnchorMax(Vec2 v) {
    Adopt();
    anchorMax = v;
    Write();
}
void RectTransform::SetAnchors(Vec2 min, Vec2 max) {
    Adopt();
    anchorMin = min;
    anchorMax = max;
    Write();
}
void RectTransform::SetPivot(Vec2 v) {
    Adopt();
    pivot = v;
    Write();
}
void RectTransform::SetSizeDelta(Vec2 v) {
    Adopt();
    sizeDelta = v;
    Write();
}
void RectTransform::SetAnchoredPosition(Vec2 v) {
    // No Adopt here, as the offset is replaced outright.
    anchoredPosition = v;
    Write();
}

namespace {

// The rectangles of a chain, nearest first; deep chains spill to the heap.
class Levels {
public:
    void Push(const RectTransform* r) {
        if (count < kInline) inline_[count] = r;
        else spill.push_back(r);
        ++count;
    }
    const RectTransform* operator[](size_t i) const { return i < kInline ? inline_[i] : spill[i - kInline]; }
    size_t Size() const { return count; }

private:
    static constexpr size_t kInline = 16;
    const RectTransform* inline_[kInline] = {};
    std::vector<const RectTransform*> spill;
    size_t count = 0;
};

}  // namespace

// Sizes depend on every rectangle up to the root canvas, so this gathers the chain once and
// computes the parent's size from it without recursion. rootCanvas is set only when this object
// itself holds the root canvas.
RectTransform::Above RectTransform::LookUp() const {
    // One walk up: the rectangles above whose sizes follow their parents', and the highest canvas
    // among them, which is the root canvas unless a canvas sits further up.
    Levels levels;
    levels.Push(this);
    Canvas* own = GetComponent<Canvas>();
    Canvas* top = own;
    size_t topAt = 0;
    Transform* t = GetTransform().Parent();
    for (; t; t = t->Parent()) {
        GameObject& go = t->GetGameObject();
        RectTransform* r = go.GetComponent<RectTransform>();
        // A parent without a RectTransform ends the chain; the rectangle below it is sized as if
        // its parent were zero.
        if (!r) break;
        levels.Push(r);
        if (Canvas* c = go.GetComponent<Canvas>()) {
            top = c;
            topAt = levels.Size() - 1;
        }
    }
    // The walk may have stopped below a gap. A canvas beyond it means the one found isn't the
    // root, so its RootSize must not be used.
    if (top)
        for (; t; t = t->Parent())
            if (t->GetGameObject().GetComponent<Canvas>()) {
                top = nullptr;
                break;
            }
    Above a;
    if (top && topAt == 0) a.rootCanvas = own;
    if (levels.Size() < 2) return a;
    a.parent = levels[1];
    // The parent's size, folded from the top of the chain down in the order Size() nests.
    Vec2 s;
    size_t i;
    if (top && topAt >= 1) {
        s = top->RootSize();
        i = topAt;
    } else {
        const RectTransform* hi = levels[levels.Size() - 1];
        s = (hi->anchorMax - hi->anchorMin) * Vec2(0, 0) + hi->sizeDelta;
        i = levels.Size() - 1;
    }
    // On entry s is the size of level i, and the loop ends with that of level 1, the parent. With
    // a canvas of 800 by 600 at level 2 and a stretched panel with size delta (-100, 0) at level
    // 1, the result is 700 by 600.
    for (; i > 1; --i) {
        const RectTransform* r = levels[i - 1];
        s = (r->anchorMax - r->anchorMin) * s + r->sizeDelta;
    }
    a.parentSize = s;
    return a;
}

Vec2 RectTransform::ParentSize() const {
    Above a = LookUp();
    return a.rootCanvas ? Vec2(0, 0) : a.parentSize;
}

Vec2 RectTransform::Size() const { return SizeFrom(LookUp()); }

Vec2 RectTransform::SizeFrom(const Above& a) const {
    if (a.rootCanvas) return a.rootCanvas->RootSize();
    return (anchorMax - anchorMin) * a.parentSize + sizeDelta;
}

Rect RectTransform::GetRect() const {
    Vec2 s = Size();
    return Rect(-pivot.x * s.x, -pivot.y * s.y, s.x, s.y);
}

// Solves the size formula for the size delta: with anchors spanning half of a parent 400 wide, a
// width of 250 needs a delta of 50.
void RectTransform::SetSize(Vec2 size) { SetSizeDelta(size - (anchorMax - anchorMin) * ParentSize()); }

void RectTransform::Stretch() {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    sizeDelta = {0, 0};
    anchoredPosition = {0, 0};
    Write();
}

Vec2 RectTransform::AnchorReference() const { return AnchorReferenceFrom(LookUp()); }

// The point that anchoredPosition is measured from, in the parent's space, whose origin is the
// parent's pivot. For a parent 200 wide with a centred pivot the left edge is -100; anchors 0 and
// 0.5 lie at -100 and 0, and a pivot of 0.5 gives -50.
Vec2 RectTransform::AnchorReferenceFrom(const Above& a) const {
    Vec2 ps = a.rootCanvas ? Vec2(0, 0) : a.parentSize;
    Vec2 parentMin(0, 0);
    if (a.parent) parentMin = Rect(-a.parent->pivot.x * a.parentSize.x, -a.parent->pivot.y * a.parentSize.y, a.parentSize.x, a.parentSize.y).Min();
    Vec2 aMin = parentMin + ps * anchorMin;
    Vec2 aMax = parentMin + ps * anchorMax;
    return aMin + (aMax - aMin) * pivot;
}

Vec2 RectTransform::LocalPosition2D() const {
    Adopt();
    return AnchorReference() + anchoredPosition;
}

void RectTransform::SetLocalPosition2D(Vec2 p) { SetAnchoredPosition(p - AnchorReference()); }

void RectTransform::Apply() {
    Adopt();
    Write();
}

void RectTransform::Write() {
    Above a = LookUp();
    if (a.rootCanvas) {
        // The canvas places its own root, so nothing is recorded in written here.
        a.rootCanvas->PlaceRoot();
        return;
    }
    Vec2 lp = AnchorReferenceFrom(a) + anchoredPosition;
    Transform& t = GetTransform();
    Vec3 cur = t.LocalPosition();
    // Depth isn't part of the layout, so z is kept.
    t.SetLocalPosition(Vec3(lp.x, lp.y, cur.z));
    written = lp;
    hasWritten = true;
}

// Although const, this can move Transforms: the matrix combines the positions of all parents, so
// each rectangle in the chain is applied first.
Mat4 RectTransform::WorldMatrix() const {
    // Bring the chain up to date from the root canvas down.
    std::vector<RectTransform*> chain;
    for (Transform* t = &GetTransform(); t; t = t->Parent())
        if (RectTransform* r = t->GetGameObject().GetComponent<RectTransform>()) chain.push_back(r);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) (*it)->Apply();
    return GetTransform().LocalToWorld();
}

std::array<Vec3, 4> RectTransform::GetWorldCorners() const {
    Mat4 m = WorldMatrix();
    Rect r = GetRect();
    auto at = [&](float x, float y) { return Vec3(m * Vec4(x, y, 0, 1)); };
    return {at(r.XMin(), r.YMin()), at(r.XMin(), r.YMax()), at(r.XMax(), r.YMax()), at(r.XMax(), r.YMin())};
}

// The bounds of the four corners along the axes, with world x and y taken as screen pixels. A
// square of 100 turned by 45 degrees gives about 141 each way.
Rect RectTransform::ScreenRect() const {
    auto c = GetWorldCorners();
    float x0 = std::numeric_limits<float>::max(), y0 = x0, x1 = -x0, y1 = -x0;
    for (auto& v : c) {
        x0 = std::min(x0, v.x);
        y0 = std::min(y0, v.y);
        x1 = std::max(x1, v.x);
        y1 = std::max(y1, v.y);
    }
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

bool RectTransform::ScreenPointToLocalPoint(Vec2 screen, Vec2& local) const {
    Mat4 m = WorldMatrix();
    float det = m[0][0] * m[1][1] - m[1][0] * m[0][1];
    // A scale of zero in x or y leaves no inverse; local is then untouched, and
    // ContainsScreenPoint reports a miss.
    if (det == 0) return false;
    Vec4 l = glm::inverse(m) * Vec4(screen, m[3][2], 1);
    local = Vec2(l.x, l.y);
    return true;
}

Vec3 RectTransform::ScreenPointToWorldPoint(Vec2 screen) const {
    return Vec3(screen, GetTransform().Position().z);
}

bool RectTransform::ContainsScreenPoint(Vec2 screen) const {
    Vec2 l;
    return ScreenPointToLocalPoint(screen, l) && GetRect().Contains(l);
}

// The same arithmetic as AnchorReferenceFrom on plain values. The two must agree, or Write and
// LayoutIn would place a widget differently.
Vec2 RectTransform::Reference(Vec2 ps, Vec2 pmin, Vec2 aMin, Vec2 aMax, Vec2 pivot) {
    Vec2 lo = pmin + ps * aMin;
    Vec2 hi = pmin + ps * aMax;
    return lo + (hi - lo) * pivot;
}

// Does the work of Adopt and Write without walking up the chain, and returns this widget's size
// for use as the parent size of its children. Parents must therefore be laid out first.
Vec2 RectTransform::LayoutIn(Vec2 parentSize, Vec2 parentMin) {
    Vec2 ref = Reference(parentSize, parentMin, anchorMin, anchorMax, pivot);
    Transform& t = GetTransform();
    Vec3 local = t.LocalPosition();
    if (hasWritten && (local.x != written.x || local.y != written.y)) anchoredPosition = Vec2(local.x, local.y) - ref;
    Vec2 lp = ref + anchoredPosition;
    if (local.x != lp.x || local.y != lp.y) t.SetLocalPosition(Vec3(lp.x, lp.y, local.z));
    written = lp;
    hasWritten = true;
    return (anchorMax - anchorMin) * parentSize + sizeDelta;
}

void RectTransform::SetLayout(Vec2 aMin, Vec2 aMax, Vec2 sd, Vec2 ap) {
    anchorMin = aMin;
    anchorMax = aMax;
    sizeDelta = sd;
    anchoredPosition = ap;
    Vec3 local = GetTransform().LocalPosition();
    // The current position is recorded as if written here, so the next Adopt or LayoutIn doesn't
    // mistake it for an outside move and overwrite ap. The Transform itself moves only at that
    // later step.
    written = Vec2(local.x, local.y);
    hasWritten = true;
}

const RectTransform::Roles& RectTransform::ComponentRoles() {
    const auto& comps = GetGameObject().Components();
    // The cached pointers are reused while the instance ids match in number and order; adding,
    // removing or reordering components rebuilds them.
    bool same = comps.size() == roles.seen.size();
    for (size_t i = 0; same && i < comps.size(); ++i) same = comps[i]->InstanceId() == roles.seen[i];
    if (same) return roles;
    roles = Roles{};
    for (auto& c : comps) {
        Component* p = c.get();
        roles.seen.push_back(p->InstanceId());
        // Each component takes the first role that fits. Canvas, layout and mask keep the last one
        // found, while groups and graphics collect all in component order.
        if (auto* cv = ComponentCast<Canvas>(p)) roles.canvas = cv;
        else if (auto* g = ComponentCast<CanvasGroup>(p)) roles.groups.push_back(g);
        else if (auto* l = ComponentCast<LayoutGroup>(p)) roles.layout = l;
        else if (auto* m = ComponentCast<RectMask2D>(p)) roles.mask = m;
        else if (auto* gr = ComponentCast<Graphic>(p)) roles.graphics.push_back(gr);
    }
    return roles;
}

Canvas* RectTransform::GetCanvas() const { return GetGameObject().GetComponentInParent<Canvas>(); }

}  // namespace engine
