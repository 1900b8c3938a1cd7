// The widget tree: layout and hit testing of a screen of 500 widgets (goal: under 0.5 ms a frame).
#include <benchmark/benchmark.h>

#include "engine/Engine.h"
#include "engine/ui/Ui.h"

using namespace engine;

namespace {

// Ten panels, each a grid of 48 buttons with an image, plus the panels' own images and a few
// texts: 500 widgets in all.
GameObject* BuildScreen(World& world) {
    GameObject* root = world.CreateObject("Canvas");
    root->AddComponent<Canvas>();
    int widgets = 0;
    for (int p = 0; p < 10; ++p) {
        GameObject* panel = world.CreateObject("Panel" + std::to_string(p), &root->GetTransform());
        RectTransform& pr = RectOf(*panel);
        pr.SetSizeDelta({380, 500});
        pr.SetAnchoredPosition({-760.0f + 380.0f * float(p % 5), p < 5 ? 270.0f : -270.0f});
        panel->AddComponent<Image>();
        panel->AddComponent<CanvasGroup>();
        auto* grid = panel->AddComponent<GridLayoutGroup>();
        grid->cellSize = {60, 60};
        grid->spacing = {4, 4};
        grid->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
        grid->constraintCount = 6;
        ++widgets;
        for (int b = 0; b < 48 && widgets < 500; ++b) {
            GameObject* btn = world.CreateObject("Button" + std::to_string(b), &panel->GetTransform());
            btn->AddComponent<Image>();
            btn->AddComponent<Button>();
            ++widgets;
        }
        if (widgets < 500) {
            GameObject* label = world.CreateObject("Title", &panel->GetTransform());
            label->AddComponent<Text>()->SetText("<color=#FFFF00FF>Panel</color>");
            ++widgets;
        }
    }
    return root;
}

}  // namespace

static void BM_UiLayoutAndHitTest500(benchmark::State& state) {
    World world;
    World::Scope scope(world);
    BuildScreen(world);
    UiSystem& ui = world.Service<UiSystem>();
    world.Tick(1 / 30.0f);
    const Vec2 points[] = {{100, 100}, {960, 540}, {1500, 800}, {300, 900}, {1800, 200}};
    size_t hits = 0;
    for (auto _ : state) {
        ui.UpdateLayout();
        for (const Vec2& p : points) hits += ui.RaycastUi(p) != nullptr;
    }
    benchmark::DoNotOptimize(hits);
    state.counters["draw_items"] = double(ui.DrawList().size());
}
BENCHMARK(BM_UiLayoutAndHitTest500)->Unit(benchmark::kMicrosecond);

// A whole frame with a finger on the screen: latch, layout, dispatch, updates, end-of-frame layout.
static void BM_UiFrameWithTouch500(benchmark::State& state) {
    World world;
    World::Scope scope(world);
    BuildScreen(world);
    Input& in = world.Service<Input>();
    world.Tick(1 / 30.0f);
    in.TouchDown(0, {960, 540});
    world.Tick(1 / 30.0f);
    float x = 960;
    for (auto _ : state) {
        x = x > 1200 ? 960 : x + 3;
        in.TouchMove(0, {x, 540});
        world.Tick(1 / 30.0f);
    }
}
BENCHMARK(BM_UiFrameWithTouch500)->Unit(benchmark::kMicrosecond);
