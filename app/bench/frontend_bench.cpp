// Drawing with OpenGL offscreen (llvmpipe without a GPU): a screen of 500 widgets and a match
// frame of 10 fighters.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "app/GameStart.h"
#include "app/frontend/MatchView.h"
#include "app/frontend/SdlFrontend.h"
#include "game/battle/CharacterControllerInMatch.h"
#include "game/battle/MatchController.h"
#include "engine/Engine.h"
#include "engine/ui/Ui.h"
#include "bench/WidgetScreen.h"

using namespace engine;

// A hidden window with its GL context, without sound; the benchmark is skipped without one.
static bool OpenHidden(frontend::SdlFrontend& view, benchmark::State& state) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    frontend::FrontendOptions o;
    o.hidden = true;
    o.sound = false;
    std::string error;
    if (view.Open(o, error)) return true;
    state.SkipWithError(error.c_str());
    return false;
}

static void BM_DrawScreenOf500Widgets(benchmark::State& state) {
    World world;
    World::Scope scope(world);
    frontend::SdlFrontend view(world);
    if (!OpenHidden(view, state)) return;
    bench::BuildWidgetScreen(world);
    world.Tick(1 / 30.0f);
    view.Draw();
    for (auto _ : state) view.Draw();
    state.counters["draw_items"] = double(world.Service<UiSystem>().DrawList().size());
}
BENCHMARK(BM_DrawScreenOf500Widgets)->Unit(benchmark::kMillisecond);

// The same frame with no widgets: clearing and presenting alone.
static void BM_DrawEmptyScreen(benchmark::State& state) {
    World world;
    World::Scope scope(world);
    frontend::SdlFrontend view(world);
    if (!OpenHidden(view, state)) return;
    world.Tick(1 / 30.0f);
    for (auto _ : state) view.Draw();
}
BENCHMARK(BM_DrawEmptyScreen)->Unit(benchmark::kMillisecond);

// A match frame: Map_City from above with 10 fighters (the own one and nine bots of three
// teams) standing about it, each with its head element (goal: under 2 ms).
static void BM_DrawMatchOf10Fighters(benchmark::State& state) {
    const std::filesystem::path dataDir =
        std::filesystem::temp_directory_path() / ("vexmora-frontend-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dataDir);
    {
        WorldOptions options;
        options.name = "bench";
        options.dataDir = dataDir.string();
        options.seed = 1;
        World world(options);
        World::Scope scope(world);
        frontend::SdlFrontend view(world);
        if (!OpenHidden(view, state)) return;
        app::StartGame(world, {dataDir.string(), ""});
        app::AttachFrontend(world, view);
        for (int i = 0; i < 5; ++i) world.Tick(1 / 30.0f);
        world.Scenes().Load("Map_City");
        game::MatchController* match = nullptr;
        for (int i = 0; i < 300 && !(match && match->characterController); ++i) {
            world.Tick(1 / 30.0f);
            match = game::MatchController::Instance();
        }
        if (!match || !match->characterController) {
            state.SkipWithError("no own fighter on Map_City");
            return;
        }
        const Vec3 start = match->characterController->GetTransform().Position();
        for (int i = 0; i < 9; ++i) {
            GameObject* go = world.GetResources().Instantiate(game::MatchController::kBotOffline);
            auto* bot = go->GetComponent<game::CharacterControllerInMatch>();
            game::CharacterControllerInMatch::CharacterDataInMatch record;
            record.ID = "Bot_" + std::to_string(i);
            record.Name = "Bot " + std::to_string(i);
            record.Team = 2 + i % 3;
            bot->SetOwnedData(record);
            bot->SetInfoByData();
            const float a = float(i) * 0.698f;
            const Vec3 at = start + Vec3(std::cos(a) * 5, 0, std::sin(a) * 3);
            go->GetTransform().SetPosition(at);
            go->GetTransform().SetRotation(engine::math::LookRotation(Vec3(std::cos(a), 0, std::sin(a))));
        }
        world.Tick(1 / 30.0f);
        view.Draw();
        for (auto _ : state) view.Draw();
        frontend::MatchScene scene;
        frontend::ReadMatch(world, scene);
        state.counters["marks"] = double(scene.marks.size());
        state.counters["draw_items"] = double(world.Service<UiSystem>().DrawList().size());
    }
    std::error_code ec;
    std::filesystem::remove_all(dataDir, ec);
}
BENCHMARK(BM_DrawMatchOf10Fighters)->Unit(benchmark::kMillisecond);
