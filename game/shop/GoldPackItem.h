#pragma once
// A row of the shop's gold panel: a gold pack bought with gems.
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/ui/Ui.h"
#include "game/economy/CurrencyController.h"

namespace game::shop {

class GoldPackItem : public engine::Component {
    VEX_COMPONENT(GoldPackItem, engine::Component)
public:
    static void RegisterOps(engine::OpRegistrar<GoldPackItem>& ops) { ops.Add("OnBuyClick", &GoldPackItem::OnBuyClick); }
    struct AssignObjects {
        engine::Ref<engine::Image> goldPackIcon;
        engine::Ref<engine::Text> packName;
        engine::Ref<engine::Text> goldValue;
        engine::Ref<engine::Text> price;
    };

    void Set(const economy::CurrencyController::CurrencyPack& goldPack);
    void OnBuyClick();
    // The gems a pack costs: whole gems, a fractional price rounded up.
    static int PriceInGems(const economy::CurrencyController::CurrencyPack& pack);

    economy::CurrencyController::CurrencyPack goldPack;
    AssignObjects assignObjects;

    static void RegisterTemplate(engine::Resources& resources);
};

}  // namespace game::shop
