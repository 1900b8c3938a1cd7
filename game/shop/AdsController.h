#pragma once
// The game's advertising: the settings "AdsSetting" read at login, the main menu interstitial
// under its switch, country list and frequency, and the one rewarded video contract every
// feature uses (`ShowRewardedVideo`: exactly one of the two callbacks answers a request).
#include <string>
#include <vector>

#include "game/economy/EconomyGateway.h"
#include "game/foundation/OnFail.h"
#include "game/foundation/Record.h"
#include "game/foundation/Singleton.h"

namespace game::shop {

using economy::Action;

class AdsController : public Singleton<AdsController> {
    VEX_COMPONENT(AdsController, Singleton<AdsController>)
public:
    static void RegisterOps(engine::OpRegistrar<AdsController>&) {}

    static constexpr const char* KEYBASEDATAONSERVER = "AdsSetting";

    struct BaseData {
        bool ShowAdsAfterCompleteMatch = false;
        int Frequency = 0;
        bool ShowAdsInMenu = false;
        int FrequencyShowAdsInMenu = 0;
        bool ShowAdsWhenOpenBox = false;
        bool ShowGetFreeGemOfferWallButton = false;
        std::vector<int> GemGetWhenWatchVideoAd{1, 1, 1, 2, 2, 3};
        std::string Network = "Admob";
        std::vector<std::string> AvailableCountries;
        std::string androidAppID, androidBannerID, androidInterstitialID, androidRewardedVideoID;
        std::string iosAppID, iosBannerID, iosInterstitialID, iosRewardedVideoID;
        VEX_RECORD(BaseData, VEX_FIELD(ShowAdsAfterCompleteMatch), VEX_FIELD(Frequency), VEX_FIELD(ShowAdsInMenu),
                   VEX_FIELD(FrequencyShowAdsInMenu), VEX_FIELD(ShowAdsWhenOpenBox),
                   VEX_FIELD(ShowGetFreeGemOfferWallButton), VEX_FIELD(GemGetWhenWatchVideoAd), VEX_FIELD(Network),
                   VEX_FIELD(AvailableCountries), VEX_FIELD(androidAppID), VEX_FIELD(androidBannerID),
                   VEX_FIELD(androidInterstitialID), VEX_FIELD(androidRewardedVideoID), VEX_FIELD(iosAppID),
                   VEX_FIELD(iosBannerID), VEX_FIELD(iosInterstitialID), VEX_FIELD(iosRewardedVideoID))
    };

    void GetBaseDataOnServer(Action onComplete = nullptr, OnFail onFail = nullptr);
    bool AvailableCountry();
    bool CheckAndShowAdsInMenu();
    void ShowInterstitialAd();
    void ShowRewardedVideo(Action onComplete, OnFail onFail);

    BaseData baseData;
};

}  // namespace game::shop
