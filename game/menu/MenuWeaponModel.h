#pragma once
// A weapon model built on a menu stand: its controllers are told they stand in a menu, so the
// model stands upright and centred on the stand and never acts as a fighter's weapon.
namespace engine {
class GameObject;
}

namespace game::menu {

void MarkAsMenuModel(engine::GameObject* model);

}  // namespace game::menu
