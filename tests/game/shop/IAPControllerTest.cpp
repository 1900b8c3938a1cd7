// Store purchases: a gem pack bought through the store is verified by the backend before the
// balance moves; failures, cancels and replays change nothing; every request is answered once.
#include "game/economy/CurrencyController.h"
#include "game/shop/IAPController.h"
#include "game/shop/ListCurrenyPackItem.h"
#include "game/shop/TopUpDataController.h"
#include "game/shop/VIPDataController.h"
#include "support/GameFixture.h"

using game::economy::CurrencyController;
using game::shop::IAPController;
using vtest::Shown;
using namespace platform::backend;  // faults and error codes
using ShopFixture = vtest::GameFixture;  // a player of the game's own title data and catalogue
using platform::sandbox::Outcome;
using game::shop::ListCurrenyPackItem;

namespace {

const CurrencyController::CurrencyPack& Pack(const std::string& id) {
    for (const auto& p : CurrencyController::Instance()->currencyPacks.listCurrencyPack)
        if (p.ID == id) return p;
    throw std::runtime_error("no pack " + id);
}

// A gem pack row on a screen canvas, as the top-up dialog shows it.
ListCurrenyPackItem* Row(vtest::GameWorld& g, const std::string& packId) {
    engine::GameObject* canvas = g.ui.MakeCanvas("Screen");
    engine::GameObject* go = g.tw->GetResources().Instantiate("ListCurrenyPackItem", &canvas->GetTransform());
    auto* row = go->GetComponent<ListCurrenyPackItem>();
    row->Set(Pack(packId));
    return row;
}

}  // namespace

TEST_F(ShopFixture, GemPackBoughtThroughTheStoreIsVerifiedThenCredited) {
    auto g = Start();
    auto use = g->tw.Use();
    g->LoadShop();
    g->FirstTopUpDone();
    ListCurrenyPackItem* row = Row(*g, "GemPack_02");
    EXPECT_EQ(g->ui.ReadText("Screen/ListCurrenyPackItem(Clone)/PackValue"), "550");
    EXPECT_EQ(g->ui.ReadText("Screen/ListCurrenyPackItem(Clone)/BuyButton/Text"), "$4.99");
    EXPECT_EQ(g->ui.ReadText("Screen/ListCurrenyPackItem(Clone)/DescriptionRoot/Description"), "+10% bonus");
    EXPECT_EQ(row->assignObjects.currencyIcon->SpriteName(), "gem_icon");

    ASSERT_TRUE(g->ui.PressButton("Screen/ListCurrenyPackItem(Clone)/BuyButton"));
    ASSERT_TRUE(g->tw.RunUntil([&] { return g->Gem() == 550; }, 30));
    // The "Processing" alert is down and the receipt is up (under the VIP level-up).
    EXPECT_EQ(g->Dialogs().front(), (Shown{"PurchaseCompletedDialog", {"gem_icon", "550"}}));
    EXPECT_FALSE(g->Showing({"LoadingAlertDialog", {}}));
    g->tw.StepSeconds(1);
    EXPECT_EQ(g->ui.ReadText("PurchaseCompletedDialog/Main/RewardValue"), "550");
    EXPECT_EQ(g->Gem(), 550);
    EXPECT_EQ(g->Balances().at("GE"), 550);
    // Finished at the store only now, and recorded as a purchase from the "Currency" catalogue.
    EXPECT_EQ(g->Store().CompletedCount(), 1);
    EXPECT_TRUE(g->Store().PendingTransactions().empty());
    auto items = g->Items();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].itemId, "com.vexmora.gems.medium");
    EXPECT_EQ(items[0].catalogVersion, "Currency");
    const auto* ev = g->Events().Last("af_purchase");
    ASSERT_NE(ev, nullptr);
    EXPECT_EQ(ev->values, (std::map<std::string, std::string>{
                              {"af_currency", "USD"}, {"af_revenue", "4.99"}, {"af_quantity", "550"},
                              {"af_content_type", "Redurivezid"}}));
    EXPECT_TRUE(g->tw->GetLog().HasPart("Purchase Complete -SANDBOX."));
    // Redeemed through the one gateway, as every backend call is.
    EXPECT_TRUE(g->tw->GetLog().Has("PlayFab: Redeeming store receipt.."));
}

