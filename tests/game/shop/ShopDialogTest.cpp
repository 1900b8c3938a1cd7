// The shop dialog and its rows, driven as a player: open it on a panel, buy and switch a buff
// item from its row, buy gold with gems.
#include <nlohmann/json.hpp>

#include "game/economy/CurrencyController.h"
#include "game/economy/ItemDataController.h"
#include "game/foundation/DialogController.h"
#include "game/liveops/TutorialController.h"
#include "game/shop/BuffItemItem.h"
#include "game/shop/GoldPackItem.h"
#include "game/shop/ItemItem.h"
#include "game/shop/ShopDialog.h"
#include "platform/i18n/Localization.h"
#include "support/GameFixture.h"

using game::economy::CurrencyController;
using game::economy::ItemDataController;
using vtest::Shown;
using namespace platform::backend;  // faults and error codes
using ShopFixture = vtest::GameFixture;  // a player of the game's own title data and catalogue
using game::DialogController;
using game::shop::BuffItemItem;
using game::shop::GoldPackItem;
using game::shop::ShopDialog;

namespace {

// A second of stepping follows the show, so callers look at a dialog that has had time to come up.
// The result is null when the show gives no object or the object has no ShopDialog on it, so
// callers assert on it before using it.
game::shop::ShopDialog* OpenShop(vtest::GameWorld& g, std::vector<std::string> params) {
    engine::GameObject* go = DialogController::Show("ShopDialog", std::move(params));
    g.tw.StepSeconds(1);
    return go ? go->GetComponent<ShopDialog>() : nullptr;
}

// The names come out in the fixed order of the list below, however the panels were switched.
// Comparing the result with a one-element vector therefore checks two things at once: the wanted
// panel is on, and the other two are off.
std::vector<std::string> ActivePanels(ShopDialog* d) {
    std::vector<std::string> out;
    for (auto* o : {&d->assignObjects.buffItems, &d->assignObjects.gold, &d->assignObjects.rezezuvadi})
        if (o->panel->ActiveSelf()) out.push_back(o->panel->Name());
    return out;
}

// Looks at the direct children and skips those without a Row component. The children's order is
// kept, so index 0 is the first row of that type on the screen's list. The pointers belong to the
// game objects and must not be used once the rows are gone.
template <class Row>
std::vector<Row*> Rows(engine::GameObject* root) {
    std::vector<Row*> out;
    for (auto* child : root->GetTransform().Children())
        if (auto* r = child->GetGameObject().GetComponent<Row>()) out.push_back(r);
    return out;
}

}  // namespace

TEST_F(ShopFixture, ShopOpensOnThePanelItsFirstParameterNames) {
    auto g = Start();
    auto use = g->tw.Use();
    g->LoadShop();
    // An empty list stands for a show without parameters. "Gems" is not a name the dialog switches
    // on, so it falls back to the buff items, and in {"Gold", "Items"} the first entry decides
    // while the second is ignored.
    struct Case {
        std::vector<std::string> params;
        std::string panel;
    } cases[] = {
        {{}, "BuffItemsPanel"},       {{"Gold"}, "GoldPanel"},           {{"Items"}, "RezezuvadiPanel"},
        {{"BuffItems"}, "BuffItemsPanel"}, {{"Gems"}, "BuffItemsPanel"}, {{"Gold", "Items"}, "GoldPanel"},
    };
    for (const auto& c : cases) {
        ShopDialog* d = OpenShop(*g, c.params);
        ASSERT_NE(d, nullptr);
        // The message reads params[0] only when there is one, since the first case has an empty
        // list.
        EXPECT_EQ(ActivePanels(d), std::vector<std::string>{c.panel}) << (c.params.empty() ? "none" : c.params[0]);
        // Closed and given time to go, so that the next case starts from a closed dialog and not
        // from the panel this one left open.
        d->Close();
        g->tw.StepSeconds(1);
    }
    ShopDialog* d = OpenShop(*g, {"Gold"});
    g->tw.Step(2);
    // Only gold packs, in the list's order; one buff row per catalogue buff item.
    std::vector<std::string> gold;
    // Compares the ids the rows hold, in child order, so a missing, extra or misplaced pack fails
    // the same comparison.
    for (auto* r : Rows<GoldPackItem>(d->assignObjects.gold.listGridRoot.Get())) gold.push_back(r->goldPack.ID);
    EXPECT_EQ(gold, (std::vector<std::string>{"GoldPack_01", "GoldPack_02", "GoldPack_03"}));
    EXPECT_EQ(Rows<BuffItemItem>(d->assignObjects.buffItems.listGridRoot.Get()).size(),
              ItemDataController::Instance()->listBuffItem->size());
    // The gold rows share one object name, so this path does not say which of them is meant. The
    // expected texts are those of the first pack: 5000 gold for 50 gems.
    EXPECT_EQ(g->ui.ReadText("ShopDialog/Main/GoldPanel/ListGrid/GoldPackItem(Clone)/GoldValue"), "5000");
    EXPECT_EQ(g->ui.ReadText("ShopDialog/Main/GoldPanel/ListGrid/GoldPackItem(Clone)/BuyButton/Text"), "50");
}

