// The game's entry point: makes a world, loads the start scene and runs frames, in a window
// or headless.
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "app/CommandLine.h"
#include "app/GameStart.h"
#include "app/frontend/SdlFrontend.h"
#include "engine/Engine.h"
#include "game/menu/SettingsDialog.h"

int main(int argc, char** argv) {
    const app::CommandLine args = app::ParseCommandLine(argc, argv, engine::DefaultDataDir());
    if (!args.error.empty()) {
        std::fprintf(stderr, "vexmora: %s\n", args.error.c_str());
        return 2;
    }
    if (args.help) {
        std::fputs(app::HelpText().c_str(), stdout);
        return 0;
    }
    const long frames = args.frames;
    const std::string& dataDir = args.dataDir;
    const std::string& backendDb = args.backendDb;
    const std::string& screenshot = args.screenshot;
    const bool headless = args.headless;

    engine::WorldOptions opts;
    opts.name = "game";
    opts.dataDir = dataDir;
    opts.echoLog = true;
    opts.headless = headless && screenshot.empty();  // nothing will draw this world
    engine::World world(opts);
    world.GetLog().SetFile((std::filesystem::path(dataDir) / "vexmora.log").string());
    world.GetTime().targetFrameRate = 30;

    app::StartGame(world, {dataDir, backendDb, args.server});
    // The settings dialog's quit button ends the loop below.
    bool quitAsked = false;
    world.StaticsOf<game::SettingsDialog>().quitApplication = [&quitAsked] { quitAsked = true; };

    // A window unless headless; a headless screenshot is drawn on SDL's offscreen driver.
    std::unique_ptr<frontend::SdlFrontend> view;
    if (!headless || !screenshot.empty()) {
        if (headless) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        frontend::FrontendOptions fo;
        fo.hidden = headless;
        fo.sound = !headless;
        view = std::make_unique<frontend::SdlFrontend>(world);
        std::string error;
        if (!view->Open(fo, error)) {
            std::fprintf(stderr, "vexmora: %s (no display or OpenGL? --headless runs without a window)\n", error.c_str());
            return 1;
        }
        app::AttachFrontend(world, *view);
    }

    const float dt = 1.0f / float(world.GetTime().targetFrameRate);
    using Clock = std::chrono::steady_clock;
    auto next = Clock::now();
    const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(dt));
    for (long f = 0; (frames < 0 || f < frames) && !quitAsked; ++f) {
        if (view && !view->PumpEvents()) break;
        world.Tick(dt);
        if (view) {
            view->Draw();
            view->UpdateAudio();
        }
        // A window runs at the target frame rate; headless and screenshot runs as fast as they can.
        if (view && !headless) {
            next += period;
            auto now = Clock::now();
            if (next > now) std::this_thread::sleep_until(next);
            else next = now;
        }
    }
    if (!screenshot.empty()) {
        if (!view || !view->Screenshot(screenshot)) {
            world.GetLog().Error("vexmora: could not write the screenshot " + screenshot);
            return 1;
        }
        world.GetLog().Info("vexmora: screenshot " + screenshot);
    }
    world.GetLog().Info("vexmora: stopped after " + std::to_string(world.GetTime().frameCount) + " frames");
    return 0;
}
