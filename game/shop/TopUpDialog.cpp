/*
 * Lists the gem packs for sale and keeps the two balances on screen current. OnStart() fills the
 * list through SetPacks(), and SetBalances() then runs on every update. The buttons made in
 * RegisterTemplate() call their operations by name on the root, where the dialog component sits,
 * so those names must match the ones in RegisterOps().
 */
#include "game/shop/TopUpDialog.h"

#include "game/economy/CurrencyController.h"
#include "game/foundation/Extension.h"
#include "game/foundation/Master.h"
#include "game/shop/ListCurrenyPackItem.h"
#include "game/shop/ShopUi.h"

namespace game::shop {

using economy::CurrencyController;

void TopUpDialog::RegisterOps(engine::OpRegistrar<TopUpDialog>& ops) {
    ops.Add("GoToManualTopUpUsingMobile", &TopUpDialog::GoToManualTopUpUsingMobile);
    ops.Add("FreeGemButtonOnClick", &TopUpDialog::FreeGemButtonOnClick);
}

void TopUpDialog::OnStart() {
    if (auto* des = assignObjects.topUpUsingMobileDes.Get()) des->SetActive(false);
    SetPacks(CurrencyController::GEMCODE);
}

void TopUpDialog::SetBalances() {
    auto* currency = CurrencyController::Instance();
    // Writes the text only when it differs: this runs on every update, and an unchanged balance
    // should not cost a new text each time. A label that is missing or destroyed is skipped.
    auto show = [](engine::Text* t, int value) {
        if (!t) return;
        std::string text = std::to_string(value);
        if (t->GetText() != text) t->SetText(std::move(text));
    };
    show(assignObjects.currentGemValue.Get(), currency->Gem());
    show(assignObjects.currentGoldValue.Get(), currency->Gold());
}

// Replaces the rows with the packs of one currency, in the table's order. The balances are set
// before the root is checked, so they are right even when there is no list to fill.
void TopUpDialog::SetPacks(const std::string& currencyCode) {
    auto* currency = CurrencyController::Instance();
    SetBalances();
    engine::GameObject* root = assignObjects.listPackRoot.Get();
    if (!root) return;
    Extension::ClearAllChilds(root);
    for (const auto& pack : currency->currencyPacks.listCurrencyPack) {
        // The table holds packs of several currencies in one list; those with another code get no
        // row.
        if (pack.CurrencyCode != currencyCode) continue;
        engine::GameObject* row = Extension::AddChild(root, assignObjects.packItem);
        if (auto* r = row ? row->GetComponent<ListCurrenyPackItem>() : nullptr) r->Set(pack);
    }
}

void TopUpDialog::GoToManualTopUpUsingMobile() {
    const std::string& link = Master::Instance()->gameInfo.linkToManualTopUpUsingMobile;
    // Only web pages open from a link the title data gives.
    if (link.rfind("https://", 0) != 0 && link.rfind("http://", 0) != 0) {
        GetWorld().GetLog().Warning("TopUpDialog: the manual top-up link is not a web address");
        return;
    }
    // openUrl may be unset, and calling an empty std::function would throw; the button then does
    // nothing.
    if (Master::S().openUrl) Master::S().openUrl(link);
}

void TopUpDialog::FreeGemButtonOnClick() { DialogController::Show("GetFreeGemDialog"); }

void TopUpDialog::RegisterTemplate(engine::Resources& resources) {
    resources.RegisterTemplate("TopUpDialog", [](engine::GameObject& root) {
        AddDialogAnimator(root, DialogOption::AnimationType::TopToCenter);
        auto* dialog = root.AddComponent<TopUpDialog>();
        // The visible parts go under `main` and not under the root, so they stay hidden and appear
        // together with the frame.
        engine::GameObject* main = AddDialogFrame(root, {1200, 680});
        // These references are the component's only way to its labels and list; the methods above
        // skip one that is not set, so a forgotten assignment shows as a blank part and not as an
        // error.
        dialog->assignObjects.currentGemValue = AddText(*main, "CurrentGemValue", 28, {200, 50}, {-420, 290});
        dialog->assignObjects.currentGoldValue = AddText(*main, "CurrentGoldValue", 28, {200, 50}, {-200, 290});
        engine::GameObject* list = UiObject(*main, "ListPack", {1160, 360}, {0, 20});
        list->AddComponent<engine::HorizontalLayoutGroup>();
        dialog->assignObjects.listPackRoot = list;
        engine::GameObject* des = UiObject(*main, "TopUpUsingMobileDes", {600, 60}, {0, -220});
        AddTermText(*des, "Text", 22, {600, 60}, {0, 0}, "TopUp/ByPhoneDes");
        dialog->assignObjects.topUpUsingMobileDes = des;
        AddButton(*main, root, "TopUpUsingMobileButton", "TopUp/ByPhone", "GoToManualTopUpUsingMobile", {280, 70},
                  {-200, -290});
        AddButton(*main, root, "FreeGemButton", "FreeGem/Title", "FreeGemButtonOnClick", {280, 70}, {200, -290});
        AddButton(*main, root, "CloseButton", "X", "Close", {70, 70}, {560, 300});
    });
}

}  // namespace game::shop
