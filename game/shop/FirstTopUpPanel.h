#pragma once
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/ui/Ui.h"
#include "game/shop/TodayPackPanel.h"

namespace game::shop {

// The main menu's panel of the first top-up offer; it leads to the top-up dialog.
class FirstTopUpPanel : public engine::Component {
    VEX_COMPONENT(FirstTopUpPanel, engine::Component)
public:
    static void RegisterOps(engine::OpRegistrar<FirstTopUpPanel>& ops);
    struct AssignObjects {
        engine::Ref<engine::Text> description;
        engine::Ref<engine::GameObject> listRewardRoot;
        std::string pf_rewardItem = "RewardItem";
    };

    void Start() override { Set(); }
    void Set();
    void DoTopUp();
    void Show();
    void Close();

    AssignObjects assignObjects;

    static void RegisterTemplate(engine::Resources& resources);
};

}  // namespace game::shop
