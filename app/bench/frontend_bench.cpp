// Drawing a screen of 500 widgets with the software renderer, offscreen (goal: under 2 ms).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include "app/frontend/SdlFrontend.h"
#include "engine/Engine.h"
#include "engine/ui/Ui.h"

using namespace engine;

namespace {

// Ten panels of 48 buttons with an image, the panels' images and titles: 500 widgets.
void BuildScreen(World& world) {
    GameObject* root = world.CreateObject("Canvas");
    root->AddComponent<Canvas>();
    int widgets = 0;
    for (int p = 0; p < 10; ++p) {
        GameObject* panel = world.CreateObject("Panel" + std::to_string(p), &root->GetTransform());
        RectTransform& pr = RectOf(*panel);
        pr.SetSizeDelta({250, 340});
        pr.SetAnchoredPosition({-500.0f + 250.0f * float(p % 5), p < 5 ? 180.0f : -180.0f});
        panel->AddComponent<Image>()->SetColor(Color(0.2f, 0.2f, 0.3f));
        auto* grid = panel->AddComponent<GridLayoutGroup>();
        grid->cellSize = {38, 38};
        grid->spacing = {3, 3};
        grid->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
        grid->constraintCount = 6;
        ++widgets;
        for (int b = 0; b < 48 && widgets < 500; ++b) {
            GameObject* btn = world.CreateObject("Button" + std::to_string(b), &panel->GetTransform());
            btn->AddComponent<Image>()->SetColor(Color(0.8f, 0.3f + 0.01f * float(b), 0.2f));
            btn->AddComponent<Button>();
            ++widgets;
        }
        if (widgets < 500) {
            GameObject* label = world.CreateObject("Title", &panel->GetTransform());
            label->AddComponent<Text>()->SetText("<color=#FFFF00FF>Panel</color> " + std::to_string(p));
            ++widgets;
        }
    }
}

}  // namespace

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
    BuildScreen(world);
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
