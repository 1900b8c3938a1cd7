#pragma once
// The player's country, decided once per sign-in attempt before the backend sign-in, and the
// country list other parts draw random countries from (text resource "Countries").
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/World.h"
#include "game/foundation/Record.h"
#include "game/foundation/Singleton.h"

namespace game {

class GeoDataController : public Singleton<GeoDataController> {
    VEX_COMPONENT(GeoDataController, Singleton<GeoDataController>)

public:
    // Only the country is kept: the city, position and zone the service also answers are
    // never used, so they are not stored.
    struct GeoData {
        std::string country;
        std::string countryCode;
    };
    struct CountryData {
        std::string Name;
        std::string Code;
        VEX_RECORD(CountryData, VEX_FIELD(Name), VEX_FIELD(Code))
    };
    struct Countries {
        std::vector<CountryData> ListCountry;
        VEX_RECORD(Countries, VEX_FIELD(ListCountry))
    };

    // Used when even the country list is empty or unreadable.
    static constexpr const char* kFallbackCountryCode = "US";

    struct Statics {
        // The lookup gives up after this many seconds and takes the fallbacks.
        double lookupTimeout = 5;
        // Device region and system language as two-letter codes; empty when unknown. Null:
        // the region comes from the web settings' device region and the language from the
        // device's system language.
        std::function<std::string()> deviceRegion;
        std::function<std::string()> systemLanguage2LetterCode;
    };
    static Statics& S() { return StaticsOf<GeoDataController>(); }

    static void RegisterOps(engine::OpRegistrar<GeoDataController>&) {}

    // The country a system-language code stands for where the two differ ("SV" Swedish gives
    // "SE", "EN" gives "US"); any other code unchanged.
    static std::string CountryOfLanguage(const std::string& languageCode);

    // Starts a lookup; onComplete runs exactly once when it has ended, whatever the outcome.
    // A call while a lookup runs joins it (both callers are answered by its result).
    void GetGeoData(std::function<void()> onComplete);
    void GetCountries();
    bool IsLookingUp() const { return lookingUp; }

    GeoData geoData;
    Countries countries;

private:
    void Finish(const std::string& replyText, const std::string& error);
    // A two-letter code present in the country list, upper-cased; empty otherwise.
    std::string ValidCode(const std::string& code) const;

    bool lookingUp = false;
    std::vector<std::function<void()>> onGetDeoDataComplete;
};

}  // namespace game
