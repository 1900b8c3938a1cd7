#include "game/menu/MenuWeaponModel.h"

#include "engine/GameObject.h"
#include "game/battle/GunController.h"
#include "game/battle/SecondWeaponController.h"

namespace game::menu {

void MarkAsMenuModel(engine::GameObject* model) {
    if (!model) return;
    // Set before the first frame's Start, which reads the flag.
    for (auto* gun : model->GetComponentsInChildren<GunController>(true)) gun->isInMenu = true;
    for (auto* blade : model->GetComponentsInChildren<SecondWeaponController>(true)) blade->isInMenu = true;
}

}  // namespace game::menu
