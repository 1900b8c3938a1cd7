// Advertising: the settings read at login, the menu interstitial rule, and the rewarded video
// contract: every request is answered exactly once, whatever the player and the SDK do.
#include "engine/Engine.h"
#include "game/backend/GeoDataController.h"
#include "game/backend/StatsDataController.h"
#include "game/character/CharacterDataController.h"
#include "game/foundation/DialogController.h"
#include "game/foundation/ConfirmAlertDialog.h"
#include "game/foundation/LoadingAlertDialog.h"
#include "game/shop/AdsController.h"
#include "game/shop/GetFreeGemDialog.h"
#include "game/shop/GoogleMobileAdsController.h"
#include "platform/ads/MobileAds.h"
#include "support/GameFixture.h"

using ShopFixture = vtest::GameFixture;  // a player of the game's own title data and catalogue
using game::shop::AdsController;
using game::shop::GoogleMobileAdsController;
using platform::ads::MobileAds;
using platform::ads::Viewer;
using platform::sandbox::Outcome;

namespace {

// Tally of the callbacks one request received. Keeping both counts rather than a flag lets a test
// tell no answer (Total 0) and a double answer (Total 2) from the single one it expects.
struct Answers {
    int ok = 0, fail = 0;
    std::string reason;  // of the failure
    int Total() const { return ok + fail; }
};

// Both callbacks hold the Answers by reference, so it must outlive any answer that can still
// arrive. A test that leaves the scope of its Answers early would let a late callback write into a
// dead object.
void Request(Answers& a) {
    AdsController::Instance()->ShowRewardedVideo([&a] { ++a.ok; }, [&a](const std::string& r) {
        ++a.fail;
        a.reason = r;
    });
}

}  // namespace

// Starts each test with the ad settings already read through the real loader and both ads loaded.
// A test that needs an unloaded video must therefore first spend the one loaded here.
struct AdsFixture : ShopFixture {
    std::unique_ptr<vtest::GameWorld> g;
    void SetUp() override {
        ShopFixture::SetUp();
        g = Start();
        auto use = g->tw.Use();
        ASSERT_TRUE(g->Await([](auto ok, auto fail) { AdsController::Instance()->GetBaseDataOnServer(ok, fail); }));
        g->tw.Step(3);  // both ads load
    }
    MobileAds& Sdk() { return g->tw->Service<MobileAds>(); }
};

TEST_F(AdsFixture, SettingsStartTheSdkAndLoadBothAds) {
    auto use = g->tw.Use();
    EXPECT_EQ(Sdk().AppId(), "sandbox-app~vexmora-android");
    EXPECT_TRUE(Sdk().IOSAppPauseOnBackground());
    EXPECT_TRUE(Sdk().RewardBasedVideo().IsLoaded());
    // The vector is compared whole, so a second rewarded unit requested by mistake would fail here
    // as well as a wrong one.
    EXPECT_EQ(Sdk().RewardedUnitIds(), std::vector<std::string>{"sandbox-rewarded/android"});
    EXPECT_TRUE(GoogleMobileAdsController::Instance()->interstitial->IsLoaded());
    // Requests carry the keyword and no made-up demographics.
    for (const auto& r : Sdk().Requests()) {
        EXPECT_EQ(r.keywords, std::vector<std::string>{"game"});
        EXPECT_EQ(r.gender, "");
    }
    EXPECT_TRUE(g->tw->GetLog().Has("SetID !!"));
}

