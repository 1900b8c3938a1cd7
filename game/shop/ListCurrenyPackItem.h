#pragma once
// A row of the top-up dialog: a gem pack for real money through the store.
#include <functional>
#include <string>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/ui/Ui.h"
#include "game/economy/CurrencyController.h"

namespace game::shop {

class ListCurrenyPackItem : public engine::Component {
    VEX_COMPONENT(ListCurrenyPackItem, engine::Component)
public:
    static void RegisterOps(engine::OpRegistrar<ListCurrenyPackItem>& ops) {
        ops.Add("OnClick", &ListCurrenyPackItem::OnClick);
    }
    struct AssignObjects {
        engine::Ref<engine::Image> icon;
        engine::Ref<engine::Image> currencyIcon;
        engine::Ref<engine::Text> packValue;
        engine::Ref<engine::Text> price;
        engine::Ref<engine::Text> description;
        engine::Ref<engine::GameObject> descriptionRoot;
    };

    void Set(const economy::CurrencyController::CurrencyPack& currencyPack);
    void OnClick();
    // What a completed, backend-verified purchase of `pack` does (the balance already holds it):
    // the attribution event, the purchase result and, for gems, the top-up bookkeeping.
    static void Purchased(const economy::CurrencyController::CurrencyPack& pack);
    // The gems of a purchase counted toward the top-up value, the VIP level and the first top-up
    // (granted at once). Returns what shows the outcome once the receipt has closed: the VIP
    // level-up congratulation, then the first top-up's, each after the one before closes;
    // null when there is nothing to show.
    static std::function<void()> CountTopUp(int value);

    economy::CurrencyController::CurrencyPack currencyPack;
    AssignObjects assignObjects;

    // The row template "ListCurrenyPackItem".
    static void RegisterTemplate(engine::Resources& resources);
};

}  // namespace game::shop
