#pragma once
// The mobile advertising SDK of one world (`world.Service<platform::ads::MobileAds>()`) as a
// sandbox: interstitials and the rewarded video with their load, loaded, failed to load,
// opening, started, reward, closed, leaving-application and failed-to-show events.
//
// Showing an ad covers the game like the real SDK's screen: the engine's pause event
// ("OnApplicationPause" true) goes to every component that registered it, an "SDK Screen"
// placeholder object stands for the ad, and closing resumes the game ("OnApplicationPause"
// false). A rewarded video's reward always comes before the resume.
//
// Controls: fill switches, the player's behaviour in the next shows (`viewer`), how long an ad
// stays on screen (`showSeconds`, world real time; or `autoFinish` off and FinishShowing()),
// and Script() with the operation names "LoadRewarded", "LoadInterstitial" (Fail with the
// SDK's message), "ShowRewarded" and "ShowInterstitial" (Fail: the failed-to-show event).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Object.h"
#include "platform/sandbox/Sandbox.h"

namespace engine {
class World;
class GameObject;
}  // namespace engine

namespace platform::ads {

struct AdRequest {
    std::vector<std::string> keywords;
    std::string gender;  // "Male", "Female" or empty
    class Builder;
};

// AdRequest::Builder().AddKeyword("game").SetGender("Male").Build()
class AdRequest::Builder {
public:
    Builder& AddKeyword(std::string k) {
        r.keywords.push_back(std::move(k));
        return *this;
    }
    Builder& SetGender(std::string g) {
        r.gender = std::move(g);
        return *this;
    }
    AdRequest Build() const { return r; }

private:
    AdRequest r;
};

struct Reward {
    std::string type = "coins";
    double amount = 1;
};

// How the player treats the next ads shown.
enum class Viewer {
    WatchToEnd,        // the video pays its reward, then closes
    CloseEarly,        // closed before the reward
    LeaveApplication,  // follows the advertisement out before the reward
    WatchThenLeave     // reward first, then follows the advertisement
};

class MobileAds;

class InterstitialAd : public std::enable_shared_from_this<InterstitialAd> {
public:
    InterstitialAd(MobileAds& sdk, std::string unitId) : sdk(&sdk), unitId(std::move(unitId)) {}
    sandbox::Event<> OnAdLoaded;
    sandbox::Event<const std::string&> OnAdFailedToLoad;
    sandbox::Event<> OnAdOpening;
    sandbox::Event<> OnAdClosed;
    sandbox::Event<> OnAdLeavingApplication;
    sandbox::Event<const std::string&> OnAdFailedToShow;

    const std::string& UnitId() const { return unitId; }
    void LoadAd(const AdRequest& request);
    bool IsLoaded() const { return loaded && !destroyed; }
    void Show();
    // No event reaches this ad afterwards.
    void Destroy();
    bool IsDestroyed() const { return destroyed; }

private:
    friend class MobileAds;
    MobileAds* sdk;
    std::string unitId;
    bool loaded = false;
    bool destroyed = false;
};

class RewardBasedVideoAd {
public:
    explicit RewardBasedVideoAd(MobileAds& sdk) : sdk(&sdk) {}
    sandbox::Event<> OnAdLoaded;
    sandbox::Event<const std::string&> OnAdFailedToLoad;
    sandbox::Event<> OnAdOpening;
    sandbox::Event<> OnAdStarted;
    sandbox::Event<const Reward&> OnAdRewarded;
    sandbox::Event<> OnAdClosed;
    sandbox::Event<> OnAdLeavingApplication;
    sandbox::Event<const std::string&> OnAdFailedToShow;

    void LoadAd(const AdRequest& request, const std::string& unitId);
    bool IsLoaded() const { return loaded; }
    void Show();

private:
    friend class MobileAds;
    MobileAds* sdk;
    bool loaded = false;
};

class MobileAds {
public:
    explicit MobileAds(engine::World& world);
    ~MobileAds();

    void Initialize(const std::string& appId, std::function<void()> onInitialized = {});
    bool IsInitialized() const { return initialized; }
    const std::string& AppId() const { return appId; }
    void SetiOSAppPauseOnBackground(bool pause) { iosPauseOnBackground = pause; }
    bool IOSAppPauseOnBackground() const { return iosPauseOnBackground; }

    RewardBasedVideoAd& RewardBasedVideo() { return *rewarded; }
    std::shared_ptr<InterstitialAd> CreateInterstitial(const std::string& unitId);

    // Sandbox controls and views.
    sandbox::OutcomeScript& Script() { return script; }
    bool rewardedFill = true;
    bool interstitialFill = true;
    Viewer viewer = Viewer::WatchToEnd;
    double loadSeconds = 0;
    double showSeconds = 3;
    bool autoFinish = true;
    Reward reward;
    bool IsShowing() const { return showing.active; }
    // Ends the ad on screen now, as the player's behaviour says.
    void FinishShowing();
    const std::vector<AdRequest>& Requests() const { return requests; }
    const std::vector<std::string>& RewardedUnitIds() const { return rewardedUnits; }

private:
    friend class InterstitialAd;
    friend class RewardBasedVideoAd;
    struct Showing {
        bool active = false;
        int generation = 0;
        bool rewardedVideo = false;
        std::shared_ptr<InterstitialAd> interstitial;
        Viewer viewer = Viewer::WatchToEnd;
        engine::Ref<engine::GameObject> screen;
        bool opened = false;
        bool finishWhenOpened = false;
        bool closing = false;
    };
    void LoadInterstitial(InterstitialAd& ad, const AdRequest& request);
    void LoadRewarded(const AdRequest& request, const std::string& unitId);
    void ShowRewarded();
    void ShowInterstitial(InterstitialAd& ad);
    void Open(bool rewardedVideo, std::shared_ptr<InterstitialAd> ad);

    engine::World& world;
    sandbox::OutcomeScript script;
    std::unique_ptr<RewardBasedVideoAd> rewarded;
    std::vector<std::weak_ptr<InterstitialAd>> interstitials;
    std::string appId;
    bool initialized = false;
    bool iosPauseOnBackground = false;
    Showing showing;
    std::vector<AdRequest> requests;
    std::vector<std::string> rewardedUnits;
};

}  // namespace platform::ads
