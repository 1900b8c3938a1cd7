/*
 * Imitates an ad SDK: each load or show takes a scripted outcome at the call and reports through
 * events on a later frame. At most one ad shows at a time, held in `showing`, which passes from
 * Open through the opened screen to FinishShowing and the close. Delayed steps carry the
 * generation number they were started with and do nothing if it has changed, so a timer from an
 * earlier stage cannot act on a later one. Interstitials belong to their callers, while the single
 * rewarded video belongs to MobileAds.
 */
#include "platform/ads/MobileAds.h"

#include "engine/World.h"

namespace platform::ads {

using sandbox::Outcome;

void InterstitialAd::LoadAd(const AdRequest& request) {
    // `sdk` becomes null when MobileAds is destroyed, which an interstitial held by its caller can
    // outlive.
    if (sdk && !destroyed) sdk->LoadInterstitial(*this, request);
}

void InterstitialAd::Show() {
    if (sdk && !destroyed) sdk->ShowInterstitial(*this);
}

void InterstitialAd::Destroy() {
    destroyed = true;
    loaded = false;
}

void RewardBasedVideoAd::LoadAd(const AdRequest& request, const std::string& unitId) {
    sdk->LoadRewarded(request, unitId);
}

void RewardBasedVideoAd::Show() { sdk->ShowRewarded(); }

MobileAds::MobileAds(engine::World& w) : world(w), rewarded(std::make_unique<RewardBasedVideoAd>(*this)) {}

// Cuts the back pointers of the interstitials still alive, so their later calls return quietly.
MobileAds::~MobileAds() {
    for (auto& weak : interstitials)
        if (auto ad = weak.lock()) ad->sdk = nullptr;
}

void MobileAds::Initialize(const std::string& id, std::function<void()> onInitialized) {
    appId = id;
    sandbox::Answer(world, 0, [this, onInitialized] {
        initialized = true;
        if (onInitialized) onInitialized();
    });
}

std::shared_ptr<InterstitialAd> MobileAds::CreateInterstitial(const std::string& unitId) {
    auto ad = std::make_shared<InterstitialAd>(*this, unitId);
    // The list holds weak pointers so as not to keep ads alive; dropping expired ones here stops
    // it from growing with each ad created.
    std::erase_if(interstitials, [](const std::weak_ptr<InterstitialAd>& w) { return w.expired(); });
    interstitials.push_back(ad);
    return ad;
}

void MobileAds::LoadInterstitial(InterstitialAd& ad, const AdRequest& request) {
    // Recorded before the outcome is known, so dropped and failed loads appear in Requests() as
    // well.
    requests.push_back(request);
    Outcome o = script.Take("LoadInterstitial");
    if (o.kind == Outcome::Kind::Drop) return;
    // The captured shared pointer keeps the ad alive until the answer, even if the caller lets go
    // of it. The outcome was fixed at the call, but the fill switch is read only when the answer
    // comes.
    sandbox::Answer(world, loadSeconds, [this, o, ad = ad.shared_from_this()] {
        if (ad->destroyed) return;
        if (o.kind != Outcome::Kind::Succeed) ad->OnAdFailedToLoad(o.error.empty() ? "Internal error" : o.error);
        else if (!interstitialFill) ad->OnAdFailedToLoad("No fill");
        else {
            ad->loaded = true;
            ad->OnAdLoaded();
        }
    });
}

void MobileAds::LoadRewarded(const AdRequest& request, const std::string& unitId) {
    requests.push_back(request);
    rewardedUnits.push_back(unitId);
    Outcome o = script.Take("LoadRewarded");
    if (o.kind == Outcome::Kind::Drop) return;
    sandbox::Answer(world, loadSeconds, [this, o] {
        if (o.kind != Outcome::Kind::Succeed) rewarded->OnAdFailedToLoad(o.error.empty() ? "Internal error" : o.error);
        else if (!rewardedFill) rewarded->OnAdFailedToLoad("No fill");
        else {
            rewarded->loaded = true;
            rewarded->OnAdLoaded();
        }
    });
}

void MobileAds::ShowRewarded() {
    // The outcome is taken before the checks, so a show refused for another reason still uses up a
    // scripted entry.
    Outcome o = script.Take("ShowRewarded");
    std::string refusal;
    if (showing.active) refusal = "Another ad is showing";
    else if (!rewarded->loaded) refusal = "Ad is not ready";
    else if (o.kind == Outcome::Kind::Fail) refusal = o.error.empty() ? "Internal error" : o.error;
    if (!refusal.empty()) {
        // An ad refused only because another is on screen stays loaded and can be shown later;
        // after the other refusals it must be loaded again.
        if (refusal != "Another ad is showing") rewarded->loaded = false;
        sandbox::Answer(world, 0, [this, refusal] { rewarded->OnAdFailedToShow(refusal); });
        return;
    }
    if (o.kind == Outcome::Kind::Drop) return;
    // One load is good for one show. A dropped show returns above and leaves the ad loaded.
    rewarded->loaded = false;
    Open(true, nullptr);
}

void MobileAds::ShowInterstitial(InterstitialAd& ad) {
    Outcome o = script.Take("ShowInterstitial");
    std::string refusal;
    if (showing.active) refusal = "Another ad is showing";
    else if (!ad.loaded) refusal = "Ad is not ready";
    else if (o.kind == Outcome::Kind::Fail) refusal = o.error.empty() ? "Internal error" : o.error;
    // Refusals are reported on a later frame, so the ad is kept alive until then. Unlike the
    // rewarded video, a refused interstitial keeps its loaded state.
    auto self = ad.shared_from_this();
    if (!refusal.empty()) {
        sandbox::Answer(world, 0, [self, refusal] {
            if (!self->destroyed) self->OnAdFailedToShow(refusal);
        });
        return;
    }
    if (o.kind == Outcome::Kind::Drop) return;
    ad.loaded = false;
    Open(false, self);
}

void MobileAds::Open(bool rewardedVideo, std::shared_ptr<InterstitialAd> ad) {
    // Set at once, not when the screen appears, so a second show in the same frame is already
    // refused.
    showing.active = true;
    int gen = ++showing.generation;
    showing.rewardedVideo = rewardedVideo;
    showing.interstitial = ad;
    // Copied so that changing `viewer` during a show affects only the next one.
    showing.viewer = viewer;
    // Next frame the ad's screen comes up over the game.
    sandbox::Answer(world, 0, [this, gen] {
        if (!showing.active || showing.generation != gen) return;
        sandbox::DeliverApplicationPause(world, true);
        showing.screen = sandbox::ShowScreen(world, showing.rewardedVideo ? "Rewarded video" : "Interstitial");
        if (showing.rewardedVideo) {
            rewarded->OnAdOpening();
            rewarded->OnAdStarted();
            if (showing.viewer == Viewer::LeaveApplication) rewarded->OnAdLeavingApplication();
        } else if (auto& i = showing.interstitial; i && !i->destroyed) {
            i->OnAdOpening();
            if (showing.viewer == Viewer::LeaveApplication || showing.viewer == Viewer::WatchThenLeave)
                i->OnAdLeavingApplication();
        }
        // Set after the opening events, so a handler that calls FinishShowing only leaves a
        // request, carried out on the next line once all of them have been sent.
        showing.opened = true;
        if (showing.finishWhenOpened) FinishShowing();
        else if (autoFinish)
            sandbox::Answer(world, showSeconds, [this, gen] {
                if (showing.active && showing.generation == gen) FinishShowing();
            });
    });
}

void MobileAds::FinishShowing() {
    // `closing` makes a second call harmless: the reward is paid once, although the ad still
    // counts as showing until the next frame.
    if (!showing.active || showing.closing) return;
    if (!showing.opened) {
        showing.finishWhenOpened = true;
        return;
    }
    int gen = ++showing.generation;  // stops a pending automatic finish
    showing.closing = true;
    if (showing.rewardedVideo) {
        if (showing.viewer == Viewer::WatchToEnd || showing.viewer == Viewer::WatchThenLeave) rewarded->OnAdRewarded(reward);
        if (showing.viewer == Viewer::WatchThenLeave) rewarded->OnAdLeavingApplication();
    }
    // The screen goes on the next frame, then the game resumes.
    sandbox::Answer(world, 0, [this, gen] {
        if (!showing.active || showing.generation != gen) return;
        bool video = showing.rewardedVideo;
        auto ad = std::move(showing.interstitial);
        sandbox::CloseScreen(world, showing.screen);
        // Cleared before OnAdClosed, so its handler sees no ad showing and may open another.
        showing = Showing{};
        // The number must survive the reset. Were it to restart at 0, the next show would be
        // generation 1 again, and the first show's leftover three-second timer would match it and
        // end it early.
        showing.generation = gen;
        if (video) rewarded->OnAdClosed();
        else if (ad && !ad->destroyed) ad->OnAdClosed();
        sandbox::DeliverApplicationPause(world, false);
    });
}

}  // namespace platform::ads
