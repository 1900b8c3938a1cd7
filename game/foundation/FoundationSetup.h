#pragma once
// The foundation folder's part of start-up: the templates of the dialog root, the framework
// alerts, the loading screen, the touch blocker, the language dialogs and the effects, and the
// app-wide object's link and connection-failure hooks. Game::Install calls it first.
namespace engine {
class World;
}

namespace game {

class FoundationSetup {
public:
    static void Install(engine::World& world);
};

}  // namespace game
