#include "app/GameStart.h"

#include <cstdlib>
#include <memory>

#include "app/frontend/SdlFrontend.h"
#include "engine/Engine.h"
#include "engine/map/MapScene.h"
#include "game/backend/FacebookController.h"
#include "game/Game.h"
#include "platform/backend/BackendClient.h"
#include "platform/backend/BackendPaths.h"
#include "platform/backend/BackendService.h"
#include "platform/net/RemoteBackend.h"
#include "platform/net/RoomsLink.h"
#include "platform/net/ServerAddress.h"
#include "platform/rooms/RoomsClient.h"
#include "platform/rooms/RoomsService.h"
#include "platform/store/StoreReceiptVerifier.h"

namespace app {

void StartGame(engine::World& world, const GameSettings& settings) {
    engine::World::Scope scope(world);
    namespace backend = platform::backend;
    platform::net::ServerAddress server;
    std::string serverError;
    const bool useServer = !settings.server.empty();
    if (useServer && !platform::net::ParseServerAddress(settings.server, server, serverError)) {
        world.GetLog().Error("server: " + serverError);
    } else if (useServer) {
        // The backend on a server: the same client calls, over HTTP; nothing is stored here.
        platform::net::RemoteBackendSettings remote;
        remote.host = server.host;
        remote.port = server.port;
        remote.tls = server.tls;
        if (const char* ca = std::getenv(platform::net::kServerCaSetting); ca && *ca) remote.caFile = ca;
        world.Service<backend::BackendClient>().ConnectToServer(remote);
        world.GetLog().Info("backend: on the server " + server.host + ":" + std::to_string(server.port));
    } else {
        // The embedded backend: one per process, shared by every world in it.
        backend::BackendSettings backendSettings;
        backendSettings.databasePath = backend::ResolveDatabasePath(settings.backendDb, settings.dataDir);
        backendSettings.contentDir = world.GetResources().ContentDir();
        // Store purchases are credited only for receipts the store signed.
        backendSettings.receiptVerifier = std::make_shared<platform::store::StoreReceiptVerifier>(
            world.Service<platform::store::StoreSandbox>().ReceiptKey());
        auto opened = backend::BackendService::Open(backendSettings);
        if (opened) {
            for (const auto& w : opened.Value()->StartupWarnings()) world.GetLog().Warning("backend: " + w);
            world.Service<backend::BackendClient>().Connect(opened.Value());
        } else {
            // The game still runs; every backend call then answers that no service is there.
            world.GetLog().Error("backend: " + opened.Err().Report());
        }
    }

    if (useServer && serverError.empty()) {
        // The rooms on the same server over UDP; the server binds the connection to the
        // account of this world's backend session.
        platform::net::RoomsLinkSettings link;
        link.host = server.host;
        link.port = server.port;
        link.sessionTicket = [&world] { return world.Service<backend::BackendClient>().SessionTicket(); };
        platform::rooms::RoomsClient::Of(world).UseServer(link);
    } else {
        // The in-process rooms service, shared by every world of the process.
        // A player's identity in a room is the backend account its world signed in to.
        platform::rooms::ServiceSettings roomsSettings;
        roomsSettings.identityOf = [](engine::World& w) {
            return w.Service<platform::backend::BackendClient>().PlayFabId();
        };
        platform::rooms::RoomsClient::Of(world).UseService(
            std::make_shared<platform::rooms::RoomsService>(roomsSettings));
    }

    // The maps first, so no subsystem registers a stand-in for one of them; then every
    // subsystem's templates, scenes, hooks and login steps, and the login scene.
    world.Service<engine::MapScenes>().RegisterAll();
    game::Game::Install(world);
    world.Scenes().Load("Login");
}

void AttachFrontend(engine::World& world, frontend::SdlFrontend& view) {
    engine::World::Scope scope(world);
    game::FacebookController::S().captureScreen = [&view] {
        game::FacebookController::ScreenImage image;
        std::vector<uint8_t> rgba;
        if (!view.ReadPixels(image.width, image.height, rgba)) return game::FacebookController::ScreenImage{};
        image.rgb.reserve(rgba.size() / 4 * 3);
        for (size_t i = 0; i + 3 < rgba.size(); i += 4) image.rgb.append(reinterpret_cast<const char*>(&rgba[i]), 3);
        return image;
    };
}

}  // namespace app
