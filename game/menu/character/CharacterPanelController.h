#pragma once
// The character panel of the main menu: name, level, experience and unspent points, the four stat
// rows with their upgrade buttons, the skin grid, and the selected skin's bonuses, price and buy
// or use button. Template "CharacterPanel"; the menu shows it with "Show" and takes it away
// with "Hide".
#include <map>
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/anim/Animator.h"
#include "engine/ui/Ui.h"
#include "game/character/CharacterSkinDataController.h"
#include "game/menu/character/ListCharacterSkinItem.h"

namespace game::menu {

class CharacterPanelController : public engine::Component {
    VEX_COMPONENT(CharacterPanelController, engine::Component)
public:
    static constexpr const char* kTemplate = "CharacterPanel";
    // Seconds an upgrade or purchase effect lasts.
    static constexpr float kEffectLifetime = 2.0f;
    // The grid's easing speed, in units a second, and the tile pitch it scrolls by.
    static constexpr float kGridSpeed = 1000, kTilePitch = 265;

    static void RegisterOps(engine::OpRegistrar<CharacterPanelController>& ops);

    struct AssignObjects {
        struct Buttons {
            engine::Ref<engine::GameObject> btnBuyCharacterSkin, btnUseCharacterSkin, btnCharacterSkinUsed;
        };
        engine::Ref<engine::Text> txtCharacterName, txtLevel, txtPoints, txtSkinName, txtSkinBonus,
            txtCharacterSkinPrice;
        engine::Ref<engine::Image> imgEXP;
        engine::Ref<engine::GameObject> maxLevelAlert;
        engine::Ref<engine::GameObject> goValuesRoot;
        std::string pfvalueItem = "CharacterValueItem";
        Buttons buttons;
    };

    engine::Ref<engine::GameObject> main;
    engine::Ref<engine::GameObject> listCharacterSkinsGrid;
    std::string pfListCharacterSkinItem;
    std::map<std::string, engine::Ref<ListCharacterSkinItem>> listCharacterSkinItems;
    std::map<int, engine::Ref<ListCharacterSkinItem>> listCharacterSkinItemsByIndex;
    engine::Ref<ListCharacterSkinItem> currentSelectedCharacterSkinItem;
    int currentSelectedCharacterSkinItemIndex = 0;
    std::shared_ptr<character::CharacterSkinDataController::CharacterSkinData> currentCharacterSkinData;
    AssignObjects assignObjects;
    engine::Ref<engine::Animator> animator;
    float newListCharacterSkinGridPositionX = 0;
    bool selectChanged = false;
    float firstListCharacterSkinGridPositionX = 0;

    // The panel of the active scene; null when none is loaded.
    static CharacterPanelController* Current();

    void Awake() override;
    void Start() override;
    void Update() override;

    void Set();
    void SetCharacterInfo();
    void SetListCharacterSkins();
    void SetSelectedCharacterSkin(const std::string& characterSkinID);
    void SetCharacterSkinDetailInfo(const std::string& characterSkinID);
    void NextCharacterSkin();
    void PrevCharacterSkin();
    void ScrollViewFocusOnCharacterSkin();
    void BuyCharacterSkinButtonOnClick();
    void UseCharacterSkinButtonOnClick();
    void BackButtonOnClick();

    // The bonus text of a skin: each bonus above 0 as a green "+N%" with its stat, in the
    // player's language; the term "None" without any.
    static std::string BonusText(const character::CharacterSkinDataController::CharacterSkinBaseData& skin);
    float GridPositionX() const;

    static void RegisterTemplate(engine::Resources& resources);

private:
    void SetGridPositionX(float x);
    engine::GameObject* MenuModel() const;
    engine::GameObject* MenuEffectRoot() const;
};

}  // namespace game::menu