TEST_F(AdsFixture, RewardedVideoIsAnsweredExactlyOnceForEveryOutcome) {
    auto use = g->tw.Use();
    struct Case {
        const char* name;
        Viewer viewer;
        bool paid;
    } cases[] = {
        {"watched to the end", Viewer::WatchToEnd, true},
        {"closed early", Viewer::CloseEarly, false},
        {"left for the advertiser before the reward", Viewer::LeaveApplication, false},
        {"watched, then followed the advertisement", Viewer::WatchThenLeave, true},
    };
    // The event log is not reset between cases, so the expected count is a running total: 1 after
    // the first case, still 1 after the two unpaid ones, and 2 after the last.
    int views = 0;
    for (const auto& c : cases) {
        Sdk().viewer = c.viewer;
        Answers a;
        Request(a);
        // One second longer than the video, which leaves time for the closing events and for the
        // next load that the following case depends on.
        g->tw.StepSeconds(Sdk().showSeconds + 1);
        EXPECT_EQ(a.Total(), 1) << c.name;
        EXPECT_EQ(a.ok, c.paid ? 1 : 0) << c.name;
        EXPECT_EQ(a.reason, c.paid ? "" : "the rewarded video was closed before its reward") << c.name;
        if (c.paid) ++views;
        // The attribution event comes with every paid video, before its completion.
        EXPECT_EQ(g->Events().Count("af_ad_view"), views) << c.name;
        // The next video is loaded for the next request.
        EXPECT_TRUE(Sdk().RewardBasedVideo().IsLoaded()) << c.name;
        // The Answers stays in scope for these extra seconds, so a late second callback is counted
        // instead of being missed.
        g->tw.StepSeconds(5);
        EXPECT_EQ(a.Total(), 1) << c.name << ": answered again";
    }
}

TEST_F(AdsFixture, VideoThatFailsToLoadOrNeverLoadsIsAnsweredWithTheFailure) {
    auto use = g->tw.Use();
    // The loaded video is spent, the next load fails.
    Sdk().viewer = Viewer::WatchToEnd;
    Answers first;
    // Scripted before the request because the failure is meant for the reload that follows the
    // show. The request itself plays the video loaded in SetUp and still succeeds.
    Sdk().Script().Next("LoadRewarded", Outcome::Failed("No fill"));
    Request(first);
    g->tw.StepSeconds(Sdk().showSeconds + 1);
    ASSERT_EQ(first.ok, 1);
    ASSERT_FALSE(Sdk().RewardBasedVideo().IsLoaded());

    // With nothing loaded, the request has to start a load of its own, and this outcome is queued
    // for that one.
    Sdk().Script().Next("LoadRewarded", Outcome::Failed("No fill"));
    Answers a;
    Request(a);
    g->tw.StepSeconds(2);
    EXPECT_EQ(a.fail, 1);
    EXPECT_EQ(a.Total(), 1);
    EXPECT_TRUE(g->tw->GetLog().Has("HandleRewardBasedVideoFailedToLoad event received with message: No fill"));
    // The waiting alert must not outlive the failed request, so the dialog list is read a little
    // after the answer.
    g->tw.StepSeconds(1);
    EXPECT_TRUE(g->ui.ShowingDialogs().empty());

    // A load that never answers ends the request after the timeout.
    Sdk().Script().Next("LoadRewarded", Outcome::Dropped());
    Answers b;
    Request(b);
    // Checks both sides of the limit: one second before the timeout there is no answer yet, and
    // two seconds later, one past it, there is exactly one failure.
    g->tw.StepSeconds(GoogleMobileAdsController::Instance()->rewardedVideoLoadTimeout - 1);
    EXPECT_EQ(b.Total(), 0);
    g->tw.StepSeconds(2);
    EXPECT_EQ(b.fail, 1);
    EXPECT_EQ(b.Total(), 1);
    EXPECT_EQ(a.reason, "the rewarded video failed to load");
    EXPECT_EQ(b.reason, "the rewarded video did not load in time");
}

// The list is compared whole after the video. An empty list would mean the request closed an alert
// it did not raise, and two entries would mean it left its own behind.
TEST_F(AdsFixture, AnotherFeaturesLoadingAlertStaysUpThroughAVideo) {
    auto use = g->tw.Use();
    game::DialogController::ShowLoadingAlertDialog("Processing");
    Answers a;
    Request(a);
    g->tw.StepSeconds(Sdk().showSeconds + 1);
    EXPECT_EQ(a.ok, 1);
    EXPECT_EQ(g->ui.ShowingDialogs(), std::vector<std::string>{"LoadingAlertDialog"});
}

