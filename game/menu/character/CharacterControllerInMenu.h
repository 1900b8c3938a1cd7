#pragma once
// The character standing in the main menu: it wears the skin in use, holds the equipped gun (or,
// without one, the equipped melee weapon) as a display model, plays the matching idle state, sits
// on the "Player" layer and has its physics bodies removed so that it stays still. Template
// "CharacterInMenu", which the menu builds on its character stand.
#include <string>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/anim/Animator.h"
#include "game/character/CharacterDataController.h"
#include "game/foundation/GameContrants.h"

namespace game::menu {

class CharacterControllerInMenu : public engine::Component {
    VEX_COMPONENT(CharacterControllerInMenu, engine::Component)
public:
    static constexpr const char* kTemplate = "CharacterInMenu";
    static void RegisterOps(engine::OpRegistrar<CharacterControllerInMenu>& ops) {
        ops.Add("SetCharacter", &CharacterControllerInMenu::SetCharacter);
    }

    struct WeaponRoot {
        engine::Ref<engine::GameObject> Gun, Sword, Axe;
    };
    // The models shown in the holders.
    struct Weapon {
        engine::Ref<engine::GameObject> Gun, Sword, Axe;
    };

    // The model's own copy of the character record: it always presents the gun, and that choice
    // stays here instead of changing the record every other screen reads.
    character::CharacterDataController::CharacterData data;
    WeaponRoot weaponRoot;
    Weapon weapon;
    engine::Ref<engine::Animator> animator;
    std::string layerName = "Player";
    // The idle state played last.
    std::string idleState;

    void OnEnable() override;
    void Start() override;
    void SetCharacter();
    void SetWeapon(GameContrants::WeaponTypes type);
    void SetAnimation();
    static void SetLayerRecursively(engine::GameObject& go, int layer);
    void RemoveAllRigidbody();

    static void RegisterTemplate(engine::Resources& resources);

private:
    void FindParts();
};

}  // namespace game::menu