TEST_F(ShopFixture, TheOpenedShopLogsTheTutorialStepItWasOpenedIn) {
    auto g = Start();
    auto use = g->tw.Use();
    g->LoadShop();
    using game::liveops::TutorialController;
    for (auto id : {TutorialController::TutorialID::None, TutorialController::TutorialID::Tutorial_PickItem}) {
        // Set by hand, so the test needs no tutorial to be played up to this step.
        TutorialController::S().currentTutorialID = id;
        const std::string line = std::string("ShopDialog: currentTutorialID: ") +
                                 game::liveops::TutorialDataController::Name(id);
        // The line has to be absent before the show, or one left by an earlier show would satisfy
        // the check below. The two ids give different lines, so the log needs no clearing between
        // the rounds.
        EXPECT_FALSE(g->tw.Log().Has(line));
        ShopDialog* d = OpenShop(*g, {});
        ASSERT_NE(d, nullptr);
        EXPECT_TRUE(g->tw.Log().Has(line)) << line;
        EXPECT_EQ(TutorialController::CurrentTutorialID(), id) << "opening the shop reads the step only";
        d->Close();
        g->tw.StepSeconds(1);
    }
}

TEST_F(ShopFixture, GoButtonRunsItsActionOnceAndHidesOnEveryShow) {
    auto g = Start();
    auto use = g->tw.Use();
    g->LoadShop();
    ShopDialog* d = OpenShop(*g, {});
    int runs = 0;
    d->ShowGoButton(true, [&] { ++runs; });
    g->tw.Step(2);
    ASSERT_TRUE(g->ui.PressButton("ShopDialog/Main/GoButton"));
    // Goes straight to the handler, so the check does not depend on whether the button can still
    // be pressed. The count has to stay at 1: one ShowGoButton call is good for one run of its
    // action.
    d->GoButtonOnClick();
    EXPECT_EQ(runs, 1);
    // Armed again and left unpressed, so that the next show has a visible button to hide.
    d->ShowGoButton(true, [&] { ++runs; });
    // Shown again without a close in between. The pointer `d` is read afterwards, so the test
    // relies on the same dialog object being shown again.
    DialogController::Show("ShopDialog");
    EXPECT_FALSE(d->goButton->ActiveSelf());
}

