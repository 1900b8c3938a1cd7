// The offer wall: earned offer-wall currency becomes the same number of gems, granted with the
// congratulation; requests before the connection, without content, and repeated ones.
#include "game/backend/UILoginController.h"
#include "game/foundation/DialogController.h"
#include "game/shop/TapjoyController.h"
#include "platform/offerwall/Offerwall.h"
#include "support/GameFixture.h"

using ShopFixture = vtest::GameFixture;  // a player of the game's own title data and catalogue
using game::shop::TapjoyController;
using platform::offerwall::Offerwall;
using platform::sandbox::Outcome;

// The game is started, the shop loaded and the connection asked for before the test body runs. The
// answer still needs frames, which is why the tests here step three before they use the offer
// wall.
struct OfferwallFixture : ShopFixture {
    std::unique_ptr<vtest::GameWorld> g;
    void SetUp() override {
        // The base SetUp has to come first, since Start builds on what it prepares.
        ShopFixture::SetUp();
        g = Start();
        // This hold ends with SetUp, so each test body takes its own.
        auto use = g->tw.Use();
        g->LoadShop();
        TapjoyController::Instance();  // connects when it is enabled
    }
    Offerwall& Sdk() { return g->tw->Service<Offerwall>(); }
};

TEST_F(OfferwallFixture, OfferCompletedOnTheWallIsGrantedAsGems) {
    auto use = g->tw.Use();
    auto* tapjoy = TapjoyController::Instance();
    g->tw.Step(3);
    ASSERT_TRUE(tapjoy->isConnected);
    ASSERT_NE(tapjoy->offerwallPlacement, nullptr);
    EXPECT_EQ(tapjoy->offerwallPlacement->GetName(), "offerwall_unit");
    int shown = 0;
    // With zero the content stays up until the test dismisses it, so the offer can be completed
    // while the wall is showing.
    Sdk().autoDismissSeconds = 0;
    tapjoy->ShowOfferWall([&] { ++shown; });
    g->tw.Step(4);
    EXPECT_EQ(shown, 1);
    ASSERT_TRUE(Sdk().IsShowingContent());
    // The player finishes an offer worth 25 and comes back to the game.
    Sdk().CompleteOffer(25);
    Sdk().DismissContent();
    g->tw.Step(10);
    // The test does not reload the balances here, so the grant itself has to bring the
    // controller's count up to date.
    EXPECT_EQ(g->Gem(), 25);
    EXPECT_EQ(g->Balances().at("GE"), 25);
    g->tw.StepSeconds(1);
    EXPECT_EQ(g->ui.ShowingDialogs(), std::vector<std::string>{"CongratulationDialog"});
    // Coming back again reports nothing new, so nothing more is granted.
    platform::sandbox::DeliverApplicationPause(g->tw.W(), false);
    g->tw.Step(10);
    // A balance of 50 here would mean that the same earnings had been granted twice.
    EXPECT_EQ(g->Balances().at("GE"), 25);
}

TEST_F(OfferwallFixture, EarnedAmountsAreGrantedAsTheyAre) {
    auto use = g->tw.Use();
    g->tw.Step(3);
    // Raises the SDK's event directly, so amounts can be tried that a completed offer would not
    // give. Neither of these may move the balance from 0.
    for (int amount : {0, -5}) Sdk().OnEarnedCurrency("Gems", amount);
    g->tw.Step(10);
    EXPECT_EQ(g->Balances().at("GE"), 0);
    // The result has to be 7 and not 2: the earlier -5 is not kept and taken off a later amount.
    Sdk().OnEarnedCurrency("Gems", 7);
    g->tw.Step(10);
    EXPECT_EQ(g->Balances().at("GE"), 7);
}

TEST_F(ShopFixture, OfferWallBeforeTheConnectionSaysSoAndHandlersAttachOnce) {
    auto g = Start();
    auto use = g->tw.Use();
    g->LoadShop();
    // Scripted before the first Instance() call, because creating the controller starts the
    // connection. That is also why this test uses the plain fixture: OfferwallFixture has already
    // connected by the time a body runs.
    g->tw->Service<Offerwall>().Script().Next("Connect", Outcome::Failed("no network"));
    auto* tapjoy = TapjoyController::Instance();
    g->tw.Step(3);
    EXPECT_FALSE(tapjoy->isConnected);
    tapjoy->ShowOfferWall();
    g->tw.StepSeconds(1);
    EXPECT_EQ(g->ui.ShowingDialogs(), std::vector<std::string>{"ConfirmAlertDialog"});
    EXPECT_EQ(g->ui.ReadText("ConfirmAlertDialog/Main/Title"), "LOAD TASKS FAILED!");

    auto& sdk = g->tw->Service<Offerwall>();
    // Taken as a starting count and not as a fixed number, so other listeners on the event do not
    // matter.
    size_t handlers = sdk.OnEarnedCurrency.Count();
    tapjoy->SetEnabled(false);
    EXPECT_EQ(sdk.OnEarnedCurrency.Count(), handlers - 1);
    tapjoy->SetEnabled(true);
    // A second round of off and on. If enabling attached without the matching detach, the count
    // would end above the start and one earning would be handled more than once.
    tapjoy->SetEnabled(false);
    tapjoy->SetEnabled(true);
    EXPECT_EQ(sdk.OnEarnedCurrency.Count(), handlers);
}

