#include "game/backend/GeoDataController.h"

#include <cctype>

#include "engine/Engine.h"
#include "engine/web/WebClient.h"
#include "game/foundation/LanguageHelper.h"

namespace game {

namespace {

std::string Upper2(const std::string& code) {
    if (code.size() != 2) return {};
    std::string out;
    for (char c : code) {
        if (!std::isalpha(static_cast<unsigned char>(c)) || static_cast<unsigned char>(c) > 0x7f) return {};
        out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return out;
}

// The system-language codes that are not the code of the language's own country (several name
// another country: "SV" is El Salvador, "IN" India), as the country the language stands for.
constexpr std::pair<const char*, const char*> kLanguageCountries[] = {
    {"AF", "ZA"}, {"AR", "SA"}, {"CA", "ES"}, {"CS", "CZ"}, {"DA", "DK"}, {"EL", "GR"}, {"EN", "US"},
    {"ET", "EE"}, {"EU", "ES"}, {"IN", "ID"}, {"IW", "IL"}, {"JA", "JP"}, {"KO", "KR"}, {"SH", "RS"},
    {"SL", "SI"}, {"SV", "SE"}, {"UK", "UA"}, {"VI", "VN"}, {"ZH", "CN"}};

}  // namespace

std::string GeoDataController::CountryOfLanguage(const std::string& languageCode) {
    std::string up = Upper2(languageCode);
    for (const auto& [language, country] : kLanguageCountries)
        if (up == language) return country;
    return languageCode;
}

void GeoDataController::GetCountries() {
    engine::World& world = engine::CurrentWorld();
    // A list registered under its name wins; else the content file. Only the one looked up is
    // read, so a present list never logs a missing one.
    engine::Resources& resources = world.GetResources();
    std::optional<std::string> text =
        resources.LoadText(resources.HasRegisteredText("Countries") ? "Countries" : "texts/Countries");
    if (!text) {
        world.GetLog().Error("GeoDataController: the text resource \"Countries\" is missing");
        countries = {};
        return;
    }
    std::string error;
    std::optional<Json> json = ParseJson(*text, &error);
    std::optional<Countries> parsed = json ? FromJson<Countries>(*json, &error) : std::nullopt;
    if (!parsed) {
        world.GetLog().Error("GeoDataController: \"Countries\" is not a country list: " + error);
        countries = {};
        return;
    }
    countries = std::move(*parsed);
}

std::string GeoDataController::ValidCode(const std::string& code) const {
    std::string up = Upper2(code);
    if (up.empty()) return {};
    for (const CountryData& c : countries.ListCountry)
        if (Upper2(c.Code) == up) return up;
    return {};
}

void GeoDataController::GetGeoData(std::function<void()> onComplete) {
    engine::World& world = engine::CurrentWorld();
    GetCountries();
    world.GetLog().Info("GetGeoData");
    if (onComplete) onGetDeoDataComplete.push_back(std::move(onComplete));
    if (lookingUp) return;  // joins the lookup under way
    lookingUp = true;

    auto& web = world.Service<engine::web::WebClient>();
    auto req = web.Get(web.Settings().geolocationAddress, S().lookupTimeout);
    engine::Ref<GeoDataController> self(this);
    std::weak_ptr<engine::web::WebRequest> weak = req;
    req->OnCompleted([self, weak] {
        GeoDataController* me = self.Get();
        auto r = weak.lock();
        if (!me || !r) return;
        me->Finish(std::string(r->Text()), r->IsError() ? r->Error() : std::string());
    });
}

void GeoDataController::Finish(const std::string& replyText, const std::string& error) {
    engine::World& world = engine::CurrentWorld();
    std::string code;
    std::optional<Json> reply;
    if (error.empty()) {
        reply = ParseJson(replyText);
        if (!reply || !reply->is_object()) reply.reset();
    }
    if (reply) {
        auto text = [&](const char* key) -> std::string {
            auto it = reply->find(key);
            if (it == reply->end() || it->is_null()) return {};
            return it->is_string() ? it->get<std::string>() : it->dump();
        };
        geoData.country = text("country");
        code = text("countryCode");
    } else {
        // A request error, and equally a reply that is not a JSON object.
        world.GetLog().Info("Ooops, something went wrong...Try get GEO Data by System...");
        code = S().deviceRegion ? S().deviceRegion() : world.Service<engine::web::WebClient>().Settings().deviceRegion;
        if (code.empty())
            code = CountryOfLanguage(S().systemLanguage2LetterCode ? S().systemLanguage2LetterCode()
                                                                   : LanguageHelper::Get2LetterISOCodeFromSystemLanguage());
    }
    // The answer reaches other players and resource names: only a listed two-letter code stands.
    code = ValidCode(code);
    if (code.empty()) {
        const auto& list = countries.ListCountry;
        code = list.empty() ? std::string() : Upper2(list[size_t(world.GetRandom().Range(0, int(list.size())))].Code);
        if (code.empty()) code = kFallbackCountryCode;
    }
    geoData.countryCode = code;

    lookingUp = false;
    std::vector<std::function<void()>> callers;
    callers.swap(onGetDeoDataComplete);
    for (auto& fn : callers) fn();
}

}  // namespace game
