// What a rectangle reads from the chain above it (sizes, anchor points, root canvases), checked
// against the plain recursive definition over trees with nested canvases, broken chains and
// chains deeper than the walk keeps inline.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/device/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

using namespace engine;

namespace {

bool IsRootCanvasOf(const RectTransform& r) {
    Canvas* c = r.GetComponent<Canvas>();
    return c && c->IsRootCanvas();
}

// The recursive definition the rectangle's answers must match.
Vec2 RefSize(const RectTransform& r);
Vec2 RefParentSize(const RectTransform& r) {
    if (IsRootCanvasOf(r)) return {0, 0};
    if (Transform* p = r.GetTransform().Parent())
        if (RectTransform* pr = p->GetGameObject().GetComponent<RectTransform>()) return RefSize(*pr);
    return {0, 0};
}
Vec2 RefSize(const RectTransform& r) {
    if (IsRootCanvasOf(r)) return r.GetComponent<Canvas>()->RootSize();
    return (r.AnchorMax() - r.AnchorMin()) * RefParentSize(r) + r.SizeDelta();
}
Vec2 RefAnchorReference(const RectTransform& r) {
    Vec2 ps = RefParentSize(r);
    Vec2 parentMin(0, 0);
    if (Transform* p = r.GetTransform().Parent())
        if (RectTransform* pr = p->GetGameObject().GetComponent<RectTransform>()) {
            Vec2 s = RefSize(*pr);
            parentMin = Vec2(-pr->Pivot().x * s.x, -pr->Pivot().y * s.y);
        }
    Vec2 lo = parentMin + ps * r.AnchorMin();
    Vec2 hi = parentMin + ps * r.AnchorMax();
    return lo + (hi - lo) * r.Pivot();
}

// A chain of objects from the top down; each level says what it carries.
struct Level {
    bool rect = true;
    bool canvas = false;
    float scale = 1;
};

std::vector<GameObject*> BuildChain(World& world, const std::vector<Level>& levels) {
    std::vector<GameObject*> out;
    GameObject* parent = nullptr;
    int n = 0;
    for (const Level& l : levels) {
        GameObject* go = world.CreateObject("L" + std::to_string(n));
        if (parent) go->GetTransform().SetParent(&parent->GetTransform(), false);
        if (l.rect) {
            RectTransform& r = *go->AddComponent<RectTransform>();
            // Uneven anchors, pivots and sizes so every term of the fold shows.
            float k = float(n + 1);
            r.SetAnchors({0.1f * float(n % 3), 0.05f * k}, {0.9f - 0.07f * float(n % 4), 0.8f + 0.01f * k});
            r.SetPivot({0.25f + 0.05f * float(n % 5), 0.7f - 0.03f * float(n % 4)});
            r.SetSizeDelta({13.7f * k - 40, 9.1f - 2.3f * k});
        }
        if (l.canvas) go->AddComponent<Canvas>()->scaleFactor = l.scale;
        out.push_back(go);
        parent = go;
        ++n;
    }
    return out;
}

void ExpectSame(Vec2 a, Vec2 b, const std::string& what) {
    EXPECT_EQ(a.x, b.x) << what;
    EXPECT_EQ(a.y, b.y) << what;
}

TEST(RectChain, EveryLevelReadsWhatTheRecursiveDefinitionGives) {
    const Level plain{}, bare{false, false, 1};
    const Level canvas{true, true, 1.5f}, nested{true, true, 0.75f};
    std::vector<Level> deep(40, plain);
    deep[0] = canvas;
    std::vector<Level> deepNested = deep;
    deepNested[25] = nested;
    struct Case {
        const char* name;
        std::vector<Level> levels;
    };
    const Case cases[] = {
        {"root canvas on top", {canvas, plain, plain, plain}},
        {"no canvas at all", {plain, plain, plain}},
        {"nested canvas", {canvas, plain, nested, plain, plain}},
        {"canvas above a plain object: the lower canvas is nested", {canvas, bare, nested, plain}},
        {"root canvas under rectangles without a canvas", {plain, plain, canvas, plain}},
        {"the chain breaks below a root canvas", {canvas, bare, plain, plain}},
        {"a plain object above the root canvas", {bare, canvas, plain}},
        {"deeper than the walk keeps inline", deep},
        {"deep, with a nested canvas past the inline levels", deepNested},
    };
    for (const Case& c : cases) {
        World world;
        World::Scope scope(world);
        world.Service<Screen>() = Screen{1280, 720, 160};
        std::vector<GameObject*> chain = BuildChain(world, c.levels);
        for (size_t i = 0; i < chain.size(); ++i) {
            RectTransform* r = chain[i]->GetComponent<RectTransform>();
            if (!r) continue;
            std::string what = std::string(c.name) + ", level " + std::to_string(i);
            ExpectSame(r->Size(), RefSize(*r), what + ": size");
            Rect rect = r->GetRect();
            Vec2 s = RefSize(*r);
            ExpectSame(rect.Min(), Vec2(-r->Pivot().x * s.x, -r->Pivot().y * s.y), what + ": rect");
            if (IsRootCanvasOf(*r)) continue;  // placed on the screen, not by its anchors
            const Vec2 at(3.25f * float(i) - 7, 11.5f - float(i));
            r->SetAnchoredPosition(at);
            Vec2 want = RefAnchorReference(*r) + at;
            Vec3 local = r->GetTransform().LocalPosition();
            ExpectSame(Vec2(local.x, local.y), want, what + ": written position");
            ExpectSame(r->LocalPosition2D(), want, what + ": local position");
            // SetSize keeps the anchors and solves for the size delta against the parent's size.
            r->SetSize({50, 20});
            ExpectSame(r->SizeDelta(), Vec2(50, 20) - (r->AnchorMax() - r->AnchorMin()) * RefParentSize(*r), what + ": size delta");
        }
    }
}

TEST(RectChain, ARootCanvasFollowsTheScreenAndItsScale) {
    World world;
    World::Scope scope(world);
    std::vector<GameObject*> chain = BuildChain(world, {{true, true, 2}, {}, {}});
    Canvas* canvas = chain[0]->GetComponent<Canvas>();
    RectTransform* leaf = chain[2]->GetComponent<RectTransform>();
    world.Service<Screen>() = Screen{800, 600, 160};
    EXPECT_EQ(canvas->RootSize(), Vec2(400, 300));
    Vec2 before = leaf->Size();
    // The screen changes after the canvas first read it: the next reads see the new size.
    world.Service<Screen>().width = 1600;
    EXPECT_EQ(canvas->RootSize(), Vec2(800, 300));
    EXPECT_NE(leaf->Size(), before);
    ExpectSame(leaf->Size(), RefSize(*leaf), "leaf after the resize");
    chain[0]->GetComponent<RectTransform>()->SetAnchoredPosition({0, 0});
    EXPECT_EQ(chain[0]->GetTransform().Position(), Vec3(800, 300, 0));
    canvas->scaleFactor = 4;
    EXPECT_EQ(canvas->RootSize(), Vec2(400, 150));
    // A canvas put under another canvas stops being a root: its size follows its anchors.
    GameObject* outer = world.CreateObject("Outer");
    outer->AddComponent<Canvas>();
    chain[0]->GetTransform().SetParent(&outer->GetTransform(), false);
    RectTransform* top = chain[0]->GetComponent<RectTransform>();
    ExpectSame(top->Size(), RefSize(*top), "nested now");
    EXPECT_EQ(top->Size(), (top->AnchorMax() - top->AnchorMin()) * Vec2(1600, 600) + top->SizeDelta());
    ExpectSame(leaf->Size(), RefSize(*leaf), "leaf under the nested canvas");
}

}  // namespace
