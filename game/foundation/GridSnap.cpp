#include "game/foundation/GridSnap.h"

#include "engine/Engine.h"

#include <cmath>
#include <limits>

namespace game {

namespace {

engine::Vec3 CentreOf(engine::GameObject& go) {
    auto c = engine::RectOf(go).GetWorldCorners();
    return (c[0] + c[2]) * 0.5f;
}

}  // namespace

void GridSnap::RegisterOps(engine::OpRegistrar<GridSnap>& ops) {
    ops.Add("touchDown", &GridSnap::touchDown);
    ops.Add("touchUp", &GridSnap::touchUp);
}

float GridSnap::Step() const {
    engine::GridLayoutGroup* g = grid.Get();
    return g ? g->cellSize.x + g->spacing.x : 0.0f;
}

void GridSnap::OnEnable() {
    if (prepared) return;
    prepared = true;
    grid = GetComponent<engine::GridLayoutGroup>();
    rect = &engine::RectOf(GetGameObject());
    if (engine::Transform* p = GetTransform().Parent()) scrollRect = p->GetGameObject().GetComponentInParent<engine::ScrollRect>();
    if (engine::GridLayoutGroup* g = grid.Get()) {
        int n = GetTransform().ChildCount();
        // Two extra cell widths let the first and the last cell reach the middle.
        rect->SetWidth(float(n + 2) * g->cellSize.x + float(n - 1) * g->spacing.x);
    }
    // Rest where the content is, on its nearest cell: easing to a fixed point before the first
    // touch would move a carousel that rests off the x axis.
    engine::Vec3 p = GetTransform().LocalPosition();
    float step = Step();
    targetPos = {step > 0 ? std::nearbyint(p.x / step) * step : p.x, p.y};
}

void GridSnap::touchDown() { done = true; }

void GridSnap::touchUp() {
    float step = Step();
    engine::Vec3 p = GetTransform().LocalPosition();
    float x = p.x;
    if (step > 0) {
        float target = std::nearbyint(x / step) * step;  // halves to even
        float limit = 0;
        if (engine::ScrollRect* s = scrollRect.Get()) {
            engine::RectTransform* view = s->viewport ? s->viewport.Get() : &engine::RectOf(s->GetGameObject());
            limit = (rect->Size().x - view->Size().x) * 0.5f;
        }
        if (limit < 0) limit = 0;
        if (std::fabs(target) > limit) target = target < 0 ? -limit : limit;
        x = target;
    }
    targetPos = {x, p.y};
    done = false;
}

void GridSnap::Update() {
    t = std::min(GetWorld().GetTime().deltaTime * 15.0f, 1.0f);
    float v = 0;
    if (engine::ScrollRect* s = scrollRect.Get()) v = s->Velocity().x;
    if (std::fabs(v) > 800 && !done) touchUp();
    engine::Transform& tr = GetTransform();
    if (!done && std::fabs(v) < 800) {
        engine::Vec3 p = tr.LocalPosition();
        engine::Vec3 target(targetPos.x, targetPos.y, 0);
        engine::Vec3 next = engine::math::Lerp(engine::Vec3(p.x, p.y, 0), target, t);
        if (engine::math::Distance(next, target) < 0.001f) {
            next = target;
            done = true;
        }
        tr.SetLocalPosition(next);
    }
    engine::Transform* centred = CentredChild();
    for (engine::Transform* child : tr.Children()) {
        engine::Vec3 goal = child == centred ? engine::Vec3(1.5f, 1.5f, 1) : engine::Vec3(1, 1, 1);
        child->SetLocalScale(engine::math::Lerp(child->LocalScale(), goal, t));
    }
}

engine::Transform* GridSnap::CentredChild() const {
    // Nearest to the middle of the view, not an exact position match: child places include
    // padding and the extra cells, so an exact float test would seldom hold.
    engine::ScrollRect* s = scrollRect.Get();
    engine::Vec3 middle;
    if (s) {
        engine::GameObject& viewGo = s->viewport ? s->viewport->GetGameObject() : s->GetGameObject();
        middle = CentreOf(viewGo);
    } else if (engine::Transform* p = GetTransform().Parent()) {
        middle = CentreOf(p->GetGameObject());
    } else {
        return nullptr;
    }
    engine::Transform* best = nullptr;
    float bestGap = std::numeric_limits<float>::max();
    for (engine::Transform* child : GetTransform().Children()) {
        if (!child->GetGameObject().ActiveSelf()) continue;
        float gap = std::fabs(CentreOf(child->GetGameObject()).x - middle.x);
        if (gap < bestGap) {
            bestGap = gap;
            best = child;
        }
    }
    return best;
}

}  // namespace game