TEST_F(OfferwallFixture, SecondRequestKeepsOnlyItsOwnCallbacksAndNoContentCloses) {
    auto use = g->tw.Use();
    g->tw.Step(3);
    auto* tapjoy = TapjoyController::Instance();
    // From here on the wall has nothing to show, so requests end in their failure callback.
    Sdk().contentAvailable = false;
    int firstFail = 0, secondFail = 0;
    tapjoy->ShowOfferWall(nullptr, [&] { ++firstFail; });
    // Made before any frame has passed, while the first request is still open. Its callbacks
    // replace the first pair, so firstFail stays at 0.
    tapjoy->ShowOfferWall(nullptr, [&] { ++secondFail; });
    g->tw.Step(5);
    EXPECT_EQ(firstFail, 0);
    // At least one, as the test does not fix how often the failure is reported.
    EXPECT_GE(secondFail, 1);
    g->tw.StepSeconds(1);
    // An empty list means that no loading dialog was left behind.
    EXPECT_TRUE(g->ui.ShowingDialogs().empty());
}

namespace {

// The login's ads step, as the chain runs it.
void RunAdsLoginStep(vtest::GameWorld& g) {
    // Runs one login step by its name. No failure callback is passed, so a step that fails shows
    // up as the wait running out.
    bool done = false;
    game::UILoginController::RunNamedStep("AdsController.GetBaseDataOnServer", [&] { done = true; }, nullptr);
    ASSERT_TRUE(g.tw.RunUntil([&] { return done; }, 30));
}

}  // namespace

TEST_F(ShopFixture, TheFirstTasksPressAfterTheLoginOpensTheOfferWall) {
    auto g = Start();
    auto use = g->tw.Use();
    g->LoadShop();
    // Nothing in this test touches TapjoyController before the press, because its first Instance()
    // call would start the connection and hide whether the login step does.
    RunAdsLoginStep(*g);
    auto& sdk = g->tw->Service<Offerwall>();
    sdk.autoDismissSeconds = 0;
    game::DialogController::Show("GetFreeGemDialog");
    g->tw.StepSeconds(1);
    ASSERT_TRUE(g->ui.PressButton("GetFreeGemDialog/Main/ViewTasksButton"));
    g->tw.Step(10);
    EXPECT_TRUE(sdk.IsShowingContent()) << "connected with the login's SDKs, so the first press works";
    EXPECT_FALSE(g->Showing({"ConfirmAlertDialog", {}}));
}

TEST_F(ShopFixture, APressWhileTheOfferWallConnectsWaitsForTheConnectionWithinItsLimit) {
    auto g = Start();
    auto use = g->tw.Use();
    g->LoadShop();
    auto& sdk = g->tw->Service<Offerwall>();
    sdk.autoDismissSeconds = 0;
    // Pressed before the connection has answered: the press waits and then opens the wall.
    auto* tapjoy = TapjoyController::Instance();
    int shown = 0;
    // No frame has passed since the controller was made, so the connection cannot have been
    // answered yet.
    tapjoy->ShowOfferWall([&] { ++shown; });
    g->tw.Step(10);
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(sdk.IsShowingContent());
    EXPECT_FALSE(g->Showing({"ConfirmAlertDialog", {}}));
    sdk.DismissContent();
    g->tw.Step(5);

    // A connection that fails, or never answers, ends the wait with the failure alert.
    for (bool answers : {true, false}) {
        // A fresh world for each round, because the connection's outcome has to be scripted before
        // that world's controller exists.
        auto next = Start();
        auto use2 = next->tw.Use();
        next->LoadShop();
        // Failed answers with an error; Dropped gives no answer at all, so the time limit alone
        // can end that wait.
        next->tw->Service<Offerwall>().Script().Next("Connect", answers ? Outcome::Failed("no network") : Outcome::Dropped());
        auto* wall = TapjoyController::Instance();
        wall->ShowOfferWall();
        next->tw.Step(5);
        // After five frames the failed connection is already past its wait, while the dropped one
        // still shows the loading dialog.
        if (!answers) {
            EXPECT_EQ(next->ui.ShowingDialogs(), std::vector<std::string>{"LoadingAlertDialog"}) << "still waiting";
            // The limit is read from the controller, so the test follows when it is changed.
            next->tw.StepSeconds(wall->connectWaitSeconds);
        }
        next->tw.StepSeconds(1);
        EXPECT_EQ(next->ui.ShowingDialogs(), std::vector<std::string>{"ConfirmAlertDialog"}) << answers;
        EXPECT_EQ(next->ui.ReadText("ConfirmAlertDialog/Main/Title"), "LOAD TASKS FAILED!");
    }
}
