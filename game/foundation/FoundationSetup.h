#pragma once
// What a world needs of the foundation's screens before its first scene: the templates of the
// dialog root, the framework alerts, the loading screen, the touch blocker, the language
// dialogs and the effects, and the dialog hooks of modules that open framework alerts without
// depending on the framework; also the dialog templates of the game's other modules (each
// module's registration is one line in Install). The game calls Install once at start-up,
// before the first scene, then UILoginController::RegisterScenes, then loads "Login".
namespace engine {
class World;
}

namespace game {

class FoundationSetup {
public:
    static void Install(engine::World& world);

    struct Statics {
        int progressingOpen = 0;  // balance changes under way with the progress alert up
    };
    static Statics& S();
};

}  // namespace game
