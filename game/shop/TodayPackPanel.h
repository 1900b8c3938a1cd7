#pragma once
// The main menu's panel of today's pack: its price and rewards, bought through the store.
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/ui/Ui.h"
#include "game/shop/TopUpDataController.h"

namespace game::shop {

class TodayPackPanel : public engine::Component {
    VEX_COMPONENT(TodayPackPanel, engine::Component)
public:
    static void RegisterOps(engine::OpRegistrar<TodayPackPanel>& ops);
    struct AssignObjects {
        engine::Ref<engine::GameObject> listRewardRoot;
        engine::Ref<engine::Text> price;
        std::string pf_rewardItem = "RewardItem";
    };

    void Start() override { Set(); }
    void Set();
    void Buy();
    void Show();
    void Close();
    // What a completed, backend-verified purchase of `pack` does.
    static void Purchased(const TopUpDataController::TodayPack& pack);

    TopUpDataController::TodayPack todayPack;
    AssignObjects assignObjects;

    static void RegisterTemplate(engine::Resources& resources);
};

// What the two menu panels share: their "Show" and "Close" states, and reward rows.
engine::Animator* AddPanelAnimator(engine::GameObject& panel);
void PlayState(engine::Component& panel, const char* state);
void FillRewards(engine::GameObject* root, const std::string& rowTemplate,
                 const std::vector<TopUpDataController::RewardData>& list, bool bg, bool quantity);

}  // namespace game::shop