TEST_F(ShopFixture, FailedCancelledAndUnavailablePurchasesChangeNothingAndAnswerOnce) {
    auto g = Start();
    auto use = g->tw.Use();
    g->LoadShop();
    struct Case {
        const char* name;
        Outcome outcome;
        std::string product;
        std::string reason;  // what the caller hears
    } cases[] = {
        {"declined", Outcome::Failed("PaymentDeclined"), "com.vexmora.gems.small",
         "the store refused the purchase: PaymentDeclined"},
        {"cancelled", Outcome::Cancelled(), "com.vexmora.gems.small", "the store refused the purchase: UserCancelled"},
        {"not in the store", Outcome::Ok(), "com.vexmora.gems.unknown",
         "the product com.vexmora.gems.unknown is not available for purchase"},
    };
    for (const auto& c : cases) {
        g->Store().Script().Next("Purchase", c.outcome);
        int ok = 0, fail = 0;
        std::string why;
        IAPController::Instance()->PurchaseProduct(c.product, [&] { ++ok; }, [&](const std::string& r) {
            ++fail;
            why = r;
        });
        g->tw.Step(20);
        EXPECT_EQ(ok, 0) << c.name;
        EXPECT_EQ(fail, 1) << c.name;
        EXPECT_EQ(why, c.reason) << c.name;
        EXPECT_TRUE(IAPController::Instance()->lastPurchaseProductID.empty()) << c.name;
    }
    EXPECT_EQ(g->Gem(), 0);
    EXPECT_EQ(g->Balances().at("GE"), 0);
    EXPECT_TRUE(g->Items().empty());
    EXPECT_TRUE(g->Dialogs().empty());
    EXPECT_EQ(g->Events().Count("af_purchase"), 0);
    EXPECT_TRUE(g->tw->GetLog().HasPart("PurchaseFailureReason: PaymentDeclined"));
    EXPECT_TRUE(g->tw->GetLog().HasPart("PurchaseFailureReason: UserCancelled"));
    EXPECT_TRUE(g->tw->GetLog().Has(
        "BuyProductID: FAIL. Not purchasing product, either is not found or is not available for purchase"));
}

TEST_F(ShopFixture, PurchaseBeforeTheStoreIsReadyFailsAtOnce) {
    auto g = Start();
    auto use = g->tw.Use();
    g->Store().Script().Next("Initialize", Outcome::Failed("AppNotKnown"));
    ASSERT_TRUE(g->Await([](auto ok, auto fail) { CurrencyController::Instance()->GetAndSetData(ok, fail); }));
    ASSERT_TRUE(g->Await([](auto ok, auto fail) { IAPController::Instance()->GetAndSetData(ok, fail); }));
    g->tw.Step(5);
    EXPECT_FALSE(IAPController::Instance()->IsInitialized());
    EXPECT_TRUE(g->tw->GetLog().Has("OnInitializeFailed InitializationFailureReason:AppNotKnown"));
    int fail = 0;
    IAPController::Instance()->PurchaseProduct("com.vexmora.gems.small", nullptr, [&](const std::string&) { ++fail; });
    EXPECT_EQ(fail, 1);
    EXPECT_TRUE(g->tw->GetLog().Has("BuyProductID FAIL. Not initialized."));
}

TEST_F(ShopFixture, ReplayedReceiptIsRefusedAndCreditsNothing) {
    auto g = Start();
    auto use = g->tw.Use();
    g->LoadShop();
    g->FirstTopUpDone();
    std::optional<platform::store::PurchaseEvent> seen;
    int ok = 0;
    IAPController::Instance()->PurchaseProduct("com.vexmora.gems.small", [&] { ++ok; });
    ASSERT_TRUE(g->tw.RunUntil([&] { return ok == 1; }, 30));
    ASSERT_EQ(g->Gem(), 100);
    const auto* product = g->Store().WithID("com.vexmora.gems.small");
    ASSERT_TRUE(product && product->hasReceipt);
    platform::store::PurchaseEvent replay{*product};

    // The same purchase handed in again, with a request waiting for that product.
    int replayOk = 0, replayFail = 0;
    g->Store().Script().Next("Purchase", Outcome::Dropped());  // the real purchase never answers
    IAPController::Instance()->PurchaseProduct("com.vexmora.gems.small", [&] { ++replayOk; }, [&](const std::string&) { ++replayFail; });
    IAPController::Instance()->ProcessPurchase(replay);
    g->tw.Step(20);
    EXPECT_EQ(replayOk, 0);
    EXPECT_EQ(replayFail, 1);
    EXPECT_EQ(g->Gem(), 100);
    EXPECT_EQ(g->Balances().at("GE"), 100);
    EXPECT_EQ(g->Items().size(), 1u);
    EXPECT_TRUE(g->tw->GetLog().HasPart("ReceiptAlreadyUsed"));
}

