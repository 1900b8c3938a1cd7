// The game's entry point: makes a world, loads the start scene and runs frames.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/Engine.h"
#include "platform/backend/BackendClient.h"
#include "platform/backend/BackendPaths.h"
#include "platform/backend/BackendService.h"
#include "platform/rooms/RoomsClient.h"
#include "platform/rooms/RoomsService.h"

int main(int argc, char** argv) {
    long frames = -1;
    std::string dataDir = engine::DefaultDataDir();
    std::string backendDb;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--frames" && i + 1 < argc) {
            char* end = nullptr;
            frames = std::strtol(argv[++i], &end, 10);
            if (!end || *end || frames < 0) {
                std::fprintf(stderr, "vexmora: --frames needs a whole number\n");
                return 2;
            }
        } else if (a == "--data-dir" && i + 1 < argc) {
            dataDir = argv[++i];
        } else if (a == platform::backend::kDatabasePathFlag && i + 1 < argc) {
            backendDb = argv[++i];
        } else if (a == "--headless") {
            // The only front end so far.
        } else if (a == "--help") {
            std::printf("usage: vexmora [--frames N] [--data-dir DIR] [--backend-db FILE] [--headless]\n");
            return 0;
        } else {
            std::fprintf(stderr, "vexmora: unknown argument %s\n", a.c_str());
            return 2;
        }
    }

    engine::WorldOptions opts;
    opts.name = "game";
    opts.dataDir = dataDir;
    opts.echoLog = true;
    engine::World world(opts);
    world.GetLog().SetFile((std::filesystem::path(dataDir) / "vexmora.log").string());
    world.GetTime().targetFrameRate = 30;

    // The embedded backend: one per process, shared by every world in it.
    namespace backend = platform::backend;
    backend::BackendSettings backendSettings;
    backendSettings.databasePath = backend::ResolveDatabasePath(backendDb, dataDir);
    backendSettings.contentDir = world.GetResources().ContentDir();
    auto opened = backend::BackendService::Open(backendSettings);
    if (opened) {
        for (const auto& w : opened.Value()->StartupWarnings()) world.GetLog().Warning("backend: " + w);
        world.Service<backend::BackendClient>().Connect(opened.Value());
    } else {
        // The game still runs; every backend call then answers that no service is there.
        world.GetLog().Error("backend: " + opened.Err().Report());
    }

    // The in-process rooms service, shared by every world of the process.
    platform::rooms::RoomsClient::Of(world).UseService(std::make_shared<platform::rooms::RoomsService>());

    world.Scenes().Register("Login", [](engine::World& w, engine::Scene&) { w.CreateObject("Main Camera"); });
    world.Scenes().Load("Login");

    const float dt = 1.0f / 30.0f;
    for (long f = 0; frames < 0 || f < frames; ++f) world.Tick(dt);
    world.GetLog().Info("vexmora: stopped after " + std::to_string(world.GetTime().frameCount) + " frames");
    return 0;
}
