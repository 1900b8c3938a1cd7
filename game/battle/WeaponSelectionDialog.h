#pragma once
// The in-match weapon selection panel of the battle map, the zombie levels and the training
// map: a gun tab and a melee tab of weapon tiles, owned weapons first, then the locked ones. It
// sits in the scene (it is not a framework dialog) and works on the own fighter of whatever
// match is running.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "game/foundation/GameContrants.h"

namespace engine {
class GameObject;
class Image;
}  // namespace engine

namespace game {

class CharacterControllerInMatch;
class WeaponItemInWeaponSelection;

class WeaponSelectionDialog : public engine::Component {
    VEX_COMPONENT(WeaponSelectionDialog, engine::Component)

public:
    using WeaponTypes = GameContrants::WeaponTypes;
    static constexpr const char* kShowHideSound = "snd_showHide";
    // The training map hears of the end of a selection this long after the panel closes.
    static constexpr float kTrainingDoneDelay = 1;

    static void RegisterOps(engine::OpRegistrar<WeaponSelectionDialog>& ops);
    // The panel under `canvas`, closed.
    static WeaponSelectionDialog* Build(engine::GameObject& canvas);
    // The scene's panel; none when the scene has none.
    static WeaponSelectionDialog* Instance();
    // The own fighter of the running match, whatever its mode; none outside a match.
    static CharacterControllerInMatch* OwnFighter();

    engine::Ref<engine::GameObject> listGunRoot, listSecondWeaponRoot;
    engine::Ref<engine::GameObject> listGunGridGroup, listSecondWeaponGridGroup;
    engine::Ref<engine::Image> bgGunButton, bgSecondWeaponButton;
    engine::Ref<engine::GameObject> main;  // what opens and closes
    WeaponTypes currentShowWeaponType = WeaponTypes::Gun;
    std::string equipedGunID, equipedSecondWeaponID;

    void Set();
    void Show(WeaponTypes weaponType);
    void ShowGunButtonOnClick() { ShowGun(); }
    void ShowSecondWeaponOnClick() { ShowSecondWeapon(); }
    void Close();
    bool IsShown() const;
    // Every tile of both pages, guns first.
    std::vector<WeaponItemInWeaponSelection*> Tiles() const;

    void GetWeaponID();
    void SetGun();
    void SetSecondWeapon();
    void ShowGun();
    void ShowSecondWeapon();
};

}  // namespace game
