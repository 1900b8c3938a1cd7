// Balances: read at login, kept locally, every change sent to the backend as a difference.
#include "EconomyTestSupport.h"

namespace economytest {
namespace {

struct CurrencyFixture : EconomyFixture {
    void SetUp() override { OpenService(true); }
};

TEST_F(CurrencyFixture, LoginReadsBalancesAndEveryChangeReachesTheBackendAsADifference) {
    {
        auto g = Start();
        g->Grant("GE", 100);
        g->Grant("GO", 50);
        auto* cc = CurrencyController::Instance();
        ASSERT_TRUE(g->Await([&](auto ok, auto fail) { cc->GetAndSetData(ok, fail); }));
        EXPECT_EQ(cc->Gem(), 100);
        EXPECT_EQ(cc->Gold(), 50);
        EXPECT_FALSE(cc->currencyPacks.listCurrencyPack.empty());

        const int subtracts = g->Client().CountRequests("SubtractUserVirtualCurrency");
        bool done = false;
        cc->SetGem(70, [&] { done = true; });
        EXPECT_EQ(cc->Gem(), 70) << "the local balance changes at once";
        EXPECT_FALSE(done);
        ASSERT_TRUE(g->world.RunUntil([&] { return done; }, 10));
        EXPECT_EQ(g->Client().CountRequests("SubtractUserVirtualCurrency"), subtracts + 1);

        cc->Gold(80);
        EXPECT_EQ(cc->Gold(), 80);
        g->world.Step(3);
        EXPECT_EQ(g->achievements, std::vector<std::string>{"Achievement_EarnGold"});

        cc->UpdateCurrencyByCode("GE", -25);
        cc->UpdateCurrencyByCode("XX", 1000);
        EXPECT_EQ(cc->Gem(), 45);
        EXPECT_EQ(cc->GetCurrencyByCode("XX"), 0);
        EXPECT_EQ(cc->GetCurrencyByCode("GO"), 80);
        g->world.Step(3);
        EXPECT_EQ((g->Balances()), (std::map<std::string, int>{{"GE", 45}, {"GO", 80}}));
    }
    // A restart reads what the backend kept.
    auto g = Start();
    auto* cc = CurrencyController::Instance();
    ASSERT_TRUE(g->Await([&](auto ok, auto fail) { cc->GetAndSetData(ok, fail); }));
    EXPECT_EQ(cc->Gem(), 45);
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
    EXPECT_TRUE(done);
    EXPECT_EQ(g->Client().Requests().size(), before);
}

TEST_F(CurrencyFixture, ARefusedChangeIsUndoneSoTheBalanceMatchesTheBackend) {
    auto g = Start();
    g->Grant("GE", 40);
    auto* cc = CurrencyController::Instance();
    ASSERT_TRUE(g->Await([&](auto ok, auto fail) { cc->GetAndSetData(ok, fail); }));
    g->Client().AddFault("SubtractUserVirtualCurrency", Fault::Failing(ErrorCode::ServiceUnavailable, "down"));
    EXPECT_FALSE(g->Await([&](auto ok, auto fail) { cc->SetGem(15, ok, fail); }));
    EXPECT_EQ(cc->Gem(), 40);
    g->Client().AddFault("AddUserVirtualCurrency", Fault::Failing(ErrorCode::ServiceUnavailable, "down"));
    cc->Gem(100);
    g->world.Step(3);
    EXPECT_EQ(cc->Gem(), 40);
    EXPECT_TRUE(g->achievements.empty());
    EXPECT_EQ(g->Balances()["GE"], 40);
}

TEST_F(CurrencyFixture, TheLoaderFailsWhenTheInventoryOrThePackListCannotBeRead) {
    auto g = Start();
    auto* cc = CurrencyController::Instance();
    g->Client().AddFault("GetUserInventory", Fault::Failing(ErrorCode::ServiceUnavailable, "down"));
    EXPECT_FALSE(g->Await([&](auto ok, auto fail) { cc->GetAndSetData(ok, fail); }));
    g->Client().AddFault("GetTitleData", Fault::Failing(ErrorCode::ServiceUnavailable, "down"));
    EXPECT_FALSE(g->Await([&](auto ok, auto fail) { cc->GetAndSetData(ok, fail); }));
}

TEST_F(CurrencyFixture, TheShortageDialogShowsTheLackingCurrencyAndOpensItsShopPanel) {
    auto g = Start();
    struct Case {
        std::string code, icon;
        std::vector<std::string> shop;
    };
    for (const Case& c : {Case{"GE", "gem_icon", {"Items"}}, Case{"GO", "gold_icon", {"Gold"}}}) {
        g->dialogs.clear();
        auto* d = g->world.Make("NotEnoughCurrencyDialog")->AddComponent<NotEnoughCurrencyDialog>();
        d->parameters = {c.code};
        d->OnStart();
        EXPECT_EQ(d->currencyIcon, c.icon);
        EXPECT_EQ(d->currencyIconInButton, c.icon);
        d->BuyButtonOnClick();
        EXPECT_FALSE(d->GetGameObject().ActiveSelf());
        EXPECT_EQ(g->dialogs, (std::vector<Shown>{{"ShopDialog", c.shop}}));
    }
}

TEST_F(CurrencyFixture, TheReceiptShowsItsValueInTheShortestForm) {
    auto g = Start();
    auto* d = g->world.Make("PurchaseCompletedDialog")->AddComponent<PurchaseCompletedDialog>();
    d->parameters = {"GemPack_01", "100"};
    d->OnStart();
    EXPECT_EQ(d->img_rewardIcon, "GemPack_01");
    EXPECT_EQ(d->txt_rewardValue, "100");
    EXPECT_EQ(g->sounds, std::vector<std::string>{"snd_getReward"});
    d->Set("gold_icon", 2.5f);
    EXPECT_EQ(d->txt_rewardValue, "2.5");
}

}  // namespace
}  // namespace economytest
