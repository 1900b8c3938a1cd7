/*
 * Fills the online-time panel: Set rebuilds one row per configured gift with its claim state,
 * while Update rewrites the label with today's online time. The rows follow the time through their
 * own listener, so Update touches only the label. Build must run first, as it creates the label
 * and the column the other two write to.
 */
#include "game/menu/liveops/DailyOnlineGiftPanel.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "game/backend/StatsDataController.h"
#include "game/foundation/Extension.h"
#include "game/foundation/GameContrants.h"
#include "game/liveops/GiftCenterDataController.h"
#include "game/menu/liveops/DailyOnlineGiftContainerItem.h"
#include "game/menu/liveops/LiveOpsUi.h"
#include "game/shop/ShopUi.h"

namespace game::menu {

using liveops::GiftCenterDataController;

namespace {
// The height has to match the one the row template sets on its root, 800 by 100; the spacing is
// shared by Build and Set so that the column's layout and its fitted size agree.
constexpr float kRowHeight = 100, kRowSpacing = 8;

// Pads to at least two digits and never cuts: 7 gives "07" and 125 stays "125".
std::string D2(int v) { return (v < 10 ? "0" : "") + std::to_string(v); }
}  // namespace

void DailyOnlineGiftPanel::Set() {
    engine::GameObject* root = assignObjects.listOnlineTimeItemRoot.Get();
    if (!root) return;
    Extension::ClearAllChilds(root);
    auto* gifts = GiftCenterDataController::Instance();
    const auto& list = gifts->baseData.dailyOnline.listGift;
    for (const auto& gift : list)
        if (engine::GameObject* row = Extension::AddChild(root, assignObjects.onlineTimeItem))
            if (auto* item = row->GetComponent<DailyOnlineGiftContainerItem>())
                item->Set(gift, gifts->IsDailyOnlineGiftClaimed(gift.GiftID));
    FitColumn(root, int(list.size()), kRowHeight, kRowSpacing);
}

// Negative input counts as zero. 3725 seconds give "62:05", since the minutes are not split into
// hours.
std::string DailyOnlineGiftPanel::OnlineTimeText(int seconds) {
    if (seconds < 0) seconds = 0;
    return D2(seconds / 60) + ":" + D2(seconds % 60);
}

void DailyOnlineGiftPanel::Update() {
    const int seconds = StatsDataController::Instance()->onlineTime.DailyOnlineTime;
    SetLabel(assignObjects.onlineTime, shop::Term("You are online in") + " <color=" + GameContrants::Colors::Green_Hex +
                                           ">" + OnlineTimeText(seconds) + "</color>  " + shop::Term("Minutes"));
}

void DailyOnlineGiftPanel::Build(engine::GameObject& panel) {
    auto* p = panel.AddComponent<DailyOnlineGiftPanel>();
    p->assignObjects.onlineTime = shop::AddText(panel, "OnlineTime", 26, {800, 40}, {0, 190});
    p->assignObjects.listOnlineTimeItemRoot = AddScrollColumn(panel, "ListOnlineTimeItem", {820, 360}, {0, -20}, kRowSpacing);
}

}  // namespace game::menu
