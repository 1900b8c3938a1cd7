// The economy loaders in the login chain, on the embedded backend: balances, items and energy
// are read at login; a catalogue or energy table that is missing or malformed ends the chain in
// the connection-failure alert instead of a loading bar that never fills.
#include "engine/Engine.h"
#include "EconomyStandIns.h"

#include "game/backend/UILoginController.h"
#include "game/foundation/Master.h"

namespace economytest {
namespace {

using game::UILoginController;

struct EconomyLogin : EconomyFixture {
    std::unique_ptr<vtest::GameWorld> f;

    void SetUp() override { OpenService(true); }

    // The game's first run on this device: the login scene with the gateway's real sign-in and
    // bulk read; the loaders not built yet stand in as placeholders.
    void OpenLogin(const std::string& data = "data") {
        vtest::PlayerOptions p;
        p.device = "device-login";
        p.name = "economy";
        p.data = data;
        p.signIn = false;  // the login scene signs in
        f = GameServer::Start(p);
        auto& tw = f->tw;
        auto use = tw.Use();
        auto& s = UILoginController::S();
        s.signIn = [](UILoginController::LoginType type, std::function<void()> ok, UILoginController::OnFail fail) {
            game::PlayFabManager::Instance()->Login(std::move(ok), [fail](const std::string&) { fail("sign-in refused"); }, type);
        };
        s.steps["PlayFabManager.GetAllData"] = [](std::function<void()> ok, UILoginController::OnFail fail) {
            game::PlayFabManager::Instance()->GetAllData(std::move(ok), std::move(fail));
        };
        s.hasDisplayName = [] { return true; };
        s.isTutorialDone = [](const std::string&) { return true; };
        tw->Prefs().SetInt("AgreedPrivacyPolicy", 1);
        tw->Prefs().SetInt("isLoggedInBefore", 1);
        tw->Prefs().SetString("loggedInType", "CustomID");
        UILoginController::RegisterScenes(tw.W());
        tw->Scenes().Load("Login");
    }
    bool Landed() {
        return f->tw.RunUntil([&] { return f->tw->Scenes().ActiveName() == "Menu"; }, 600);
    }
    // Seeds the player's account as an earlier run left it.
    void SeedAccount() {
        auto g = Start("device-login");
        g->Grant("GE", 120);
        g->Grant("GO", 3000);
        g->StoreRecord("Items", R"({"listItem":[],"listBuffItem":[{"ID":"BuffItem_Exp","Quantity":2,"IsUsing":true}]})");
        g->StoreRecord("EnergyData", nlohmann::json{{"CurrentEnegies", 40},
                                              {"DateTimeToTheNextRecharge",
                                               game::FormatServerTime(clock->Now() - std::chrono::seconds(10))},
                                              {"TimeRemainingToTheNextRecharge", 5}}
                                   .dump());
    }
};

TEST_F(EconomyLogin, TheChainReadsBalancesItemsAndEnergyBeforeTheFirstScene) {
    SeedAccount();
    OpenLogin();
    ASSERT_TRUE(Landed());
    auto use = f->tw.Use();
    EXPECT_EQ(CurrencyController::Instance()->Gem(), 120);
    EXPECT_EQ(CurrencyController::Instance()->Gold(), 3000);
    auto* items = ItemDataController::Instance();
    ASSERT_EQ(items->listBuffItemUsing->size(), 1u);
    EXPECT_EQ(items->listBuffItemUsing->front()->Quantity, 2);
    auto* energy = EnergyDataController::Instance();
    const auto& base = energy->baseData;
    EXPECT_EQ(energy->dataOnServer.CurrentEnegies, 40 + base.EnergiesRechargeEachTime) << "the overdue recharge";
    EXPECT_EQ(energy->dataOnServer.TimeRemainingToTheNextRecharge, base.TimeToRecharge - 10);
    for (const char* step : {"ItemDataController.GetAndSetData", "CurrencyController.GetAndSetData",
                             "EnergyDataController.GetAndSetData"})
        EXPECT_FALSE(f->tw.Log().HasPart(std::string(step) + ": not built yet")) << step;
}

TEST_F(EconomyLogin, AMissingOrMalformedTableEndsInTheConnectionFailureAlert) {
    struct Case {
        const char* key;
        const char* value;  // null: not published
        const char* step;
    };
    const Case cases[] = {
        {"ItemBaseData", nullptr, "ItemDataController.GetAndSetData"},
        {"ItemBaseData", R"({"listBuffItem":[{"ID":"BuffItem_Exp"}]})", "ItemDataController.GetAndSetData"},
        {"EnergyBaseData", nullptr, "EnergyDataController.GetAndSetData"},
        {"EnergyBaseData", R"({"TimeToRecharge":-5})", "EnergyDataController.GetAndSetData"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + (c.value ? c.value : "(missing)"));
        f.reset();
        const std::string run = std::to_string(n++);
        OpenService(true, "backend-" + run + ".sqlite");
        Publish(c.key, c.value ? c.value : "");
        OpenLogin("data-" + run);
        EXPECT_FALSE(Landed());
        EXPECT_TRUE(f->tw.Log().HasPart(std::string("UILoginController: ") + c.step + " failed"));
        EXPECT_EQ(f->ui.ShowingDialogs(), std::vector<std::string>{"ConfirmAlertDialog"});
    }
}

}  // namespace
}  // namespace economytest