TEST_F(AdsFixture, NewerRequestReplacesAnUnansweredOne) {
    auto use = g->tw.Use();
    Sdk().viewer = Viewer::WatchToEnd;
    Answers first;
    // Set after SetUp has loaded its video, so only later loads take two seconds. That opens a
    // window in which a request has to wait.
    Sdk().loadSeconds = 2;
    Request(first);
    g->tw.StepSeconds(Sdk().showSeconds + 0.5);  // spends the loaded video; the next one is loading
    ASSERT_EQ(first.ok, 1);
    ASSERT_FALSE(Sdk().RewardBasedVideo().IsLoaded());
    Answers a, b;
    Request(a);
    // Two frames are far less than the two-second load, so the first request is still waiting when
    // the second arrives.
    g->tw.Step(2);
    Request(b);
    // Covers the rest of the load and the whole show. The replaced request hears neither callback,
    // while the newer one gets the video's outcome.
    g->tw.StepSeconds(Sdk().showSeconds + 4);
    EXPECT_EQ(a.Total(), 0);
    EXPECT_EQ(b.ok, 1);
    EXPECT_EQ(b.Total(), 1);
}

TEST_F(AdsFixture, ASecondRequestWhileAVideoIsOnScreenNeverTakesItsOutcome) {
    auto use = g->tw.Use();
    // Both outcomes are needed: a paid video could wrongly credit the second request, and an
    // unpaid one could fail it a second time.
    for (Viewer viewer : {Viewer::WatchToEnd, Viewer::CloseEarly}) {
        Sdk().viewer = viewer;
        const bool paid = viewer == Viewer::WatchToEnd;
        Answers first, second;
        Request(first);
        g->tw.Step(2);  // on screen now
        Request(second);
        // The refusal must come within two frames, long before the video ends, which shows it does
        // not depend on the video's outcome.
        g->tw.Step(2);
        EXPECT_EQ(second.fail, 1);
        EXPECT_EQ(second.reason, "a rewarded video is already on screen");
        g->tw.StepSeconds(Sdk().showSeconds + 1);
        EXPECT_EQ(first.ok, paid ? 1 : 0) << "the video answers the request that showed it";
        EXPECT_EQ(first.Total(), 1);
        EXPECT_EQ(second.Total(), 1);
        g->tw.StepSeconds(3);
    }
}

TEST_F(AdsFixture, MenuInterstitialFollowsSwitchFrequencyAndCountries) {
    auto use = g->tw.Use();
    auto* ads = AdsController::Instance();
    game::GeoDataController::Instance()->geoData.countryCode = "VN";
    std::vector<int> shownOn;
    // Nine starts cover three full periods, so the rule has to hold on every multiple of 3 and
    // stay quiet between them.
    for (int start = 1; start <= 9; ++start) {
        game::StatsDataController::SetOpenMenuTimes(start);
        if (ads->CheckAndShowAdsInMenu()) shownOn.push_back(start);
        // Lets a shown interstitial finish and the next one load, so a missing ad on a later start
        // comes from the rule and not from an ad that was not ready.
        g->tw.StepSeconds(Sdk().showSeconds + 2);
    }
    EXPECT_EQ(shownOn, (std::vector<int>{3, 6, 9}));

    struct Case {
        const char* name;
        bool on;
        int frequency;
        std::vector<std::string> countries;
        bool shows;
    } cases[] = {
        {"other countries only", true, 3, {"US", "FR"}, false},
        {"the login's country only", true, 3, {"US", "VN"}, false},
        {"the character's country listed", true, 3, {"US", "DE"}, true},
        {"switched off", false, 3, {}, false},
        {"frequency 0", true, 0, {}, false},
        {"negative frequency", true, -3, {}, false},
    };
    // The character's own country wins over the one the login found.
    game::character::CharacterDataController::Instance()->currentCharacterData.CountryCode = "DE";
    // 6 is a multiple of 3, so the frequency passes in the country rows and the country alone
    // decides. It also gives the bad frequencies meaning: 6 % 0 is undefined, and 6 % -3 is 0 in
    // C++, so a plain remainder test would accept -3.
    game::StatsDataController::SetOpenMenuTimes(6);
    for (const auto& c : cases) {
        ads->baseData.ShowAdsInMenu = c.on;
        ads->baseData.FrequencyShowAdsInMenu = c.frequency;
        ads->baseData.AvailableCountries = c.countries;
        EXPECT_EQ(ads->CheckAndShowAdsInMenu(), c.shows) << c.name;
        g->tw.StepSeconds(Sdk().showSeconds + 2);
    }
}

