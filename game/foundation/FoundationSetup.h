#pragma once
// What a world needs of the foundation's screens before its first scene: the templates of the
// dialog root, the framework alerts, the loading screen and the touch blocker, and the dialog
// hooks of modules that open framework alerts without depending on the framework.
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
