/*
 * Drives an offerwall service through connecting, requesting, showing and closing content and
 * through its currency calls, and checks the outcome as one ordered list of text lines. WallWorld
 * subscribes a handler to each event it follows and puts a PauseListener in the world, so service
 * events and application pauses land in the same log and their relative order can be compared.
 * Calls made by a test are answered while the world is stepped, so each test issues calls, steps
 * some frames and then compares the log. Failures are provoked either by calling in the wrong
 * state or by scripting the outcome of the next call of a given name.
 */
#include <gtest/gtest.h>

#include "platform/offerwall/Offerwall.h"
#include "support/Harness.h"

using namespace platform::offerwall;
using platform::sandbox::Outcome;

namespace {

// Turns the pause message of the application into log lines. The method is registered under its
// own name so that the engine can reach it by that name, and nothing is recorded while log is
// null, which is the case until WallWorld sets it.
class PauseListener : public engine::Component {
    VEX_COMPONENT(PauseListener, engine::Component)
public:
    static void RegisterOps(engine::OpRegistrar<PauseListener>& ops) {
        ops.Add("OnApplicationPause", &PauseListener::OnApplicationPause);
    }
    std::vector<std::string>* log = nullptr;
    void OnApplicationPause(bool paused) {
        if (log) log->push_back(paused ? "pause" : "resume");
    }
};

// The handlers capture this and the listener holds the address of log, so a WallWorld has to stay
// where it was built: a copy or move would leave both pointing at the old object.
struct WallWorld {
    vtest::TestWorld tw;
    std::vector<std::string> log;
    WallWorld() {
        tw.Make("Game")->AddComponent<PauseListener>()->log = &log;
        auto& o = W();
        o.OnConnectSuccess.Add([this] { log.push_back("connected"); });
        o.OnConnectFailure.Add([this] { log.push_back("connect failed"); });
        o.OnRequestSuccess.Add([this](Placement& p) {
            log.push_back("request ok " + p.GetName() + (p.IsContentAvailable() ? " available" : " empty"));
        });
        o.OnRequestFailure.Add([this](Placement& p, const std::string& e) { log.push_back("request failed " + p.GetName() + ": " + e); });
        o.OnContentReady.Add([this](Placement&) { log.push_back("ready"); });
        o.OnContentShow.Add([this](Placement&) { log.push_back("shown"); });
        o.OnContentDismiss.Add([this](Placement&) { log.push_back("dismissed"); });
        // The request is completed inside the handler, which is what lets the first test find each
        // action request in the Completed state afterwards.
        o.OnRewardRequest.Add([this](Placement&, ActionRequest& r, const std::string& item, int q) {
            log.push_back("reward request " + item + " x" + std::to_string(q));
            r.Completed();
        });
        o.OnPurchaseRequest.Add([this](Placement&, ActionRequest& r, const std::string& product) {
            log.push_back("purchase request " + product);
            r.Completed();
        });
        o.OnGetCurrencyBalanceResponse.Add([this](const std::string& n, int b) { log.push_back("balance " + n + " " + std::to_string(b)); });
        o.OnGetCurrencyBalanceResponseFailure.Add([this](const std::string& e) { log.push_back("balance failed: " + e); });
        o.OnEarnedCurrency.Add([this](const std::string& n, int a) { log.push_back("earned " + n + " " + std::to_string(a)); });
        o.OnAwardCurrencyResponse.Add([this](const std::string&, int b) { log.push_back("awarded, balance " + std::to_string(b)); });
        o.OnAwardCurrencyResponseFailure.Add([this](const std::string& e) { log.push_back("award failed: " + e); });
        o.OnSpendCurrencyResponse.Add([this](const std::string&, int b) { log.push_back("spent, balance " + std::to_string(b)); });
        o.OnSpendCurrencyResponseFailure.Add([this](const std::string& e) { log.push_back("spend failed: " + e); });
    }
    Offerwall& W() { return tw->Service<Offerwall>(); }
    // Steps two frames so that the answer, success or failure, is in the log on return. It asserts
    // nothing itself, because one test scripts a failing connect through it.
    void Connect() {
        W().Connect();
        tw.Step(2);
    }
};

}  // namespace