// Uses ShopFixture because AdsFixture would already have loaded good settings and started the SDK.
TEST_F(ShopFixture, MissingOrMalformedAdSettingsFailTheLoader) {
    auto g = Start();
    auto use = g->tw.Use();
    // Must be replaced before the loader runs. Text where a number belongs has to reach the
    // failure callback, and the SDK must stay uninitialised.
    vtest::GameWorld::SetTitleData("AdsSetting", "{\"FrequencyShowAdsInMenu\": \"often\"}");
    EXPECT_FALSE(g->Await([](auto ok, auto fail) { AdsController::Instance()->GetBaseDataOnServer(ok, fail); }));
    EXPECT_FALSE(g->tw->Service<MobileAds>().IsInitialized());
}

TEST_F(AdsFixture, FreeGemVideoGrantsGemsAndAFailedOneSaysSo) {
    auto use = g->tw.Use();
    g->LoadShop();
    game::DialogController::Show("GetFreeGemDialog");
    g->tw.StepSeconds(1);
    Sdk().viewer = Viewer::WatchToEnd;
    ASSERT_TRUE(g->ui.PressButton("GetFreeGemDialog/Main/WatchVideoButton"));
    g->tw.StepSeconds(Sdk().showSeconds + 1);
    // The grant is drawn at random, so the test checks its range and keeps the amount. The unpaid
    // second attempt is then compared with this exact balance.
    const int gems = g->Balances().at("GE");
    EXPECT_TRUE(gems >= 1 && gems <= 3) << gems;
    EXPECT_TRUE(g->Showing({"CongratulationDialog", {}}));
    EXPECT_EQ(g->Events().Count("af_ad_view"), 1);

    // The player closes the congratulation and tries again, leaving the video early.
    game::DialogController::ShowingDialogs().back()->Close();
    g->tw.StepSeconds(1);
    Sdk().viewer = Viewer::CloseEarly;
    ASSERT_TRUE(g->ui.PressButton("GetFreeGemDialog/Main/WatchVideoButton"));
    g->tw.StepSeconds(Sdk().showSeconds + 1);
    EXPECT_EQ(g->Balances().at("GE"), gems);
    EXPECT_EQ(g->DialogNames().back(), "ConfirmAlertDialog");
    EXPECT_EQ(g->ui.ReadText("ConfirmAlertDialog/Main/Title"), "LOAD VIDEO FAILED!");
    EXPECT_EQ(g->ui.ReadText("ConfirmAlertDialog/Main/Content"), "Can not load video, please try again!");
}

TEST_F(AdsFixture, FreeGemAmountsFollowTheListsEntries) {
    auto use = g->tw.Use();
    g->tw->GetRandom().Seed(7);
    std::map<int, int> seen;
    // With 6000 draws the standard error of a share is at most about 0.0065, so the 0.03 tolerance
    // is more than four times that. The fixed seed keeps the result repeatable.
    const int draws = 6000;
    for (int i = 0; i < draws; ++i) ++seen[game::shop::GetFreeGemDialog::DrawGemAmount()];
    // The default list [1, 1, 1, 2, 2, 3]: 1/2, 1/3 and 1/6.
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_NEAR(seen[1] / double(draws), 1.0 / 2, 0.03);
    EXPECT_NEAR(seen[2] / double(draws), 1.0 / 3, 0.03);
    EXPECT_NEAR(seen[3] / double(draws), 1.0 / 6, 0.03);
    // An empty list still pays.
    AdsController::Instance()->baseData.GemGetWhenWatchVideoAd.clear();
    int amount = game::shop::GetFreeGemDialog::DrawGemAmount();
    EXPECT_TRUE(amount >= 1 && amount <= 3);
}
