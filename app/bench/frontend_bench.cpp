// Drawing with OpenGL offscreen (llvmpipe without a GPU) at 1280 x 720: a screen of 500 widgets,
// a Map_City frame with 10 fighters, bullets and effects, and a zombie level frame with 30
// zombies (goal for the scenes: under 16.7 ms, a window's 60 frames a second).
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "app/GameStart.h"
#include "app/frontend/MatchView.h"
#include "app/frontend/SdlFrontend.h"
#include "game/battle/BulletController.h"
#include "game/battle/CharacterControllerInMatch.h"
#include "game/battle/MatchController.h"
#include "game/foundation/Payload.h"
#include "game/foundation/GameContrants.h"
#include "game/weapons/GunDataController.h"
#include "game/zombie/ZombieMatchController.h"
#include "game/backend/PlayFabManager.h"
#include "game/backend/UILoginController.h"
#include "engine/input/Input.h"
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

static double ProcessCpuMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

// Draws frame after frame. Besides the wall time, the CPU of every thread of the process per
// frame (the rasteriser's threads included): a figure that a busy machine disturbs less.
static void DrawFrames(frontend::SdlFrontend& view, benchmark::State& state) {
    const double before = ProcessCpuMs();
    for (auto _ : state) view.Draw();
    state.counters["all_threads_cpu_ms"] = (ProcessCpuMs() - before) / double(std::max<int64_t>(state.iterations(), 1));
    state.counters["draw_calls"] = double(view.DrawCalls());
}

static void BM_DrawScreenOf500Widgets(benchmark::State& state) {
    World world;
    World::Scope scope(world);
    frontend::SdlFrontend view(world);
    if (!OpenHidden(view, state)) return;
    bench::BuildWidgetScreen(world);
    world.Tick(1 / 30.0f);
    view.Draw();
    DrawFrames(view, state);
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
    DrawFrames(view, state);
}
BENCHMARK(BM_DrawEmptyScreen)->Unit(benchmark::kMillisecond);

// Signed in with the whole load chain, as a player reaches a match: the weapon and level tables
// come with the title data. False (the benchmark skipped) when the sign-in never finishes.
static bool SignIn(World& world, benchmark::State& state) {
    world.GetLog().SetEcho(std::getenv("VEXMORA_BENCH_LOG") != nullptr);
    auto runUntil = [&](const std::function<bool()>& done) {
        for (int i = 0; i < 900 && !done(); ++i) world.Tick(1 / 30.0f);
        return done();
    };
    bool signedIn = false;
    game::PlayFabManager::Instance()->deviceUniqueIdentifier = "frontend-bench-device";
    game::PlayFabManager::Instance()->LoginWithCustomID([&] { signedIn = true; }, nullptr);
    if (!runUntil([&] { return signedIn; })) {
        state.SkipWithError("the sign-in never finished");
        return false;
    }
    for (const std::string& step : game::UILoginController::ChainSteps()) {
        bool done = false;
        game::UILoginController::RunNamedStep(step, [&] { done = true; }, [&](const auto&) { done = true; });
        runUntil([&] { return done; });
    }
    return true;
}

// A match frame: Map_City through its camera rig with 10 fighters (the own one and nine bots of
// three teams) standing about it, each with its head element, the own fighter firing.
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
        if (!SignIn(world, state)) return;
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
        // The own fighter fires to the right: bullets in flight and muzzle flashes.
        {
            game::weapons::GunDataController::GunData gun;
            gun.ID = "Gun_01";
            gun.FireRate.Final = 60;
            gun.Damage.Final = 1;
            gun.Accuracy.Final = 70;
            match->characterController->RPC_SetWeapon(int(game::GameContrants::WeaponTypes::Gun), game::EncodePayload(gun));
        }
        // The left button held on the street to the right, as a player fires with the mouse.
        view.Draw();
        const Vec2 aim = view.MapPoint(start + Vec3(5, 0, 0));
        SDL_Event press{};
        press.type = SDL_MOUSEBUTTONDOWN;
        press.button.button = SDL_BUTTON_LEFT;
        press.button.state = SDL_PRESSED;
        press.button.x = int(aim.x);
        press.button.y = int(aim.y);
        SDL_PushEvent(&press);
        auto flying = [&] {
            int n = 0;
            for (auto* b : world.FindObjectsOfType<game::BulletController>()) n += b->isSet;
            return n;
        };
        for (int i = 0; i < 12 || (i < 150 && flying() < 1); ++i) {
            view.PumpEvents();
            world.Tick(1 / 30.0f);
        }
        view.Draw();
        DrawFrames(view, state);
        frontend::MatchScene scene;
        frontend::ReadMatch(world, scene);
        state.counters["marks"] = double(scene.marks.size());
        state.counters["bullets"] = double(flying());
        if (getenv("VX_SHOT")) view.Screenshot("/tmp/world_match.png");
        state.counters["draw_items"] = double(world.Service<UiSystem>().DrawList().size());
    }
    std::error_code ec;
    std::filesystem::remove_all(dataDir, ec);
}
BENCHMARK(BM_DrawMatchOf10Fighters)->Unit(benchmark::kMillisecond);

// A zombie level frame: the forest level with 30 zombies of its kinds around the own fighter.
static void BM_DrawZombieLevelOf30Zombies(benchmark::State& state) {
    const std::filesystem::path dataDir =
        std::filesystem::temp_directory_path() / ("vexmora-frontend-bench-z-" + std::to_string(::getpid()));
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
        if (!SignIn(world, state)) return;
        game::zombie::ZombieMatchController::S().levelID = "Zombie_Level_Forest";
        world.Scenes().Load("Zombie_Map_Forest");
        game::zombie::ZombieMatchController* level = nullptr;
        for (int i = 0; i < 300 && !(level && level->characterController); ++i) {
            world.Tick(1 / 30.0f);
            level = game::zombie::ZombieMatchController::Instance();
        }
        if (!level || !level->characterController) {
            state.SkipWithError("no zombie level with an own fighter");
            return;
        }
        const Vec3 start = level->characterController->GetTransform().Position();
        const char* kinds[] = {"Zombie_01", "Zombie_02", "Zombie_03", "Zombie_06", "Zombie_07", "Zombie_08"};
        int made = 0;
        for (int i = 0; i < 30; ++i) {
            const float a = float(i) * 0.2094f;
            const float r = 3.0f + float(i % 3) * 2.0f;
            if (level->InitZombie(kinds[i % 6], 1, start + Vec3(std::cos(a) * r, 0, std::sin(a) * r))) ++made;
        }
        world.Tick(1 / 30.0f);
        view.Draw();
        DrawFrames(view, state);
        state.counters["zombies"] = double(level->ZombiesAlive());
        state.counters["made"] = double(made);
        if (getenv("VX_SHOT")) view.Screenshot("/tmp/world_zombie.png");
    }
    std::error_code ec;
    std::filesystem::remove_all(dataDir, ec);
}
BENCHMARK(BM_DrawZombieLevelOf30Zombies)->Unit(benchmark::kMillisecond);
