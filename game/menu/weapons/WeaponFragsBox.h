#pragma once
// The frag boxes of a weapon kind: the panel that lists them and one tile a box, with its
// price, the frags it can give and the countdown to its next free opening. Opening pays, draws,
// credits the first frag drawn, restarts the free timer and shows the box panel and the
// congratulation. GunFragsBoxController / GetGunFragsPanel and their melee twins are the kinds.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/anim/Animator.h"
#include "engine/ui/Ui.h"
#include "game/menu/weapons/WeaponMenuKinds.h"

namespace game::weaponmenus {

template <class K>
class WeaponFragsBox : public engine::Component {
public:
    struct AssignObjects {
        engine::Ref<engine::Image> boxIcon;
        engine::Ref<engine::Text> name;
        engine::Ref<engine::GameObject> listFragsGrid;
        engine::Ref<engine::Text> price, timeToFreeOpen;
        engine::Ref<engine::GameObject> openButton, openFreeButton;
        engine::Ref<engine::Image> currencyIcon;
    };

    AssignObjects assignObjects;
    std::string fragsBoxID;
    std::vector<std::string> listGunFragsID;

    // The runtime box the tile was filled from; the data side replaces its boxes at every
    // rebuild, so the tile looks its box up by identifier.
    const typename K::Box* Box() const { return K::FindBox(fragsBoxID); }

    void Set(const std::string& boxID);
    std::vector<std::string> GetListFragsInGunFragsBox() const { return K::FragsInBox(fragsBoxID); }
    void OpenByCurrency();
    void OpenFree();
    void Open(bool isOpenFree);
    void Update() override;

    // "Free in hh:mm:ss" in red; a day or more counts in the hours.
    static std::string CountdownText(int seconds);

private:
    void SetButtons(bool free, bool waiting, bool neverFree);
    // An opening runs from the press until its congratulation closes; the buttons wait.
    bool opening = false;
};

template <class K>
class WeaponFragsPanel : public engine::Component {
public:
    struct AssignObjects {
        engine::Ref<engine::GameObject> listFragsBoxGrid;
    };
    AssignObjects assignObjects;
    engine::Ref<engine::Animator> animator;

    static typename K::FragsPanel* Current();

    void Start() override;
    void FirstSet();
    void Show();
    void Close();
};

}  // namespace game::weaponmenus
