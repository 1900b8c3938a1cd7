#pragma once
// What a world needs of the foundation's screens before its first scene: the templates of the
// dialog root, the framework alerts, the loading screen, the touch blocker, the language
// dialogs and the effects, and the dialog hooks of modules that open framework alerts without
// depending on the framework. The game calls Install once at start-up, before the first scene.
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
