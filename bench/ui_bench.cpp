// The widget tree: layout and hit testing of a screen of 500 widgets (goal: under 0.5 ms a frame).
#include <benchmark/benchmark.h>

#include "engine/Engine.h"
#include "engine/ui/Ui.h"
#include "bench/WidgetScreen.h"

using namespace engine;

static void BM_UiLayoutAndHitTest500(benchmark::State& state) {
    World world;
    World::Scope scope(world);
    bench::BuildWidgetScreen(world);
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
    bench::BuildWidgetScreen(world);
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