TEST_F(ShopFixture, BuffItemBoughtAndSwitchedFromItsShopRow) {
    auto g = Start();
    auto use = g->tw.Use();
    g->LoadShop();
    g->Grant("GE", 30);
    // The balances are read again after the grant, so that the controller and the backend both
    // stand at 30 gems before anything is bought.
    ASSERT_TRUE(g->Await([](auto ok, auto fail) { CurrencyController::Instance()->GetAndSetData(ok, fail); }));
    OpenShop(*g, {"BuffItems"});
    // The buff rows share this name too. The id assertion below settles which one the path finds,
    // because the value text and the price used later belong to BuffItem_Health.
    const std::string row = "ShopDialog/Main/BuffItemsPanel/ListGrid/BuffItemItem(Clone)";
    auto* first = g->ui.Find(row)->GetComponent<BuffItemItem>();
    ASSERT_EQ(first->itemID, "BuffItem_Health");
    EXPECT_EQ(g->ui.ReadText(row + "/Value"), "+10%");
    EXPECT_EQ(g->ui.ReadText(row + "/Quantity"), "0");
    EXPECT_FALSE(first->btnUsing->ActiveSelf());
    // With none owned the use button cannot be pressed; the purchase below is what enables it.
    EXPECT_FALSE(first->btnUse->GetComponent<engine::Button>()->Interactable());

    // A price equal to the balance buys it.
    ASSERT_TRUE(g->ui.PressButton(row + "/BuyButton"));
    g->tw.Step(20);
    EXPECT_EQ(g->ui.ReadText(row + "/Quantity"), "1");
    // Both sides are checked: the controller's own count here, the balance kept by the backend on
    // the next line. A price of 30 taken from 30 leaves 0.
    EXPECT_EQ(g->Gem(), 0);
    EXPECT_EQ(g->Balances().at("GE"), 0);
    EXPECT_TRUE(first->btnUse->GetComponent<engine::Button>()->Interactable());

    // Switched on: the in-use button replaces the use button, and the record says so.
    ASSERT_TRUE(g->ui.PressButton(row + "/UseButton"));
    g->tw.Step(20);
    EXPECT_TRUE(first->btnUsing->ActiveSelf());
    EXPECT_FALSE(first->btnUse->ActiveSelf());
    // Read from the backend and not from the controller, so the check also covers that the switch
    // was saved.
    auto stored = nlohmann::json::parse(g->Stored("Items"));
    // Stays false when the record lacks the item, so that case fails like a wrong flag or count.
    // Quantity must still be 1: switching the item on does not use it up.
    bool using_ = false;
    for (auto& b : stored["listBuffItem"])
        if (b["ID"] == "BuffItem_Health") using_ = b["IsUsing"].get<bool>() && b["Quantity"] == 1;
    EXPECT_TRUE(using_) << stored.dump();
    ASSERT_TRUE(g->ui.PressButton(row + "/UsingButton"));
    g->tw.Step(20);
    EXPECT_FALSE(first->btnUsing->ActiveSelf());
    EXPECT_TRUE(first->btnUse->ActiveSelf());

    // Short of gems: the shortage dialog for gems, nothing bought.
    ASSERT_TRUE(g->ui.PressButton(row + "/BuyButton"));
    g->tw.Step(5);
    // The last entry is the dialog on top. Its parameter is compared as well, because that is what
    // tells the shortage dialog which currency is missing.
    EXPECT_EQ(g->Dialogs().back(), (Shown{"NotEnoughCurrencyDialog", {"GE"}}));
    EXPECT_EQ(g->ui.ReadText(row + "/Quantity"), "1");
}

TEST_F(ShopFixture, GoldPackBoughtWithGems) {
    auto g = Start();
    auto use = g->tw.Use();
    g->LoadShop();
    g->Grant("GE", 100);
    ASSERT_TRUE(g->Await([](auto ok, auto fail) { CurrencyController::Instance()->GetAndSetData(ok, fail); }));
    OpenShop(*g, {"Gold"});
    auto rows = Rows<GoldPackItem>(g->tw->FindObjectOfType<ShopDialog>()
                                       ->assignObjects.gold.listGridRoot.Get());
    // The indexes below depend on this count and on the list's order: rows[0] is the 50-gem pack
    // and rows[1] the 100-gem pack.
    ASSERT_EQ(rows.size(), 3u);
    // 100 gems: the 100-gem pack leaves 0; then the 50-gem pack is out of reach.
    rows[1]->OnBuyClick();
    g->tw.Step(20);
    EXPECT_EQ(g->Gem(), 0);
    EXPECT_EQ(g->Gold(), 11000);
    // Comparing the whole map also catches a currency that should not be there.
    EXPECT_EQ(g->Balances(), (std::map<std::string, int>{{"GE", 0}, {"GO", 11000}}));
    rows[0]->OnBuyClick();
    g->tw.Step(20);
    EXPECT_EQ(g->Dialogs().back(), (Shown{"NotEnoughCurrencyDialog", {"GE"}}));
    EXPECT_EQ(g->Gold(), 11000);

    // A fractional price costs the next whole gem, never less.
    CurrencyController::CurrencyPack odd{"GoldPack_Odd", "", "GO", "Odd", "", 10.2f, 700};
    // 10.2 rounds up to 11. Granting exactly 11 gems then shows that the purchase charges the same
    // figure: a charge of 10 would leave a gem over, and one of 12 would be refused.
    EXPECT_EQ(GoldPackItem::PriceInGems(odd), 11);
    g->Grant("GE", 11);
    ASSERT_TRUE(g->Await([](auto ok, auto fail) { CurrencyController::Instance()->GetAndSetData(ok, fail); }));
    // Set replaces the pack of a row that is already in the list, so the purchase has to use the
    // latest pack and not the one the row was built with.
    rows[0]->Set(odd);
    rows[0]->OnBuyClick();
    g->tw.Step(20);
    // 11 - 11 gems leaves 0, and 11000 + 700 gold makes 11700.
    EXPECT_EQ(g->Balances(), (std::map<std::string, int>{{"GE", 0}, {"GO", 11700}}));
}

