/*
 * Works out where a canvas sits in its tree, how large it is and how a root is placed in screen
 * pixels, and folds the canvas groups from an object upwards into one state. Canvases are listed
 * in `UiSystem` while enabled; the screen is looked up on first use and cached.
 */
#include "engine/ui/Canvas.h"

#include "engine/World.h"
#include "engine/device/Screen.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace engine {

bool Canvas::IsRootCanvas() const {
    for (Transform* p = GetTransform().Parent(); p; p = p->Parent())
        if (p->GetGameObject().GetComponent<Canvas>()) return false;
    return true;
}

Canvas* Canvas::RootCanvas() {
    Canvas* root = this;
    // There is no early exit, because the last canvas met on the way up is the outermost one.
    for (Transform* p = GetTransform().Parent(); p; p = p->Parent())
        if (Canvas* c = p->GetGameObject().GetComponent<Canvas>()) root = c;
    return root;
}

const Screen& Canvas::ScreenOf() const {
    // The world keeps its services until after its objects are gone, so the address holds.
    if (!screen) screen = &GetWorld().Service<Screen>();
    return *screen;
}

Vec2 Canvas::RootSize() const {
    const Screen& s = ScreenOf();
    // A scale of zero or less counts as 1. At scale 2 a screen 1920 pixels wide is 960 units.
    float f = scaleFactor > 0 ? scaleFactor : 1.0f;
    return {float(s.width) / f, float(s.height) / f};
}

Vec2 Canvas::Size() const {
    if (IsRootCanvas()) return RootSize();
    RectTransform* r = GetComponent<RectTransform>();
    return r ? r->Size() : Vec2(0, 0);
}

void Canvas::PlaceRoot() {
    const Screen& s = ScreenOf();
    Transform& t = GetTransform();
    float f = scaleFactor > 0 ? scaleFactor : 1.0f;
    t.SetPosition(Vec3(float(s.width) * 0.5f, float(s.height) * 0.5f, t.Position().z));
    t.SetRotation(math::Identity());
    // Dividing by the parent's world scale cancels it: scale 2 under a parent of 4 becomes 0.5
    // locally. A zero axis is not divided by.
    Vec3 ps = t.Parent() ? t.Parent()->LossyScale() : Vec3(1);
    t.SetLocalScale(Vec3(ps.x != 0 ? f / ps.x : f, ps.y != 0 ? f / ps.y : f, 1));
}

void Canvas::Awake() { RectOf(GetGameObject()); }
void Canvas::OnEnable() { GetWorld().Service<UiSystem>().AddCanvas(this); }
void Canvas::OnDisable() {
    if (UiSystem* ui = GetWorld().FindService<UiSystem>()) ui->RemoveCanvas(this);
}

void RectMask2D::Awake() { RectOf(GetGameObject()); }

GroupState GroupStateOf(const GameObject& go) {
    GroupState s;
    for (const Transform* t = &go.GetTransform(); t; t = t->Parent()) {
        bool stop = false;
        for (CanvasGroup* g : t->GetGameObject().GetComponents<CanvasGroup>()) {
            if (!g->Enabled()) continue;
            s.alpha *= g->alpha;
            s.interactable = s.interactable && g->interactable;
            s.blocksRaycasts = s.blocksRaycasts && g->blocksRaycasts;
            // Acts only after the inner loop, so other enabled groups on the same object still
            // count.
            if (g->ignoreParentGroups) stop = true;
        }
        if (stop) break;
    }
    return s;
}

}  // namespace engine
