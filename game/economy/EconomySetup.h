#pragma once
// The economy folder's part of start-up: its dialogs and its login steps.
namespace engine {
class World;
}

namespace game::economy {

struct EconomySetup {
    static void Install(engine::World& world);
};

}  // namespace game::economy
