#pragma once
// The wrapper of the advertising SDK: keeps one interstitial and the rewarded video loaded,
// shows them, and turns the SDK's events into the callers' callbacks. A rewarded video request
// is answered exactly once: on the video's close (or the return to the game, whichever comes
// first), on a load failure, a failure to show, or when loading takes too long.
#include <functional>
#include <memory>
#include <string>

#include "engine/Component.h"
#include "game/economy/EconomyGateway.h"
#include "game/foundation/OnFail.h"
#include "game/foundation/Singleton.h"
#include "platform/ads/MobileAds.h"

namespace game::shop {

using economy::Action;

class GoogleMobileAdsController : public Singleton<GoogleMobileAdsController> {
    VEX_COMPONENT(GoogleMobileAdsController, Singleton<GoogleMobileAdsController>)
public:
    static void RegisterOps(engine::OpRegistrar<GoogleMobileAdsController>& ops);

    void SetID();
    void RequestInterstitial();
    void RequestRewardBasedVideo();
    platform::ads::AdRequest CreateAdRequest();
    void ShowInterstitial(Action onComplete = nullptr, OnFail onFail = nullptr);
    void ShowRewardBasedVideo(Action onComplete, OnFail onFail);
    void WaitingForLoadRewaredVideoFailed();
    void OnApplicationPause(bool paused);
    void OnDestroy() override;

    std::shared_ptr<platform::ads::InterstitialAd> interstitial;
    std::string androidAppID, androidBannerID, androidInterstitialID, androidRewardedVideoID;
    std::string iosAppID, iosBannerID, iosInterstitialID, iosRewardedVideoID;
    std::string appID, bannerID, interstitialID, rewardedVideoID;
    Action onInterstitialCompleted;
    OnFail onInterstitialFailed;
    bool showInterstitialAfterLoaded = false;
    Action onRewardedVideoCompleted;
    OnFail onRewardedVideoFailed;
    bool showRewardedVideoAfterLoaded = false;
    bool isGotRewardedVideo = false;
    bool isWaitingForRewardedVideoClosed = false;
    bool isLoadRewardedVideoFailed = false;
    // Seconds of real time a pending show waits for its video to load before it gives up.
    float rewardedVideoLoadTimeout = 15;

private:
    platform::ads::MobileAds& Sdk();
    void AttachRewardedHandlers();
    void DetachRewardedHandlers();
    // Delivers the outcome of the video on screen, once.
    void DeliverRewardedOutcome();
    // Runs and clears the request's failure (saying why) or completion.
    void AnswerRewarded(bool ok, const std::string& reason = "");
    void CloseOwnLoadingAlert();

    std::vector<int> rewardedTokens;
    bool handlersAttached = false;
    bool loadingShown = false;  // "Loading Ads Video..." opened by this component
    int pendingShow = 0;        // numbers the shows waiting for a load
};

}  // namespace game::shop