TEST_F(ShopFixture, PurchaseTheBackendCouldNotVerifyIsKeptAndCreditedLater) {
    auto g = Start();
    auto use = g->tw.Use();
    g->LoadShop();
    g->FirstTopUpDone();
    g->Client().AddFault("RedeemStoreReceipt", Fault::Failing(ErrorCode::ServiceUnavailable, "no network"));
    int ok = 0, fail = 0;
    IAPController::Instance()->PurchaseProduct("com.vexmora.gems.small", [&] { ++ok; }, [&](const std::string&) { ++fail; });
    g->tw.Step(20);
    // The player is told, nothing is credited, and the store still holds the purchase.
    EXPECT_EQ(fail, 1);
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(g->Gem(), 0);
    EXPECT_EQ(g->Store().PendingTransactions().size(), 1u);
    EXPECT_EQ(g->DialogNames(), std::vector<std::string>{"ConfirmAlertDialog"});

    // The retry goes through: credited once, with the pack's own completion.
    g->tw.StepSeconds(IAPController::Instance()->verifyRetrySeconds + 1);
    EXPECT_EQ(g->Gem(), 100);
    EXPECT_EQ(g->Balances().at("GE"), 100);
    EXPECT_TRUE(g->Store().PendingTransactions().empty());
    EXPECT_TRUE(g->Showing({"PurchaseCompletedDialog", {"gem_icon", "100"}}));
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(fail, 1);
}

TEST_F(ShopFixture, PurchaseCompletedWhileSignedOutWaitsAtTheStoreUntilThePlayerIsBack) {
    auto g = Start();
    auto use = g->tw.Use();
    g->LoadShop();
    g->FirstTopUpDone();
    int ok = 0, fail = 0;
    IAPController::Instance()->PurchaseProduct("com.vexmora.gems.small", [&] { ++ok; }, [&](const std::string&) { ++fail; });
    g->Client().ForgetSession();  // the session ends while the store is paying
    g->tw.Step(20);
    EXPECT_EQ(fail, 1) << "answered, never left hanging";
    EXPECT_FALSE(g->tw->GetLog().Has("PlayFab: Redeeming store receipt..")) << "no request without a player";
    EXPECT_EQ(g->Gem(), 0);
    EXPECT_EQ(g->Store().PendingTransactions().size(), 1u);
    EXPECT_FALSE(g->Showing({"LoadingAlertDialog", {}}));

    ASSERT_TRUE(g->SignIn());
    g->tw.StepSeconds(IAPController::Instance()->verifyRetrySeconds + 1);
    EXPECT_EQ(g->Balances().at("GE"), 100);
    EXPECT_TRUE(g->Store().PendingTransactions().empty());
    EXPECT_EQ(ok, 0);
}

TEST_F(ShopFixture, UnfinishedPurchaseFromAnEarlierRunIsCreditedAtTheNextStart) {
    platform::store::Product pending;
    {
        auto g = Start();
        auto use = g->tw.Use();
        g->LoadShop();
        // The game goes away before the backend answers.
        g->Client().AddFault("RedeemStoreReceipt", Fault::Dropping());
        IAPController::Instance()->verifyRetrySeconds = 1e6f;
        IAPController::Instance()->PurchaseProduct("com.vexmora.gems.large", nullptr);
        g->tw.Step(10);
        EXPECT_EQ(g->Store().PendingTransactions().size(), 1u);
        pending = *g->Store().WithID("com.vexmora.gems.large");
    }
    // The next start: the store hands the unfinished purchase in as soon as it is initialised,
    // before the player's top-up and VIP records are read.
    auto next = Start();
    auto use = next->tw.Use();
    next->LoadShop(false);
    IAPController::Instance()->ProcessPurchase({pending});
    next->tw.Step(20);
    EXPECT_EQ(next->Gem(), 1200);
    EXPECT_EQ(next->Balances().at("GE"), 1200);
    next->LoadTopUpAndVip();
    next->tw.Step(20);
    // Counted toward the top-up and VIP once they are in, with the first top-up rewards.
    EXPECT_EQ(game::shop::TopUpDataController::Instance()->dataOnServer.CurrentTopUpValue, 1200);
    EXPECT_EQ(game::shop::VIPDataController::Instance()->dataOnServer.CurrentVIP, 3);
    EXPECT_FALSE(game::shop::TopUpDataController::Instance()->dataOnServer.IsFirstTopUp);
    EXPECT_EQ(next->Balances().at("GE"), 1300);
    EXPECT_TRUE(next->Showing({"PurchaseCompletedDialog", {"gem_icon", "1200"}}));
}
