/*
 * Declares the VIP dialog and the label on its level buttons. The dialog keeps which level is on
 * show and what can be claimed there, and refills itself from VIPDataController each time it is
 * shown.
 */
#pragma once
// The VIP dialog: the player's progress to the next level, each level's daily rewards and
// benefits, and the daily claim.
#include <vector>

#include "engine/ui/Ui.h"
#include "game/foundation/DialogController.h"
#include "game/shop/VIPDataController.h"

namespace game::shop {

// The "VIP {0}" text of a level button, again whenever the language changes.
class VIPLevelLabel : public engine::Component {
    VEX_COMPONENT(VIPLevelLabel, engine::Component)
public:
    int level = 0;
    // Writes the text at once, because OnEnable may have run before the level was known.
    void SetLevel(int l) {
        level = l;
        Apply();
    }
    void Apply();
    void OnEnable() override;
    void OnDisable() override;

private:
    // The language subscription, taken in OnEnable and given back in OnDisable.
    int token = 0;
};

class VIPDialog : public DialogController {
    VEX_COMPONENT(VIPDialog, DialogController)
public:
    static void RegisterOps(engine::OpRegistrar<VIPDialog>& ops);
    // Filled by RegisterTemplate. The fill methods check each reference before using it.
    struct AssignObjects {
        engine::Ref<engine::Text> currentVIP;
        engine::Ref<engine::Text> nextVIP;
        engine::Ref<engine::Text> topUpValue;
        engine::Ref<engine::GameObject> progress;
        engine::Ref<engine::GameObject> maxVIP;
        engine::Ref<engine::Image> progressBar;
        engine::Ref<engine::GameObject> listRewardRoot;
        engine::Ref<engine::GameObject> claimButton;
        engine::Ref<engine::GameObject> claimedButton;
        engine::Ref<engine::GameObject> notReachButton;
        // In level order: index 0 is level 1.
        std::vector<engine::Ref<engine::GameObject>> vipButton;
        std::vector<engine::Ref<engine::Text>> benefit;
    };

    void OnShowDialog() override { Set(); }
    void Set();
    void SetVIPProgress();
    void SetVIPDetail();
    void SetVIPButton();
    void ClaimReward();
    void VIPButtonOnClick(engine::GameObject* vipButton);
    void TopUpButtonOnClick();

    AssignObjects assignObjects;
    // The level on show, counted from 0; LevelData takes this plus 1.
    int currentVIPIndex = 0;
    VIPDataController::VIPBaseData vipBaseData;
    // The rewards on show, copied by SetVIPDetail and granted by ClaimReward.
    std::vector<VIPDataController::RewardData> listReward;
    // True only while the player's own level is on show with its claim open.
    bool isCanClaim = false;
    std::string rewardItemTemplate = "RewardItem";

    static void RegisterTemplate(engine::Resources& resources);
};

}  // namespace game::shop
