/*
 * Drives rewarded videos and interstitials through a test world stepped by hand and compares the
 * callbacks with an exact expected sequence. The ad's events and the pause and resume calls on
 * game components go into one shared log, so a single comparison also fixes their order relative
 * to each other. A typical test loads an ad, clears the log, shows the ad, steps the world past
 * its end and then reads the log. Switches on the ad service choose whether a request is filled,
 * what the viewer does and when the ad finishes.
 */
#include <gtest/gtest.h>

#include "platform/ads/MobileAds.h"
#include "support/Harness.h"

using namespace platform::ads;
using platform::sandbox::Outcome;

namespace {

// A game component that hears the engine's pause and resume.
class PauseListener : public engine::Component {
    VEX_COMPONENT(PauseListener, engine::Component)
public:
    // The pause reaches the component through this registered name, and the same method serves
    // both directions: true is logged as a pause, false as a resume.
    static void RegisterOps(engine::OpRegistrar<PauseListener>& ops) {
        ops.Add("OnApplicationPause", &PauseListener::OnApplicationPause);
    }
    // Not owned. While it is null the listener records nothing.
    std::vector<std::string>* log = nullptr;
    void OnApplicationPause(bool paused) {
        if (log) log->push_back(std::string(paused ? "pause " : "resume ") + Name());
    }
};

// The listeners capture `this`, so the object has to stay where it was built; a copy would leave
// them writing to the first one's log.
struct AdsWorld {
    vtest::TestWorld tw;
    std::vector<std::string> log;
    AdsWorld() {
        tw.Make("Game")->AddComponent<PauseListener>()->log = &log;
        auto& v = Ads().RewardBasedVideo();
        v.OnAdLoaded.Add([this] { log.push_back("loaded"); });
        v.OnAdFailedToLoad.Add([this](const std::string& m) { log.push_back("failed to load: " + m); });
        v.OnAdOpening.Add([this] { log.push_back("opening"); });
        v.OnAdStarted.Add([this] { log.push_back("started"); });
        v.OnAdRewarded.Add([this](const Reward& r) { log.push_back("rewarded " + r.type); });
        v.OnAdClosed.Add([this] { log.push_back("closed"); });
        v.OnAdLeavingApplication.Add([this] { log.push_back("left"); });
        v.OnAdFailedToShow.Add([this](const std::string& m) { log.push_back("failed to show: " + m); });
    }
    MobileAds& Ads() { return tw->Service<MobileAds>(); }
    // Two steps are enough for the reply to arrive, so callers may read the log or show the ad
    // right after this.
    void Load() {
        Ads().RewardBasedVideo().LoadAd(AdRequest::Builder().AddKeyword("game").SetGender("Male").Build(), "unit-rv");
        tw.Step(2);
    }
    // Shows the loaded video and plays it out on the world's clock.
    void Watch() {
        // The extra half second carries the clock past the ad's end, so the closing events and the
        // resume are in the log on return.
        Ads().RewardBasedVideo().Show();
        tw.StepSeconds(float(Ads().showSeconds) + 0.5f);
    }
};

}  // namespace

TEST(MobileAds, RewardedVideoPausesThenRewardsBeforeTheResume) {
    AdsWorld aw;
    bool init = false;
    // The flag is read only after Load has stepped the world, so the callback need not run inside
    // Initialize.
    aw.Ads().Initialize("app-id", [&] { init = true; });
    aw.Load();
    EXPECT_TRUE(init);
    EXPECT_EQ(aw.log, std::vector<std::string>{"loaded"});
    ASSERT_TRUE(aw.Ads().RewardBasedVideo().IsLoaded());
    EXPECT_EQ(aw.Ads().Requests().back().keywords, std::vector<std::string>{"game"});
    EXPECT_EQ(aw.Ads().Requests().back().gender, "Male");
    EXPECT_EQ(aw.Ads().RewardedUnitIds().back(), "unit-rv");

    aw.log.clear();
    aw.Ads().RewardBasedVideo().Show();
    EXPECT_TRUE(aw.log.empty()) << "never inside the call";
    aw.tw.Step();
    EXPECT_EQ(aw.log, (std::vector<std::string>{"pause Game", "opening", "started"}));
    ASSERT_NE(aw.tw->FindIncludingInactive("SDK Screen"), nullptr) << "a placeholder stands for the ad";
    // The loaded ad is spent once it is on screen; another show needs another load.
    EXPECT_FALSE(aw.Ads().RewardBasedVideo().IsLoaded());
    // The ad is still up after 2.5 seconds and gone after 3.5, so its default length must stay
    // between the two.
    aw.tw.StepSeconds(2.5f);
    EXPECT_EQ(aw.log.size(), 3u) << "still on screen";
    aw.tw.StepSeconds(1.0f);
    EXPECT_EQ(aw.log, (std::vector<std::string>{"pause Game", "opening", "started", "rewarded coins", "closed",
                                                "resume Game"}));
    EXPECT_FALSE(aw.Ads().IsShowing());
    EXPECT_EQ(aw.tw->FindIncludingInactive("SDK Screen"), nullptr);
}

