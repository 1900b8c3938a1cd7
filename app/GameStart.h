#pragma once
// What the game does before its first frame, shared by the program and its end-to-end tests:
// the embedded backend and rooms, the maps, the whole game's start-up, then "Login".
#include <string>

namespace engine {
class World;
}
namespace frontend {
class SdlFrontend;
}

namespace app {

struct GameSettings {
    std::string dataDir;    // the backend database (unless backendDb names one), preferences, caches
    std::string backendDb;  // empty: the default file in dataDir
    std::string server = {};  // HOST[:PORT] of a vexmora-server; empty: the embedded services
};

// Connects the backend (a failure is logged and the game runs without one), registers the
// maps, installs the game (game::Game::Install) and loads "Login".
void StartGame(engine::World& world, const GameSettings& settings);

// Lets the game read the window's pixels (the shared screenshot) through the front end.
void AttachFrontend(engine::World& world, frontend::SdlFrontend& view);

}  // namespace app
