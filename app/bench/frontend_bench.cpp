// Drawing a screen of 500 widgets with the software renderer, offscreen (goal: under 2 ms).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include "app/frontend/SdlFrontend.h"
#include "engine/Engine.h"
#include "engine/ui/Ui.h"
#include "bench/WidgetScreen.h"

using namespace engine;

static void BM_DrawScreenOf500Widgets(benchmark::State& state) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    World world;
    World::Scope scope(world);
    frontend::SdlFrontend view(world);
    frontend::FrontendOptions o;
    o.hidden = true;
    o.software = true;
    o.sound = false;
    std::string error;
    if (!view.Open(o, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    bench::BuildWidgetScreen(world);
    world.Tick(1 / 30.0f);
    view.Draw();
    for (auto _ : state) view.Draw();
    state.counters["draw_items"] = double(world.Service<UiSystem>().DrawList().size());
}
BENCHMARK(BM_DrawScreenOf500Widgets)->Unit(benchmark::kMillisecond);

// The same frame with no widgets: clearing and presenting alone.
static void BM_DrawEmptyScreen(benchmark::State& state) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    World world;
    World::Scope scope(world);
    frontend::SdlFrontend view(world);
    frontend::FrontendOptions o;
    o.hidden = true;
    o.software = true;
    o.sound = false;
    std::string error;
    if (!view.Open(o, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    world.Tick(1 / 30.0f);
    for (auto _ : state) view.Draw();
}
BENCHMARK(BM_DrawEmptyScreen)->Unit(benchmark::kMillisecond);
