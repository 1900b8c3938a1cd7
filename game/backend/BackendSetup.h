#pragma once
// The backend folder's part of start-up: the login scenes and dialogs, the gateway's hooks into
// the app-wide object, the progress alert of balance changes, and the login steps of the
// gateway, the statistics, the notices and the foundation's bundle check.
namespace engine {
class World;
}

namespace game {

class BackendSetup {
public:
    static void Install(engine::World& world);

    struct Statics {
        int progressingOpen = 0;  // balance changes under way with the progress alert up
    };
    static Statics& S();
};

}  // namespace game
