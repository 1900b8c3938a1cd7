#pragma once
// The weapon panel of the main menu, written once for guns and melee weapons: the tiles of
// every weapon (owned first), the selected weapon's model, details and stat rows, the unlock
// badge, and the buy, equip and breakthrough flows. GunPanelController and
// SecondWeaponPanelController are its two kinds.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/anim/Animator.h"
#include "engine/ui/Ui.h"
#include "game/menu/weapons/WeaponMenuKinds.h"

namespace game::weaponmenus {

class FragsRequire;

template <class K>
class WeaponPanel : public engine::Component {
public:
    using Item = typename K::Item;
    using Tile = typename K::Tile;

    // The scroll step between two tiles and the distance kept before the selected one.
    static constexpr int kTileStep = 265;
    static constexpr int kScrollLead = 530;
    static constexpr float kScrollSpeed = 1000;

    struct DetailInfoObjects {
        struct Buttons {
            engine::Ref<engine::GameObject> btnBuy, btnEquip, btnEquiped, btnBreakthrough, btnMaxLevel, fragsRequire,
                max;
        };
        engine::Ref<engine::Text> txtName;
        engine::Ref<engine::GameObject> goValuesRoot;
        std::string pfvalueItem = K::kRowTemplate;
        engine::Ref<FragsRequire> fragsRequireToUnlock, fragsRequireToBreakthrough;
        engine::Ref<engine::GameObject> txtUnlockAtLevelAlert;
        engine::Ref<engine::Text> txtUnlockAtLevelVale;
        Buttons buttons;
    };
    struct Alerts {
        engine::Ref<engine::GameObject> unlockAlert;
    };

    engine::Ref<engine::GameObject> main;
    engine::Ref<engine::GameObject> listGrid;
    std::string pfListItem = K::kTileTemplate;
    std::map<std::string, engine::Ref<Tile>> listItems;
    std::map<int, engine::Ref<Tile>> listItemsByIndex;
    engine::Ref<Tile> currentSelectedItem;
    int currentSelectedItemIndex = 0;
    std::string currentID;
    // The live record found at selection (not a copy); the data side replaces its records at
    // every rebuild, so the panel selects again to show fresh values.
    std::shared_ptr<Item> currentData;
    // A deep copy taken when a breakthrough starts, read by the breakthrough dialog.
    std::shared_ptr<Item> dataBeforeBreakthrough;
    DetailInfoObjects detailInfoObjects;
    Alerts alerts;
    engine::Ref<engine::GameObject> goStatus;
    engine::Ref<engine::Text> txtStatus;
    // One colour per stat (Damage, speed, Accuracy, Critical), read by the completion dialogs.
    std::vector<engine::Color> colorsTitleOfValue;
    engine::Ref<engine::Animator> animator;
    float firstListGridPositionX = 0;
    float newListGridPositionX = 0;
    bool selectChanged = false;

    // The panel of this kind in the scene, if any.
    static typename K::Panel* Current();

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void Set(bool isBegin);
    void SetList();
    void SetSelected(const std::string& id);
    void SetDetailInfo();
    void SetStatus(const std::string& text);
    void CheckAlert();
    void Next();
    void Prev();
    void BuyButtonOnClick();
    void EquipButtonOnClick();
    void Breakthrough();
    void Show();
    void Hide();
    // The frags button of the detail and the not-enough-frags answer.
    void OpenFragsPanel();
    // The back button: the menu flies home.
    void BackToHome();

    // A breakthrough holds the touch block from its press until its dialog has closed.
    bool IsBreakingThrough() const { return breakingThrough; }

protected:
    void ShowModel(const std::string& id);
    void NotEnoughFrags();
    void BreakthroughCharge(const std::string& id);
    void BreakthroughExplode(const std::string& id);
    void BreakthroughDialog();
    void BreakthroughDone();
    engine::GameObject* EffectRoot();

    bool breakingThrough = false;
    engine::Ref<engine::GameObject> rechargeEffect;
};

template <class K>
class WeaponTile : public engine::Component {
public:
    std::string id;
    engine::Ref<engine::Image> imgIcon, imgBG, lockIcon;
    // The background's sprites; none keeps the template's picture and only the tint changes.
    std::string imgSelected, imgUnselected;
    engine::Color normalColor{0.55f, 0.58f, 0.65f, 1};
    engine::Color selectedColor{1, 0.85f, 0.3f, 1};

    void Awake() override;
    void Set(const std::string& weaponID, bool isUnlocked);
    void SetSelected(bool isSelected);
    void OnClick();
};

}  // namespace game::weaponmenus
