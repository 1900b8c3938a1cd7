#pragma once
// The main menu, the "Menu" scene's hub: the top bar (character, balances, energy, wheel), the
// buttons that open every other screen by name, the three model stands and the way the camera
// flies to the gun, melee and character panels and back.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/anim/Animator.h"
#include "engine/ui/Ui.h"
#include "game/foundation/HelpTextScript.h"
#include "game/foundation/Singleton.h"

namespace game::menu {

class UIMenuController : public Singleton<UIMenuController> {
    VEX_COMPONENT(UIMenuController, Singleton<UIMenuController>)
public:
    enum class UIPart { All = -1, Upper = 0, Left = 1, Right = 2, Bottom = 3 };

    struct AssignObjects {
        struct Panels {
            engine::Ref<engine::GameObject> gun, secondWeapon, character;
            engine::Ref<engine::GameObject> current;  // none while the menu is at home
        };
        struct Show {
            engine::Ref<engine::GameObject> ParentRoot;
            engine::Ref<engine::GameObject> ShowingObjectRoot;
            engine::Ref<engine::GameObject> EffectRoot;
            engine::Ref<engine::GameObject> ObjectShowing;
        };
        struct ShowRoot {
            Show Character, Gun, SecondWeapon;
        };
        struct CharacterInfo {
            engine::Ref<engine::Image> characterIcon;
            engine::Ref<engine::Text> characterName, characterLevel, characterEXPValues;
            engine::Ref<engine::Image> characterEXPProgress;
            engine::Ref<engine::Image> achievementRankIcon;
        };
        Panels panels;
        ShowRoot showRoot;
        engine::Ref<engine::GameObject> characterBaseInfo;
        engine::Ref<engine::GameObject> camera;
        engine::Ref<engine::Animator> animatorCamera;
        engine::Ref<engine::Text> gem, gold, titleGem, titleGold;
        engine::Ref<engine::Image> energyBar;
        engine::Ref<engine::Text> energyValue, energyTimeRemaininRecharge;
        engine::Ref<engine::GameObject> energyAddButtonIcon, energyButton;
        engine::Ref<engine::Text> wheelText;
        std::vector<engine::Ref<HelpTextScript>> helpButtons;
        engine::Ref<engine::Text> titlePanel;
        CharacterInfo characterInfo;
        engine::Ref<engine::Animator> animator;
        engine::Ref<engine::Animator> lightAnimator;
        // The scene's panels of other screens (none until their screens exist).
        engine::Ref<engine::GameObject> miniGamePanel, treasureChestPanel, firstTopUpPanel, todayPackPanel,
            gemstonePanel;
    };

    static void RegisterOps(engine::OpRegistrar<UIMenuController>& ops);

    // The menu of the active scene, never created: null when no menu is loaded.
    static UIMenuController* Current();
    // The menu when it is loaded and at home (no panel open or on its way).
    static UIMenuController* AtHome();

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // Buttons.
    void ShowMatchSettings();
    void ShowZombieMatchDialog();
    void GemButtonOnClick();
    void ShowTopUpDialog();
    void ShowShopGoldDialog();
    void ShowShopRezezuvadiDialog();
    void ShopButtonOnClick();
    void ShowVIPDialog();
    void ShowBuyEnergyDialog();
    void ShowGetFreeGemDialog();
    void ShowSettingsDialog();
    void GiftCenterButtonOnClick();
    void DailyQuestButtonOnClick();
    void AchievementButtonOnClick();
    void AchievementsMisionsDialog();
    void ShowRankingDialog();
    void ShowWheelFortuneDialog();
    void MinigamesButtonOnClick();
    void ShowTreasureChestPanel();
    void ShowFirstTopUpPanel();
    void ShowTodayPackPanel();
    void ShowGemstonePanel();
    void TournamentsOnClick();
    void ChangeDefaultWeapon();

    // Refreshes other code calls.
    void SetCurrency();
    void SetCharacterBaseInfo();
    void SetWheelText(const std::string& text);
    // "Spins: n" while free spins are held; the countdown is written by the frame otherwise.
    void ShowSpins();
    void SetVIP() {}
    void CheckFirstTopUpAndTodayPack() {}
    void SetEnergy();

    void ShowUI(bool isShow, UIPart part, bool usingAnimation);
    void ShowAllPanels(bool isShow);

    // Models and navigation.
    void AssignShowRoot();
    void SetShows();
    void SetCharacterShow();
    void SetGunShow();
    void SetSecondWeaponShow();
    void HomeToGunPanel();
    void HomeToSecondWeaponPanel();
    void HomeToCharacterPanel();
    void GoToHome();
    void EnabledDisableHelpButtons(bool enable);

    // Stand badges.
    void ShowAlertGun(bool isShow);
    void ShowAlertSecondWeapon(bool isShow);
    void ShowAlertCharacter(bool isShow);
    void HideAllAlert();

    AssignObjects assignObjects;
    bool isFromGun = false, isFromSecondWeapon = false, isFromCharacter = false;
    // Between a back press and the home step, so a second press does nothing.
    bool isGoingHome = false;

private:
    int languageToken = 0;
    // Opens a dialog by name; a screen not built yet logs one line naming it.
    void OpenDialog(const std::string& name, std::vector<std::string> parameters = {});
    void OpenPanel(engine::GameObject* panel, const char* what);
    void OpenDetailPanel(engine::GameObject* panel, const char* what, const char* cameraState, const char* lightFlag,
                         float delay, const char* title);
    engine::GameObject* BuildModel(AssignObjects::Show& show, const std::string& templateName, bool ownScale);
    void ShowStandAlert(AssignObjects::Show& show, bool isShow);
    void CheckNotices();
};

}  // namespace game::menu