TEST(Offerwall, ConnectRequestShowDismissAndEarn) {
    WallWorld ww;
    ww.Connect();
    ASSERT_TRUE(ww.W().IsConnected());
    auto p = ww.W().CreatePlacement("offerwall_unit");
    EXPECT_EQ(ww.W().CreatePlacement("offerwall_unit"), p) << "one placement per name";
    p->RequestContent();
    ww.tw.Step(3);
    EXPECT_TRUE(p->IsContentAvailable());
    EXPECT_TRUE(p->IsContentReady());
    // Both requests are queued before the content is shown and come out after "shown". The
    // expected log has the purchase ahead of the reward although the reward is queued first, so
    // the order of these two calls does not decide the order of the events.
    ww.W().QueueRewardRequest("bonus", 2);
    ww.W().QueuePurchaseRequest("gems_100");
    p->ShowContent();
    ww.tw.Step();
    ASSERT_TRUE(ww.W().IsShowingContent());
    EXPECT_NE(ww.tw->FindIncludingInactive("SDK Screen"), nullptr);
    // Completing the offer writes no line by itself. The 25 Gems surface with the next balance
    // query, as a "balance" line followed by an "earned" line.
    ww.W().CompleteOffer(25);
    ww.W().DismissContent();
    ww.W().GetCurrencyBalance();  // as the game does on resume
    ww.tw.Step(2);
    // The pause comes before "shown" and the resume after "dismissed", so the game is already
    // paused when it hears of the content and still paused when it hears of the dismissal.
    EXPECT_EQ(ww.log, (std::vector<std::string>{"connected", "request ok offerwall_unit available", "ready", "pause",
                                                "shown", "purchase request gems_100", "reward request bonus x2",
                                                "dismissed", "resume", "balance Gems 25", "earned Gems 25"}));
    for (auto& r : ww.W().ActionRequests()) EXPECT_EQ(r->GetState(), ActionRequest::State::Completed);
    EXPECT_EQ(ww.tw->FindIncludingInactive("SDK Screen"), nullptr);

    // Earned currency is reported once.
    ww.log.clear();
    ww.W().GetCurrencyBalance();
    ww.tw.Step(2);
    EXPECT_EQ(ww.log, std::vector<std::string>{"balance Gems 25"});
}

TEST(Offerwall, FailuresAndEmptyContent) {
    WallWorld ww;
    auto p = ww.W().CreatePlacement("offerwall_unit");
    // Both calls are made before any connect. They do not fail silently: each reports through its
    // own failure event with the not connected message.
    p->RequestContent();
    ww.W().GetCurrencyBalance();
    ww.tw.Step(2);
    // The script has to be set before the call it applies to, and it is used up by that call: the
    // second Connect below succeeds without any reset.
    ww.W().Script().Next("Connect", Outcome::Failed("bad key"));
    ww.Connect();
    EXPECT_FALSE(ww.W().IsConnected());
    ww.Connect();
    // A request with no content still counts as a success; the placement merely reports nothing
    // available, hence "request ok ... empty" with no "ready" line after it.
    ww.W().contentAvailable = false;
    p->RequestContent();
    ww.tw.Step(3);
    p->ShowContent();  // nothing to show: ignored
    ww.W().contentAvailable = true;
    ww.W().Script().Next("RequestContent", Outcome::Failed("Server error"));
    p->RequestContent();
    ww.tw.Step(3);
    EXPECT_EQ(ww.log, (std::vector<std::string>{"request failed offerwall_unit: The SDK is not connected",
                                                "balance failed: The SDK is not connected", "connect failed",
                                                "connected", "request ok offerwall_unit empty",
                                                "request failed offerwall_unit: Server error"}));
}

TEST(Offerwall, CurrencyCalls) {
    WallWorld ww;
    ww.Connect();
    // Drops the "connected" line so that the comparison below covers the currency calls alone.
    ww.log.clear();
    ww.W().AwardCurrency(10);
    ww.tw.Step(2);
    ww.W().SpendCurrency(4);
    ww.tw.Step(2);
    // The balance is 10 - 4 = 6 here, so spending 100 is refused, and so is an award of 0. Neither
    // changes the balance, nor does the scripted failure below, which is why the last query still
    // gives 6.
    ww.W().SpendCurrency(100);
    ww.W().AwardCurrency(0);
    ww.tw.Step(2);
    ww.W().Script().Next("SpendCurrency", Outcome::Failed("Server error"));
    ww.W().SpendCurrency(1);
    ww.W().GetCurrencyBalance();
    ww.tw.Step(2);
    EXPECT_EQ(ww.log, (std::vector<std::string>{"awarded, balance 10", "spent, balance 6", "spend failed: Balance too low",
                                                "award failed: The amount must be above 0", "spend failed: Server error",
                                                "balance Gems 6"}))
        << "awarded amounts are not earned through offers";
}

TEST(Offerwall, ContentClosesByItselfAndHandlersComeOff) {
    WallWorld ww;
    ww.Connect();
    auto p = ww.W().CreatePlacement("offerwall_unit");
    p->RequestContent();
    ww.tw.Step(3);
    p->ShowContent();
    // Nobody dismisses the content here; 3.5 seconds of frames are enough for it to close by
    // itself, and the game is resumed just as after a dismissal.
    ww.tw.StepSeconds(3.5f);
    EXPECT_FALSE(ww.W().IsShowingContent());
    EXPECT_EQ(ww.log.back(), "resume");

    int calls = 0;
    // Add returns the token that Remove needs. The handler of WallWorld on the same event stays
    // subscribed, so the "earned Gems 5" line proves the event did fire while calls stayed at 0.
    int token = ww.W().OnEarnedCurrency.Add([&](const std::string&, int) { ++calls; });
    ww.W().OnEarnedCurrency.Remove(token);
    ww.W().CompleteOffer(5);
    ww.W().GetCurrencyBalance();
    ww.tw.Step(2);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(ww.log.back(), "earned Gems 5");
}
