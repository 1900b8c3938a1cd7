/*
 * Runs a tabbed shop dialog. The template builds the tabs, panels and grids and stores the panels
 * and grids in assignObjects; OnShowDialog refills the buff and gold grids from the controllers'
 * lists on each showing, then picks a panel. The tab buttons reach the Show methods through the
 * operation names registered in RegisterOps. A separate Go button, hidden at the start of each
 * showing, runs a callback supplied through ShowGoButton.
 */
#include "game/shop/ShopDialog.h"

#include "game/economy/CurrencyController.h"
#include "game/economy/ItemDataController.h"
#include "game/foundation/Extension.h"
#include "game/liveops/TutorialController.h"
#include "game/shop/BuffItemItem.h"
#include "game/shop/GoldPackItem.h"
#include "game/shop/ItemItem.h"
#include "game/shop/ShopUi.h"

namespace game::shop {

using economy::CurrencyController;

// These strings must match the operation names given to AddButton in RegisterTemplate, since the
// buttons find their methods by name.
void ShopDialog::RegisterOps(engine::OpRegistrar<ShopDialog>& ops) {
    ops.Add("ShowBuffItemsPanel", &ShopDialog::ShowBuffItemsPanel);
    ops.Add("ShowGoldPanel", &ShopDialog::ShowGoldPanel);
    ops.Add("ShowRezezuvadiPanel", &ShopDialog::ShowRezezuvadiPanel);
    ops.Add("GoButtonOnClick", &ShopDialog::GoButtonOnClick);
}

void ShopDialog::OnShowDialog() {
    DialogController::OnShowDialog();
    // Hides the button left from an earlier showing, so ShowGoButton has to be called after this
    // for the button to stay visible.
    if (auto* go = goButton.Get()) go->SetActive(false);

    if (engine::GameObject* root = assignObjects.buffItems.listGridRoot.Get()) {
        // The dialog may be shown more than once; clearing keeps rows from piling up and lets each
        // be set from the current list.
        Extension::ClearAllChilds(root);
        for (const auto& buff : *economy::ItemDataController::Instance()->listBuffItem) {
            engine::GameObject* row = Extension::AddChild(root, assignObjects.buffItems.item);
            if (auto* r = row ? row->GetComponent<BuffItemItem>() : nullptr) r->Set(buff->ID);
        }
    }
    if (engine::GameObject* root = assignObjects.gold.listGridRoot.Get()) {
        Extension::ClearAllChilds(root);
        for (const auto& pack : CurrencyController::Instance()->currencyPacks.listCurrencyPack) {
            // The pack list is shared between currencies, so packs that do not give gold are
            // skipped.
            if (pack.CurrencyCode != CurrencyController::GOLDCODE) continue;
            engine::GameObject* row = Extension::AddChild(root, assignObjects.gold.item);
            if (auto* r = row ? row->GetComponent<GoldPackItem>() : nullptr) r->Set(pack);
        }
    }
    // The default: with no parameter, or one that matches none of the names below, the buff panel
    // stays open.
    ShowBuffItemsPanel();
    if (parameters.empty()) return;
    if (parameters[0] == "Items") ShowRezezuvadiPanel();
    else if (parameters[0] == "BuffItems") ShowBuffItemsPanel();
    else if (parameters[0] == "Gold") ShowGoldPanel();
}

void ShopDialog::OnOpenComplete() {
    DialogController::OnOpenComplete();
    // The tutorial step the shop was opened in, for following a tutorial through the log.
    GetWorld().GetLog().Info(std::string("ShopDialog: currentTutorialID: ") +
                             liveops::TutorialDataController::Name(liveops::TutorialController::CurrentTutorialID()));
}

void ShopDialog::ShowBuffItemsPanel() { ShowPanel(assignObjects.buffItems.panel.Get()); }
void ShopDialog::ShowGoldPanel() { ShowPanel(assignObjects.gold.panel.Get()); }
void ShopDialog::ShowRezezuvadiPanel() { ShowPanel(assignObjects.rezezuvadi.panel.Get()); }

// Hides all three panels before showing the one asked for, so switching tabs never leaves two
// visible. A null panel leaves them all hidden.
void ShopDialog::ShowPanel(engine::GameObject* panel) {
    for (auto* o : {&assignObjects.buffItems, &assignObjects.gold, &assignObjects.rezezuvadi})
        if (auto* p = o->panel.Get()) p->SetActive(false);
    if (panel) panel->SetActive(true);
}

void ShopDialog::ShowGoButton(bool isShow, std::function<void()> action) {
    // The new action replaces the earlier one even when isShow is false.
    onClickGoButton = std::move(action);
    if (auto* go = goButton.Get()) go->SetActive(isShow);
}

void ShopDialog::GoButtonOnClick() {
    if (!onClickGoButton) return;
    // Moved out and cleared before the call, so a second press does nothing, and the action can
    // install a new one through ShowGoButton without it being wiped afterwards.
    auto fn = std::move(onClickGoButton);
    onClickGoButton = nullptr;
    fn();
}

void ShopDialog::RegisterTemplate(engine::Resources& resources) {
    resources.RegisterTemplate("ShopDialog", [](engine::GameObject& root) {
        AddDialogAnimator(root, DialogOption::AnimationType::TopToCenter);
        auto* dialog = root.AddComponent<ShopDialog>();
        engine::GameObject* main = AddDialogFrame(root, {1200, 680});
        AddButton(*main, root, "BuffItemsTab", "Shop/Boosts", "ShowBuffItemsPanel", {200, 60}, {-400, 300});
        AddButton(*main, root, "GoldTab", "Shop/Gold", "ShowGoldPanel", {200, 60}, {-190, 300});
        AddButton(*main, root, "RezezuvadiTab", "Shop/Gems", "ShowRezezuvadiPanel", {200, 60}, {20, 300});
        AddButton(*main, root, "CloseButton", "X", "Close", {70, 70}, {560, 300});
        dialog->goButton = AddButton(*main, root, "GoButton", "Shop/Go", "GoButtonOnClick", {200, 70}, {0, -300});
        dialog->goButton->SetActive(false);
        // Fills one AssignObjects entry. `row` is the template name OnShowDialog hands to
        // AddChild; the gem panel passes an empty one because its grid is not filled there.
        auto panel = [&](const char* name, const char* row, AssignObjects::Objects& o) {
            engine::GameObject* p = UiObject(*main, name, {1160, 540}, {0, -20});
            engine::GameObject* grid = UiObject(*p, "ListGrid", {1160, 540});
            auto* layout = grid->AddComponent<engine::GridLayoutGroup>();
            // Two cells take 1120 of the grid's width of 1160, and three rows take 420 of its
            // height of 540.
            layout->cellSize = {560, 140};
            o.panel = p;
            o.listGridRoot = grid;
            o.item = row;
        };
        panel("BuffItemsPanel", "BuffItemItem", dialog->assignObjects.buffItems);
        panel("GoldPanel", "GoldPackItem", dialog->assignObjects.gold);
        panel("RezezuvadiPanel", "", dialog->assignObjects.rezezuvadi);
        // The gem panel leads to the store's gem packs.
        engine::GameObject* topUp =
            AddButton(*dialog->assignObjects.rezezuvadi.panel.Get(), root, "TopUpButton", "Shop/BuyGems", "", {300, 80});
        // AddButton was given no operation name, so this listener handles the press instead of a
        // method of the dialog.
        topUp->GetComponent<engine::Button>()->onClick.AddListener([] { DialogController::Show("TopUpDialog"); });
    });
}

}  // namespace game::shop