TEST_F(ShopFixture, GoldIsNotAddedWhenTheGemsAreRefused) {
    auto g = Start();
    auto use = g->tw.Use();
    g->LoadShop();
    // Starting above zero makes a wrong deduction visible: the 60 gems must still be there at the
    // end.
    g->Grant("GE", 60);
    ASSERT_TRUE(g->Await([](auto ok, auto fail) { CurrencyController::Instance()->GetAndSetData(ok, fail); }));
    // The price and the gold travel in one request.
    g->Client().AddFault("UpdateUserDataAndCurrency", Fault::Failing(ErrorCode::InsufficientFunds, "refused"));
    // A bare canvas with a single row on it is enough, as the row buys without the shop dialog
    // around it.
    engine::GameObject* canvas = g->ui.MakeCanvas("Screen");
    auto* row = g->tw->GetResources().Instantiate("GoldPackItem", &canvas->GetTransform())->GetComponent<GoldPackItem>();
    // The index counts through the whole pack list, not through the gold panel, which has three
    // rows.
    row->Set(CurrencyController::Instance()->currencyPacks.listCurrencyPack[4]);
    ASSERT_TRUE(g->ui.PressButton("Screen/GoldPackItem(Clone)/BuyButton"));
    g->tw.Step(20);
    EXPECT_EQ(g->Gem(), 60);
    EXPECT_EQ(g->Gold(), 0);
    EXPECT_EQ(g->Balances(), (std::map<std::string, int>{{"GE", 60}, {"GO", 0}}));
}

TEST_F(ShopFixture, TheShopsScreensReadTheirLabelsFromTermsInThePlayersLanguage) {
    auto g = Start();
    auto use = g->tw.Use();
    g->LoadShop();
    // Where both languages have the same text, as with "Gold", the row shows that the label is
    // right in each but not that the switch had an effect. The rows with differing texts show
    // that.
    struct Case {
        const char* dialog;
        const char* path;
        const char* english;
        const char* german;
    } cases[] = {
        {"ShopDialog", "ShopDialog/Main/BuffItemsTab/Text", "Boosts", "Boosts"},
        {"ShopDialog", "ShopDialog/Main/GoldTab/Text", "Gold", "Gold"},
        {"ShopDialog", "ShopDialog/Main/RezezuvadiTab/Text", "Gems", "Juwelen"},
        {"GetFreeGemDialog", "GetFreeGemDialog/Main/Title", "Free gems", "Gratis-Juwelen"},
        {"GetFreeGemDialog", "GetFreeGemDialog/Main/WatchVideoButton/Text", "Watch video", "Video ansehen"},
        {"GetFreeGemDialog", "GetFreeGemDialog/Main/ViewTasksButton/Text", "Tasks", "Aufgaben"},
        {"TopUpDialog", "TopUpDialog/Main/FreeGemButton/Text", "Free gems", "Gratis-Juwelen"},
        {"TopUpDialog", "TopUpDialog/Main/TopUpUsingMobileButton/Text", "Top up by phone", "Per Telefon aufladen"},
        {"VIPDialog", "VIPDialog/Main/TopUpButton/Text", "Top up", "Aufladen"},
        {"VIPDialog", "VIPDialog/Main/VIPButtons/VIP_3/Text", "VIP 3", "VIP 3"},
    };
    auto& loc = g->tw->Service<platform::Localization>();
    for (const auto& c : cases) {
        ASSERT_TRUE(loc.SetCurrentLanguage("English"));
        ASSERT_NE(DialogController::Show(c.dialog), nullptr) << c.dialog;
        g->tw.StepSeconds(1);
        EXPECT_EQ(g->ui.ReadText(c.path), c.english) << c.path;
        // The VIP level button is read in English only; VipLevelButtonsFollowALanguageSwitch
        // covers its switch. The search is for "VIP_" with the underscore, so the dialog's
        // TopUpButton path does not match and still gets its German check.
        if (std::string(c.path).find("VIP_") == std::string::npos) {
            ASSERT_TRUE(loc.SetCurrentLanguage("German"));
            // No frame is stepped after the switch, so an open dialog has to change its labels
            // within SetCurrentLanguage itself.
            EXPECT_EQ(g->ui.ReadText(c.path), c.german) << c.path;
        }
        for (auto* d : DialogController::ShowingDialogs()) d->CloseImmediately();
        g->tw.Step(2);
    }
    loc.SetCurrentLanguage("English");
}
