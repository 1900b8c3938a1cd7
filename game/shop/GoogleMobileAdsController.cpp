/*
 * Loads and shows interstitials and rewarded videos, and reports how each show ended. SetID must
 * run first: it fills the ids, hooks the video's events and starts the first loads. A show request
 * uses an ad that is ready, or sets a "show after loaded" flag that the load event picks up. For
 * rewarded videos the SDK events mostly just set flags, and a few methods turn those flags into
 * one answer: the close or resume path, the one-second failure poll and the load timeout.
 */
#include "game/shop/GoogleMobileAdsController.h"
#include "game/shop/ShopUi.h"

#include "engine/Engine.h"
#include "game/foundation/DialogController.h"
#include "platform/attribution/Attribution.h"

namespace game::shop {

using platform::ads::AdRequest;

void GoogleMobileAdsController::RegisterOps(engine::OpRegistrar<GoogleMobileAdsController>& ops) {
    // InvokeRepeating and CancelInvoke find the method by this string, so the name must match in
    // all those places.
    ops.Add("WaitingForLoadRewaredVideoFailed", &GoogleMobileAdsController::WaitingForLoadRewaredVideoFailed);
    ops.Add("OnApplicationPause", &GoogleMobileAdsController::OnApplicationPause);
}

platform::ads::MobileAds& GoogleMobileAdsController::Sdk() { return GetWorld().Service<platform::ads::MobileAds>(); }

// The rewarded video belongs to the SDK service, not to this component, so its handlers are
// removed by hand.
void GoogleMobileAdsController::OnDestroy() {
    DetachRewardedHandlers();
    if (interstitial) interstitial->Destroy();
}

void GoogleMobileAdsController::SetID() {
    GetWorld().GetLog().Info("SetID !!");
    appID = androidAppID;
    bannerID = androidBannerID;
    interstitialID = androidInterstitialID;
    rewardedVideoID = androidRewardedVideoID;
    Sdk().SetiOSAppPauseOnBackground(true);
    Sdk().Initialize(appID);
    // Handlers go on before the first load, so that its events are not missed. The ids must be set
    // by now too, since both requests read them.
    AttachRewardedHandlers();
    RequestInterstitial();
    RequestRewardBasedVideo();
}

AdRequest GoogleMobileAdsController::CreateAdRequest() {
    // No demographic targeting: the game knows nothing true and consented about the player.
    return AdRequest::Builder().AddKeyword("game").Build();
}

void GoogleMobileAdsController::RequestInterstitial() {
    if (interstitial) interstitial->Destroy();
    interstitial = Sdk().CreateInterstitial(interstitialID);
    engine::Ref<GoogleMobileAdsController> self(this);
    // Held weakly because the ad stores handlers that capture this pointer; a shared one would
    // make the ad keep itself alive.
    std::weak_ptr<platform::ads::InterstitialAd> ad = interstitial;
    // Events of an ad that has since been replaced are ignored.
    auto current = [self, ad]() -> GoogleMobileAdsController* {
        auto* me = self.Get();
        return me && me->interstitial && me->interstitial == ad.lock() ? me : nullptr;
    };
    interstitial->OnAdLoaded.Add([current] {
        if (auto* me = current()) {
            // The flag is set only when a ShowInterstitial call is waiting. An ad loaded ahead of
            // need just stays ready.
            if (me->showInterstitialAfterLoaded) me->interstitial->Show();
            me->showInterstitialAfterLoaded = false;
        }
    });
    interstitial->OnAdFailedToLoad.Add([current](const std::string& message) {
        if (auto* me = current()) {
            // Only a waiting caller hears of a failed load; a failed preload is logged, and the
            // next ShowInterstitial asks for a new ad.
            if (me->showInterstitialAfterLoaded) Fail(me->onInterstitialFailed, "the interstitial failed to load: " + message);
            me->showInterstitialAfterLoaded = false;
            me->GetWorld().GetLog().Info("HandleInterstitialFailedToLoad event received with message: " + message);
        }
    });
    interstitial->OnAdOpening.Add([current] {
        if (auto* me = current()) me->GetWorld().GetLog().Info("HandleInterstitialOpened event received");
    });
    interstitial->OnAdLeavingApplication.Add([current] {
        if (auto* me = current()) me->GetWorld().GetLog().Info("HandleInterstitialLeftApplication event received");
    });
    interstitial->OnAdFailedToShow.Add([current](const std::string& message) {
        if (auto* me = current()) {
            me->GetWorld().GetLog().Info("HandleInterstitialFailedToShow event received with message: " + message);
            Fail(me->onInterstitialFailed, "the interstitial failed to show: " + message);
        }
    });
    interstitial->OnAdClosed.Add([current] {
        if (auto* me = current()) {
            if (me->onInterstitialCompleted) me->onInterstitialCompleted();
            // The closed ad has been used, so the next one starts loading now.
            me->RequestInterstitial();
        }
    });
    interstitial->LoadAd(CreateAdRequest());
}

void GoogleMobileAdsController::RequestRewardBasedVideo() {
    Sdk().RewardBasedVideo().LoadAd(CreateAdRequest(), rewardedVideoID);
}

void GoogleMobileAdsController::ShowInterstitial(Action onComplete, OnFail onFail) {
    onInterstitialCompleted = std::move(onComplete);
    onInterstitialFailed = std::move(onFail);
    showInterstitialAfterLoaded = false;
    if (interstitial && interstitial->IsLoaded()) {
        interstitial->Show();
        return;
    }
    // Set before the request, so that a load answering at once is still shown. The request also
    // replaces an ad that is still loading.
    showInterstitialAfterLoaded = true;
    RequestInterstitial();
    GetWorld().GetLog().Info("Interstitial is not ready yet");
}

void GoogleMobileAdsController::AttachRewardedHandlers() {
    // Keeps a second SetID from hooking the events twice, which would run each handler two times
    // per event.
    if (handlersAttached) return;
    handlersAttached = true;
    auto& video = Sdk().RewardBasedVideo();
    engine::Ref<GoogleMobileAdsController> self(this);
    // DetachRewardedHandlers finds each token by its position, so a handler added or moved here
    // needs the same change in the indices there.
    rewardedTokens.push_back(video.OnAdLoaded.Add([self] {
        auto* me = self.Get();
        if (!me) return;
        me->CloseOwnLoadingAlert();
        if (!me->showRewardedVideoAfterLoaded) return;
        me->showRewardedVideoAfterLoaded = false;
        // Set before Show, because DeliverRewardedOutcome ignores a close that arrives while this
        // flag is false.
        me->isWaitingForRewardedVideoClosed = true;
        me->isLoadRewardedVideoFailed = false;
        me->CancelInvoke("WaitingForLoadRewaredVideoFailed");
        me->Sdk().RewardBasedVideo().Show();
    }));
    rewardedTokens.push_back(video.OnAdFailedToLoad.Add([self](const std::string& message) {
        auto* me = self.Get();
        if (!me) return;
        me->CloseOwnLoadingAlert();
        // The caller is not answered here: the next tick of WaitingForLoadRewaredVideoFailed sees
        // the flag and does it. A failed preload leaves the flag alone, as nobody waits for it.
        if (me->showRewardedVideoAfterLoaded) me->isLoadRewardedVideoFailed = true;
        me->GetWorld().GetLog().Info("HandleRewardBasedVideoFailedToLoad event received with message: " + message);
    }));
    auto opened = [self] {
        if (auto* me = self.Get()) me->CloseOwnLoadingAlert();
    };
    rewardedTokens.push_back(video.OnAdOpening.Add(opened));
    rewardedTokens.push_back(video.OnAdStarted.Add(opened));
    rewardedTokens.push_back(video.OnAdRewarded.Add([self](const platform::ads::Reward&) {
        // Only noted here; the caller is answered when the video closes or the game resumes.
        if (auto* me = self.Get()) me->isGotRewardedVideo = true;
    }));
    rewardedTokens.push_back(video.OnAdLeavingApplication.Add([self] {
        if (auto* me = self.Get()) me->isWaitingForRewardedVideoClosed = true;
    }));
    // Answered on the close, so a show that never pauses the game is answered too; the
    // resume that follows finds nothing left to deliver.
    rewardedTokens.push_back(video.OnAdClosed.Add([self] {
        if (auto* me = self.Get()) me->DeliverRewardedOutcome();
    }));
    rewardedTokens.push_back(video.OnAdFailedToShow.Add([self](const std::string& message) {
        auto* me = self.Get();
        if (!me) return;
        me->GetWorld().GetLog().Info("HandleRewardBasedVideoFailedToShow event received with message: " + message);
        // With no video awaiting its close, there is no request for this event to answer.
        if (!me->isWaitingForRewardedVideoClosed) return;
        me->isWaitingForRewardedVideoClosed = false;
        me->CloseOwnLoadingAlert();
        me->AnswerRewarded(false, "the rewarded video failed to show: " + message);
        me->RequestRewardBasedVideo();
    }));
}

void GoogleMobileAdsController::DetachRewardedHandlers() {
    if (!handlersAttached) return;
    handlersAttached = false;
    auto& video = Sdk().RewardBasedVideo();
    // The tokens were taken in this order.
    auto remove = [&](auto& event, size_t i) {
        if (i < rewardedTokens.size()) event.Remove(rewardedTokens[i]);
    };
    remove(video.OnAdLoaded, 0);
    remove(video.OnAdFailedToLoad, 1);
    remove(video.OnAdOpening, 2);
    remove(video.OnAdStarted, 3);
    remove(video.OnAdRewarded, 4);
    remove(video.OnAdLeavingApplication, 5);
    remove(video.OnAdClosed, 6);
    remove(video.OnAdFailedToShow, 7);
    rewardedTokens.clear();
}

void GoogleMobileAdsController::ShowRewardBasedVideo(Action onComplete, OnFail onFail) {
    engine::World* world = &GetWorld();
    if (isWaitingForRewardedVideoClosed) {
        // The video on screen answers the request that showed it; this one is refused, on the
        // next frame as any other answer.
        GetWorld().GetLog().Info("Reward based video ad is already on screen");
        world->Post([onFail] { Fail(onFail, "a rewarded video is already on screen"); });
        return;
    }
    // The view is tracked inside the completion, so a video closed without its reward is not
    // counted. The world is captured directly, so this callback does not depend on the component.
    onRewardedVideoCompleted = [world, onComplete] {
        world->Service<platform::attribution::Attribution>().TrackEvent("af_ad_view");
        if (onComplete) onComplete();
    };
    onRewardedVideoFailed = std::move(onFail);
    showRewardedVideoAfterLoaded = false;
    // A reward flag left from the previous video would make this one pay even if it were closed
    // early.
    isGotRewardedVideo = false;
    isLoadRewardedVideoFailed = false;
    CancelInvoke("WaitingForLoadRewaredVideoFailed");
    ++pendingShow;
    if (Sdk().RewardBasedVideo().IsLoaded()) {
        isWaitingForRewardedVideoClosed = true;
        Sdk().RewardBasedVideo().Show();
        return;
    }
    if (!loadingShown) DialogController::ShowLoadingAlertDialog(Term("Ads/LoadingVideo"), false);
    loadingShown = true;
    // Set before the load is requested, so that a load answering at once is shown.
    showRewardedVideoAfterLoaded = true;
    InvokeRepeating("WaitingForLoadRewaredVideoFailed", 1, 1);
    RequestRewardBasedVideo();
    GetWorld().GetLog().Info("Reward based video ad is not ready yet");
    // A load that never answers still ends the request.
    engine::Ref<GoogleMobileAdsController> self(this);
    int mine = pendingShow;
    Delay(
        rewardedVideoLoadTimeout,
        [self, mine] {
            auto* me = self.Get();
            // The timer acts only for the show that started it. If show 3 has finished and show 4
            // is loading, the timer of show 3 finds 4 in pendingShow and stops; a video that has
            // already loaded has cleared the flag.
            if (!me || me->pendingShow != mine || !me->showRewardedVideoAfterLoaded) return;
            me->GetWorld().GetLog().Info("Reward based video ad did not load in time");
            // With the flag cleared, a video that loads late is kept ready instead of appearing
            // unasked.
            me->showRewardedVideoAfterLoaded = false;
            me->isLoadRewardedVideoFailed = false;
            me->CancelInvoke("WaitingForLoadRewaredVideoFailed");
            me->CloseOwnLoadingAlert();
            me->AnswerRewarded(false, "the rewarded video did not load in time");
        },
        true);
}

// Runs every second while a show waits for its load. It does nothing until a failure is flagged,
// then answers the caller and cancels its own repetition.
void GoogleMobileAdsController::WaitingForLoadRewaredVideoFailed() {
    if (!isLoadRewardedVideoFailed) return;
    if (showRewardedVideoAfterLoaded) {
        showRewardedVideoAfterLoaded = false;
        AnswerRewarded(false, "the rewarded video failed to load");
    }
    isLoadRewardedVideoFailed = false;
    CancelInvoke("WaitingForLoadRewaredVideoFailed");
}

void GoogleMobileAdsController::OnApplicationPause(bool paused) {
    if (!paused) DeliverRewardedOutcome();
}

void GoogleMobileAdsController::DeliverRewardedOutcome() {
    if (!isWaitingForRewardedVideoClosed) return;
    // Cleared before the answer for two reasons: the second of close and resume then finds nothing
    // to do, and a callback that asks for another video is not refused as already on screen.
    isWaitingForRewardedVideoClosed = false;
    CloseOwnLoadingAlert();
    AnswerRewarded(isGotRewardedVideo, "the rewarded video was closed before its reward");
    RequestRewardBasedVideo();
    GetWorld().GetLog().Info("HandleRewardBasedVideoClosed event received");
}

void GoogleMobileAdsController::AnswerRewarded(bool ok, const std::string& reason) {
    // Both callbacks are taken out of the members before either runs, because a callback may
    // request another video and store new ones; clearing afterwards would wipe those.
    Action done = std::move(onRewardedVideoCompleted);
    OnFail failed = std::move(onRewardedVideoFailed);
    onRewardedVideoCompleted = nullptr;
    onRewardedVideoFailed = nullptr;
    if (!ok) Fail(failed, reason);
    else if (done) done();
}

void GoogleMobileAdsController::CloseOwnLoadingAlert() {
    // Closes the alert only if this component opened it, so an alert opened by other code stays
    // up.
    if (!loadingShown) return;
    loadingShown = false;
    DialogController::CloseLoadingAlertDialog();
}

}  // namespace game::shop
