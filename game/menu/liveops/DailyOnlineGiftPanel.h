#pragma once
// The gift center's online-time panel: today's online time and one row per online-time gift.
#include <string>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/ui/Ui.h"

namespace game::menu {

class DailyOnlineGiftPanel : public engine::Component {
    VEX_COMPONENT(DailyOnlineGiftPanel, engine::Component)
public:
    static void RegisterOps(engine::OpRegistrar<DailyOnlineGiftPanel>& ops) {
        ops.Add("Set", &DailyOnlineGiftPanel::Set);
    }

    struct AssignObjects {
        engine::Ref<engine::Text> onlineTime;
        std::string onlineTimeItem = "DailyOnlineGiftContainerItem";
        engine::Ref<engine::GameObject> listOnlineTimeItemRoot;
    };
    AssignObjects assignObjects;

    void Set();
    void Update() override;

    // The online time label: total minutes and seconds, so an hour never wraps to "00".
    static std::string OnlineTimeText(int seconds);
    static void Build(engine::GameObject& panel);
};

}  // namespace game::menu
