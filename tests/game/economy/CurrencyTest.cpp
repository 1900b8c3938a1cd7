// Balances: read at login, kept locally, every change sent to the backend as a difference; the
// shortage dialog and the purchase receipt on the dialog framework.
#include "EconomyStandIns.h"
#include "game/economy/NotEnoughCurrencyDialog.h"
#include "game/economy/PurchaseCompletedDialog.h"

namespace economytest {
namespace {

// Only the backend service is opened here. Each test starts its own game, which lets the first
// test end one game and start another on the same database.
struct CurrencyFixture : EconomyFixture {
    void SetUp() override { OpenService(true); }
};

TEST_F(CurrencyFixture, LoginReadsBalancesAndEveryChangeReachesTheBackendAsADifference) {
    {
        // The block ends the first game before the service is opened again below, so nothing of it
        // is left to answer for the second one.
        auto g = Start();
        g->Grant("GE", 100);
        g->Grant("GO", 50);
        auto* cc = CurrencyController::Instance();
        ASSERT_TRUE(g->Await([&](auto ok, auto fail) { cc->GetAndSetData(ok, fail); }));
        EXPECT_EQ(cc->Gem(), 100);
        EXPECT_EQ(cc->Gold(), 50);
        EXPECT_FALSE(cc->currencyPacks.listCurrencyPack.empty());

        // Counted beforehand, so the check below sees the one request made by this change: 100 to
        // 70 is sent as a single subtraction.
        const int subtracts = g->Client().CountRequests("SubtractUserVirtualCurrency");
        bool done = false;
        cc->SetGem(70, [&] { done = true; });
        EXPECT_EQ(cc->Gem(), 70) << "the local balance changes at once";
        // The balance has already moved, but the callback waits for the backend's answer.
        EXPECT_FALSE(done);
        ASSERT_TRUE(g->tw.RunUntil([&] { return done; }, 10));
        EXPECT_EQ(g->Client().CountRequests("SubtractUserVirtualCurrency"), subtracts + 1);

        // With an argument, Gold sets the balance: from 50 to 80 is a gain of 30, and the gain
        // reports the gold achievement.
        cc->Gold(80);
        EXPECT_EQ(cc->Gold(), 80);
        g->tw.Step(3);
        EXPECT_EQ(g->achievements, std::vector<std::string>{"Achievement_EarnGold"});

        // Two changes in one frame travel as two differences; the backend ends where we do.
        cc->UpdateCurrencyByCode("GE", -25);
        cc->UpdateCurrencyByCode("GE", 5);
        // An unknown code is ignored: it reads as 0 and does not appear among the backend's
        // balances. The gems end at 70 - 25 + 5 = 50.
        cc->UpdateCurrencyByCode("XX", 1000);
        EXPECT_EQ(cc->Gem(), 50);
        EXPECT_EQ(cc->GetCurrencyByCode("XX"), 0);
        EXPECT_EQ(cc->GetCurrencyByCode("GO"), 80);
        g->tw.Step(3);
        EXPECT_EQ((g->Balances()), (std::map<std::string, int>{{"GE", 50}, {"GO", 80}}));
    }
    // A restart of the game and of the backend on the same database reads what was kept.
    OpenService(true);
    auto g = Start();
    auto* cc = CurrencyController::Instance();
    EXPECT_EQ(cc->Gem(), 0) << "nothing is known before the login reads it";
    ASSERT_TRUE(g->Await([&](auto ok, auto fail) { cc->GetAndSetData(ok, fail); }));
    EXPECT_EQ(cc->Gem(), 50);
    EXPECT_EQ(cc->Gold(), 80);
}

TEST_F(CurrencyFixture, AnUnchangedBalanceCompletesAtOnceWithoutARequest) {
    auto g = Start();
    g->Grant("GE", 10);
    auto* cc = CurrencyController::Instance();
    ASSERT_TRUE(g->Await([&](auto ok, auto fail) { cc->GetAndSetData(ok, fail); }));
    const size_t before = g->Client().Requests().size();
    bool done = false;
    cc->SetGem(10, [&] { done = true; });
    // No frame has been stepped, so the callback must have run inside the call itself. Code that
    // waits on it would otherwise hang, as there is no request to be answered.
    EXPECT_TRUE(done);
    EXPECT_EQ(g->Client().Requests().size(), before);
}

TEST_F(CurrencyFixture, ARefusedChangeIsUndoneSoTheBalanceMatchesTheBackend) {
    auto g = Start();
    g->Grant("GE", 40);
    auto* cc = CurrencyController::Instance();
    ASSERT_TRUE(g->Await([&](auto ok, auto fail) { cc->GetAndSetData(ok, fail); }));
    g->Client().AddFault("SubtractUserVirtualCurrency", Fault::Failing(ErrorCode::ServiceUnavailable, "down"));
    // The balance drops from 40 to 15 at once, and the refusal puts the 25 back.
    EXPECT_FALSE(g->Await([&](auto ok, auto fail) { cc->SetGem(15, ok, fail); }));
    EXPECT_EQ(cc->Gem(), 40);
    g->Client().AddFault("AddUserVirtualCurrency", Fault::Failing(ErrorCode::ServiceUnavailable, "down"));
    cc->Gem(100);
    g->tw.Step(3);
    EXPECT_EQ(cc->Gem(), 40);
    // The gain of 60 was refused, so the achievement for it must not be reported either.
    EXPECT_TRUE(g->achievements.empty());
    EXPECT_EQ(g->Balances()["GE"], 40);

    // The caller hears why the backend refused.
    g->Client().AddFault("SubtractUserVirtualCurrency", Fault::Failing(ErrorCode::ServiceUnavailable, "down"));
    std::string why;
    // The success callback may be left out; the reason still reaches the failure callback.
    cc->SetGem(15, nullptr, [&](const std::string& r) { why = r; });
    ASSERT_TRUE(g->AwaitUntil([&] { return !why.empty(); }, 40, "the refusal"));
    EXPECT_EQ(why, "ServiceUnavailable: down");
    EXPECT_EQ(cc->Gem(), 40);
}

TEST_F(CurrencyFixture, TheLoaderFailsWhenTheInventoryOrThePackListCannotBeRead) {
    auto g = Start();
    auto* cc = CurrencyController::Instance();
    g->Client().AddFault("GetUserInventory", Fault::Failing(ErrorCode::ServiceUnavailable, "down"));
    EXPECT_FALSE(g->Await([&](auto ok, auto fail) { cc->GetAndSetData(ok, fail); }));
    // The first is broken JSON, the second is well formed but has text where a number belongs.
    // Both must fail the load.
    for (const char* bad : {"{", R"({"listCurrencyPack":[{"Value":"lots"}]})"}) {
        Publish("CurrencyPacks", bad);
        // Publishing changes what the backend holds; the game has to read its title data again
        // before the loader sees it.
        g->ReadAll();
        EXPECT_FALSE(g->Await([&](auto ok, auto fail) { cc->GetAndSetData(ok, fail); })) << bad;
    }
    // The key is removed from the data already read. Reading again here would bring back the
    // published value and test the wrong case.
    game::PlayFabManager::Instance()->titleDataResult->erase("CurrencyPacks");
    EXPECT_FALSE(g->Await([&](auto ok, auto fail) { cc->GetAndSetData(ok, fail); })) << "missing";
}

TEST_F(CurrencyFixture, TheShortageDialogShowsTheLackingCurrencyAndOpensItsShopPanel) {
    auto g = Start();
    struct Case {
        std::string code, icon, shop;
    };
    // The same dialog object is reused: each opening sets it up for its own currency.
    for (const Case& c : {Case{"GE", "gem_icon", "OnShowDialog(Items)"}, Case{"GO", "gold_icon", "OnShowDialog(Gold)"},
                          Case{"GE", "gem_icon", "OnShowDialog(Items)"}}) {
        SCOPED_TRACE(c.code);
        ASSERT_TRUE(game::DialogController::Show("NotEnoughCurrencyDialog", {c.code}));
        // The dialog needs time to finish opening before its button is pressed.
        g->tw.StepSeconds(0.5f);
        EXPECT_EQ(g->ui.ShowingDialogs(), std::vector<std::string>{"NotEnoughCurrencyDialog"});
        auto* d = g->Dialog<NotEnoughCurrencyDialog>("NotEnoughCurrencyDialog");
        ASSERT_TRUE(d);
        EXPECT_EQ(d->currencyIcon->SpriteName(), c.icon);
        EXPECT_EQ(d->currencyIconInButton->SpriteName(), c.icon);
        ASSERT_TRUE(g->ui.PressButton("NotEnoughCurrencyDialog/Main/BuyButton"));
        EXPECT_EQ(g->ui.ShowingDialogs(), std::vector<std::string>{"ShopDialog"}) << "closed at once";
        auto* shop = g->Dialog<vtest::RecordingDialog>("ShopDialog");
        ASSERT_TRUE(shop);
        std::string opened;
        // The recorded calls may include those of earlier rounds, so the loop keeps the last
        // OnShowDialog it finds, the one for this opening.
        for (const auto& call : *shop->calls)
            if (call.rfind("OnShowDialog", 0) == 0) opened = call;
        EXPECT_EQ(opened, c.shop);
        // The shop is closed so that the next round again finds a single dialog showing.
        shop->CloseImmediately();
    }
    EXPECT_EQ(g->ui.ReadText("NotEnoughCurrencyDialog/Main/Title"), "Not enough");
    EXPECT_EQ(g->ui.ReadText("NotEnoughCurrencyDialog/Main/BuyButton/Text"), "Get more");
    // The corner button closes without going to the shop.
    game::DialogController::Show("NotEnoughCurrencyDialog", {"GO"});
    g->tw.StepSeconds(0.5f);
    ASSERT_TRUE(g->ui.PressButton("NotEnoughCurrencyDialog/Main/CloseButton"));
    g->tw.StepSeconds(0.5f);
    EXPECT_TRUE(g->ui.ShowingDialogs().empty());
}

TEST_F(CurrencyFixture, TheReceiptShowsItsValueAndClosesOnAPressOnceOpen) {
    auto g = Start();
    // The sprite is registered before the dialog opens, so that its icon can be found by name.
    g->tw->GetResources().RegisterSprite("GemPack_01");
    ASSERT_TRUE(game::DialogController::Show("PurchaseCompletedDialog", {"GemPack_01", "100"}));
    auto* d = g->Dialog<PurchaseCompletedDialog>("PurchaseCompletedDialog");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->img_rewardIcon->SpriteName(), "GemPack_01");
    EXPECT_EQ(g->ui.ReadText("PurchaseCompletedDialog/Main/RewardValue"), "100");
    EXPECT_EQ(g->GameSounds(), std::vector<std::string>{"snd_getReward"});

