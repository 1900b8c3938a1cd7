#pragma once
// One tile of the in-match weapon selection: a weapon's icon on a background coloured by
// whether it is equipped, owned or locked. A press on an owned tile equips it and re-arms the
// own fighter.
#include <string>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "game/foundation/GameContrants.h"

namespace engine {
class GameObject;
class Image;
class Resources;
}  // namespace engine

namespace game {

class ButtonController;

class WeaponItemInWeaponSelection : public engine::Component {
    VEX_COMPONENT(WeaponItemInWeaponSelection, engine::Component)

public:
    using WeaponTypes = GameContrants::WeaponTypes;
    static constexpr const char* kTemplate = "WeaponItemInWeaponSelection";
    static void RegisterOps(engine::OpRegistrar<WeaponItemInWeaponSelection>& ops);
    static void RegisterTemplates(engine::Resources& resources);

    std::string weaponID;
    WeaponTypes weaponType = WeaponTypes::Gun;
    engine::Ref<engine::Image> bg, icon;
    engine::Ref<engine::GameObject> lockedIcon;
    engine::Ref<ButtonController> button;
    engine::Color equipingColor{0.95f, 0.7f, 0.15f, 1};
    engine::Color normalColor{0.25f, 0.3f, 0.4f, 1};
    engine::Color lockedColor{0.15f, 0.15f, 0.15f, 1};
    bool isEquiping = false;
    bool isLocked = false;

    void Set(const std::string& id, bool equiping, bool locked);
    void SetEquip(bool isEquip);
    // The tile's press: makes its weapon the equipped one of its kind and re-arms the fighter.
    void EquipWeapon();
};

}  // namespace game
