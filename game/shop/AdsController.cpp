/*
 * Loads the advertising settings, passes their ad IDs on to GoogleMobileAdsController and decides
 * when the menu interstitial is due. baseData is the shared state: GetBaseDataOnServer fills it,
 * and the country and menu checks read it. Until then its defaults keep the menu switch off, so
 * CheckAndShowAdsInMenu returns false. Both show methods hand straight over to
 * GoogleMobileAdsController.
 */
#include "game/shop/AdsController.h"

#include <algorithm>

#include "game/backend/GeoDataController.h"
#include "game/backend/RecordLoading.h"
#include "game/backend/StatsDataController.h"
#include "game/character/CharacterDataController.h"
#include "game/shop/GoogleMobileAdsController.h"

namespace game::shop {

void AdsController::GetBaseDataOnServer(Action onComplete, OnFail onFail) {
    LoadTitleTable(*this, &AdsController::baseData, {"AdsController", KEYBASEDATAONSERVER, TableNeed::Required, false},
                   [onComplete] {
                       auto* ads = GoogleMobileAdsController::Instance();
                       const BaseData& b = Instance()->baseData;
                       ads->androidAppID = b.androidAppID;
                       ads->androidBannerID = b.androidBannerID;
                       ads->androidInterstitialID = b.androidInterstitialID;
                       ads->androidRewardedVideoID = b.androidRewardedVideoID;
                       ads->iosAppID = b.iosAppID;
                       ads->iosBannerID = b.iosBannerID;
                       ads->iosInterstitialID = b.iosInterstitialID;
                       ads->iosRewardedVideoID = b.iosRewardedVideoID;
                       // All the IDs are in place before SetID runs, and onComplete comes last, so
                       // the caller continues after both.
                       ads->SetID();
                       if (onComplete) onComplete();
                   },
                   std::move(onFail));
}

bool AdsController::AvailableCountry() {
    const auto& list = baseData.AvailableCountries;
    // An empty list means no restriction by country, not that ads are off.
    if (list.empty()) return true;
    // The character's country; until the character record is read, the one the login found.
    std::string code = character::CharacterDataController::Instance()->currentCharacterData.CountryCode;
    if (code.empty()) code = GeoDataController::Instance()->geoData.countryCode;
    // The match is exact and case-sensitive. If both sources gave an empty code, a list of real
    // codes yields false.
    return std::find(list.begin(), list.end(), code) != list.end();
}

bool AdsController::CheckAndShowAdsInMenu() {
    // A frequency of 0 or less never shows (no division by it).
    if (!baseData.ShowAdsInMenu || baseData.FrequencyShowAdsInMenu <= 0 || !AvailableCountry()) return false;
    // With a frequency of 3, counts 3, 6 and 9 pass, and so does 0.
    if (StatsDataController::OpenMenuTimes() % baseData.FrequencyShowAdsInMenu != 0) return false;
    ShowInterstitialAd();
    return true;
}

void AdsController::ShowInterstitialAd() { GoogleMobileAdsController::Instance()->ShowInterstitial(); }

void AdsController::ShowRewardedVideo(Action onComplete, OnFail onFail) {
    GoogleMobileAdsController::Instance()->ShowRewardBasedVideo(std::move(onComplete), std::move(onFail));
}

}  // namespace game::shop
