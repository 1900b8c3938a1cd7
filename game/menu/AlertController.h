#pragma once
// The menu's badges: the gift center, achievement and ranking buttons on a 1.5 s check, the
// gemstone button, and the three model stands (through the menu controller).
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "game/foundation/Singleton.h"

namespace game::menu {

class AlertController : public Singleton<AlertController> {
    VEX_COMPONENT(AlertController, Singleton<AlertController>)
public:
    struct AlertButtons {
        engine::Ref<engine::GameObject> giftCenter, achievement, ranking, gemstone;
    };

    static void RegisterOps(engine::OpRegistrar<AlertController>& ops) {
        ops.Add("Check", &AlertController::Check);
    }

    // The badge controller of the loaded menu, never created: null without one.
    static AlertController* Current();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void Check();
    bool CheckGun();
    bool CheckSecondWeapon();
    bool CheckCharacter();
    bool CheckGemstone();

    AlertButtons alertButtons;
};

}  // namespace game::menu