    g->ui.Tap({100, 100});  // still opening: the press is not for the receipt
    EXPECT_EQ(g->ui.ShowingDialogs(), std::vector<std::string>{"PurchaseCompletedDialog"});
    g->tw.StepSeconds(0.5f);
    // The same press as before, now that the opening has finished. It hits no button: a press on
    // the screen is enough to close the receipt.
    g->ui.Tap({100, 100});
    g->tw.StepSeconds(0.5f);
    EXPECT_TRUE(g->ui.ShowingDialogs().empty());
    g->ui.Tap({100, 100});  // a closed receipt does not close again

    struct Case {
        std::string icon, value, sprite, text;
    };
    // The value is read as a number and written out again: "2.5" stays, "1e3" becomes 1000 and
    // "lots" becomes 0 with a log line. An icon name that matches no sprite leaves the icon empty.
    for (const Case& c : {Case{"gold_icon", "2.5", "gold_icon", "2.5"}, Case{"../../etc/passwd", "1e3", "", "1000"},
                          Case{"gem_icon", "lots", "gem_icon", "0"}}) {
        SCOPED_TRACE(c.value);
        game::DialogController::Show("PurchaseCompletedDialog", {c.icon, c.value});
        // `d` is still the dialog from the first opening. It is reused, so each case must replace
        // the icon and value of the one before.
        EXPECT_EQ(d->img_rewardIcon->SpriteName(), c.sprite);
        EXPECT_EQ(g->ui.ReadText("PurchaseCompletedDialog/Main/RewardValue"), c.text);
        d->CloseImmediately();
    }
    EXPECT_TRUE(g->tw.Log().HasPart("PurchaseCompletedDialog: bad value \"lots\""));
    EXPECT_FALSE(g->tw.Log().HasPart("missing term")) << "every label of the three dialogs has its term";
    // One sound from the first receipt and three from the cases make four; a bad value does not
    // silence it.
    EXPECT_EQ(g->GameSounds().size(), 4u) << "every opening plays the reward sound";
}

}  // namespace
}  // namespace economytest