TEST(MobileAds, WhatThePlayerDoesDecidesTheEvents) {
    struct Case {
        Viewer viewer;
        std::vector<std::string> expected;
    } cases[] = {
        {Viewer::CloseEarly, {"pause Game", "opening", "started", "closed", "resume Game"}},
        {Viewer::LeaveApplication, {"pause Game", "opening", "started", "left", "closed", "resume Game"}},
        {Viewer::WatchThenLeave, {"pause Game", "opening", "started", "rewarded coins", "left", "closed", "resume Game"}},
    };
    // A new world for each case keeps the log and the loaded ad of one viewer out of the next.
    // Closing early is the one case without a reward; leaving the application does not replace the
    // close that follows.
    for (auto& c : cases) {
        AdsWorld aw;
        aw.Load();
        aw.log.clear();
        aw.Ads().viewer = c.viewer;
        aw.Watch();
        EXPECT_EQ(aw.log, c.expected) << int(c.viewer);
    }
}

TEST(MobileAds, FillAndFailureControls) {
    AdsWorld aw;
    aw.Ads().rewardedFill = false;
    aw.Load();
    aw.Ads().rewardedFill = true;
    // The scripted outcome is used up by one load: the third load below succeeds without any
    // reset.
    aw.Ads().Script().Next("LoadRewarded", Outcome::Failed("Network Error"));
    aw.Load();
    EXPECT_EQ(aw.log, (std::vector<std::string>{"failed to load: No fill", "failed to load: Network Error"}));
    EXPECT_FALSE(aw.Ads().RewardBasedVideo().IsLoaded());

    aw.log.clear();
    aw.Watch();
    EXPECT_EQ(aw.log, std::vector<std::string>{"failed to show: Ad is not ready"}) << "no pause without a screen";

    aw.Load();
    aw.log.clear();
    // An ad is loaded this time, so the failure comes from the script and not from readiness. It
    // too leaves the game unpaused.
    aw.Ads().Script().Next("ShowRewarded", Outcome::Failed("Internal error"));
    aw.Watch();
    EXPECT_EQ(aw.log, std::vector<std::string>{"failed to show: Internal error"});
}

TEST(MobileAds, ManualFinishKeepsTheAdUpUntilTold) {
    AdsWorld aw;
    // With this off, time alone does not end the ad: after 30 seconds below, the log still holds
    // just its first three entries.
    aw.Ads().autoFinish = false;
    aw.Load();
    aw.log.clear();
    aw.Ads().RewardBasedVideo().Show();
    aw.Ads().FinishShowing();  // before the screen is even up: honoured once it is
    aw.tw.Step(3);
    EXPECT_EQ(aw.log, (std::vector<std::string>{"pause Game", "opening", "started", "rewarded coins", "closed",
                                                "resume Game"}));

    aw.Load();
    aw.log.clear();
    aw.Ads().RewardBasedVideo().Show();
    aw.tw.StepSeconds(30);
    EXPECT_TRUE(aw.Ads().IsShowing());
    EXPECT_EQ(aw.log.size(), 3u);
    aw.Ads().FinishShowing();
    // The second call adds nothing: the log grows from 3 entries to 6, by the reward, the close
    // and the resume.
    aw.Ads().FinishShowing();
    aw.tw.Step(2);
    EXPECT_EQ(aw.log.size(), 6u) << "one reward and one close, however often it is told";
}

TEST(MobileAds, InterstitialLifecycleAndDestroy) {
    AdsWorld aw;
    auto ad = aw.Ads().CreateInterstitial("unit-int");
    std::vector<std::string> ev;
    ad->OnAdLoaded.Add([&] { ev.push_back("loaded"); });
    ad->OnAdOpening.Add([&] { ev.push_back("opened"); });
    ad->OnAdClosed.Add([&] { ev.push_back("closed"); });
    ad->OnAdFailedToLoad.Add([&](const std::string& m) { ev.push_back("failed " + m); });
    ad->LoadAd(AdRequest{});
    aw.tw.Step(2);
    ASSERT_TRUE(ad->IsLoaded());
    ad->Show();
    aw.tw.StepSeconds(4);
    EXPECT_EQ(ev, (std::vector<std::string>{"loaded", "opened", "closed"}));
    // The fixture's ad listeners hang on the rewarded video, so an interstitial leaves only the
    // pause and resume here; its own events go to `ev`.
    EXPECT_EQ(aw.log, (std::vector<std::string>{"pause Game", "resume Game"}));

    aw.Ads().interstitialFill = false;
    ad->LoadAd(AdRequest{});
    aw.tw.Step(2);
    EXPECT_EQ(ev.back(), "failed No fill");

    aw.Ads().interstitialFill = true;
    ad->LoadAd(AdRequest{});
    // Destroyed while its load is still pending, so the reply has nobody to tell and `ev` stays at
    // its four entries.
    ad->Destroy();
    aw.tw.Step(2);
    EXPECT_EQ(ev.size(), 4u) << "a destroyed ad hears nothing";
    ad->Show();
    aw.tw.StepSeconds(4);
    EXPECT_EQ(aw.log.size(), 2u);
}

TEST(MobileAds, PauseReachesEveryActiveComponentThatRegisteredIt) {
    AdsWorld aw;
    auto* second = aw.tw.Make("Menu");
    second->AddComponent<PauseListener>()->log = &aw.log;
    auto* hidden = aw.tw.Make("Hidden");
    hidden->AddComponent<PauseListener>()->log = &aw.log;
    // This listener has a log like the others, so its absence from the result shows that inactive
    // objects are skipped.
    hidden->SetActive(false);
    aw.tw.Make("Plain");
    aw.Load();
    aw.log.clear();
    aw.Ads().viewer = Viewer::CloseEarly;
    aw.Watch();
    EXPECT_EQ(aw.log, (std::vector<std::string>{"pause Game", "pause Menu", "opening", "started", "closed", "resume Game",
                                                "resume Menu"}));
}
