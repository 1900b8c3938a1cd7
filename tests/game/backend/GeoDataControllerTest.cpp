/*
 * Tests how a player's country is found. The fixture sets up a world with a country list, a route
 * stands in for the geolocation service, and a lookup steps the world until its callback has run.
 * A usable reply names a listed country. A failed or unreadable reply leads to the device region
 * and then to the language, while a reply whose code is empty or unlisted leads to a random listed
 * country, or to a fixed code if there is no list. Routes and settings must be in place before the
 * lookup starts.
 */
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/web/WebClient.h"
#include "game/backend/GeoDataController.h"
#include "support/Harness.h"

using namespace game;

namespace {

const char* kCountries = R"({"ListCountry":[{"Name":"Vietnam","Code":"VN"},{"Name":"Japan","Code":"JP"}]})";

struct GeoFixture {
    vtest::TestWorld tw;
    int completions = 0;
    // Passing null registers no list, which leaves the game's own content file to be read.
    GeoFixture(const char* countries = kCountries) {
        auto use = tw.Use();
        if (countries) tw->GetResources().RegisterText("Countries", countries);
    }
    engine::web::WebClient& Web() { return tw->Service<engine::web::WebClient>(); }
    void Answer(engine::web::WebResponse response) {
        auto use = tw.Use();
        Web().RouteFixed(Web().Settings().geolocationAddress, std::move(response));
    }
    // Starts one lookup, waits for its callback and returns a copy of the result. The wait uses
    // EXPECT because ASSERT cannot be used in a function that returns a value.
    GeoDataController::GeoData Lookup() {
        auto use = tw.Use();
        GeoDataController* geo = GeoDataController::Instance();
        geo->GetGeoData([this] { ++completions; });
        EXPECT_TRUE(tw.RunUntil([&] { return completions > 0; }, 300));
        return geo->geoData;
    }
};

}  // namespace

TEST(GeoDataController, TheServiceAnswerIsTakenWhenItNamesAListedCountry) {
    GeoFixture f;
    f.Answer({200, R"({"country":"Japan","countryCode":"jp","city":"Osaka","lat":34.6,"lon":135.5,"timezone":"Asia/Tokyo"})", ""});
    auto geo = f.Lookup();
    // The service sent "jp"; the code is raised to upper case before it is matched and stored.
    EXPECT_EQ(geo.countryCode, "JP");
    EXPECT_EQ(geo.country, "Japan");
    EXPECT_EQ(f.completions, 1);
    EXPECT_TRUE(f.tw.Log().Has("GetGeoData"));
}

TEST(GeoDataController, RequestErrorsAndBadRepliesFallBackToTheDeviceThenTheLanguage) {
    // The region is tried before the language, so the first row gives VN although its language
    // points to Japan. The reply "[1,2]" is valid JSON but not an object, and it counts as a bad
    // reply just like "not json".
    struct Case {
        engine::web::WebResponse reply;
        std::string region, language, expected;
    };
    const Case cases[] = {
        {{0, "", "Could not resolve host"}, "VN", "JA", "VN"},
        {{0, "", "Could not resolve host"}, "", "jp", "JP"},
        // A language code stands for its country, not for the country that shares its letters.
        {{0, "", "Could not resolve host"}, "", "JA", "JP"},
        {{0, "", "Could not resolve host"}, "", "VI", "VN"},
        {{200, "[1,2]", ""}, "VN", "", "VN"},
        {{200, "not json", ""}, "JP", "", "JP"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply.bytes + c.reply.error);
        GeoFixture f;
        {
            auto use = f.tw.Use();
            // Capturing the case by reference is fine here because the fixture is destroyed at the
            // end of each pass, before the case goes.
            GeoDataController::S().deviceRegion = [&] { return c.region; };
            GeoDataController::S().systemLanguage2LetterCode = [&] { return c.language; };
        }
        f.Answer(c.reply);
        EXPECT_EQ(f.Lookup().countryCode, c.expected);
        EXPECT_TRUE(f.tw.Log().Has("Ooops, something went wrong...Try get GEO Data by System..."));
    }
}

TEST(GeoDataController, EmptyOrUnlistedCodesTakeARandomListedCountry) {
    // The last reply has a number where the code should be a string. It is treated like an
    // unlisted code, not like a failed request.
    const char* replies[] = {R"({"country":"Nowhere","countryCode":""})", R"({"country":"X","countryCode":"ZZ"})",
                             R"({"country":"X","countryCode":"<b>"})", R"({"country":"X","countryCode":12})"};
    for (const char* reply : replies) {
        SCOPED_TRACE(reply);
        GeoFixture f;
        f.Answer({200, reply, ""});
        auto geo = f.Lookup();
        // The pick is random, so either listed code is right.
        EXPECT_TRUE(geo.countryCode == "VN" || geo.countryCode == "JP") << geo.countryCode;
    }
}

TEST(GeoDataController, AnEmptyOrMissingListFallsBackToAFixedCode) {
    // One list is well formed but empty, the other cannot be parsed. Neither leaves a country to
    // pick from.
    const char* lists[] = {R"({"ListCountry":[]})", "{broken"};
    for (const char* list : lists) {
        GeoFixture f(list);
        f.Answer({200, R"({"countryCode":""})", ""});
        EXPECT_EQ(f.Lookup().countryCode, GeoDataController::kFallbackCountryCode);
    }
}

TEST(GeoDataController, AHangingServiceTimesOutAndOverlappingCallsAreEachAnsweredOnce) {
    GeoFixture f;
    int first = 0, second = 0;
    {
        auto use = f.tw.Use();
        GeoDataController::S().lookupTimeout = 2;
        GeoDataController::S().deviceRegion = [] { return std::string("VN"); };
        // The route takes the request and drops the sink without finishing it, so only the timeout
        // can end the lookup.
        f.Web().Route(f.Web().Settings().geolocationAddress,
                      [](const engine::web::WebRequestData&, std::shared_ptr<engine::web::WebReplySink>) {});
        GeoDataController::Instance()->GetGeoData([&] { ++first; });
        GeoDataController::Instance()->GetGeoData([&] { ++second; });
    }
    f.tw.StepSeconds(1);
    // After 1 second of the 2 second timeout neither callback has run. The next 3 seconds pass it,
    // and both callers are answered although their calls overlapped.
    EXPECT_EQ(first + second, 0);
    f.tw.StepSeconds(3);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    auto use = f.tw.Use();
    EXPECT_EQ(GeoDataController::Instance()->geoData.countryCode, "VN");
}

TEST(GeoDataController, TheShippedCountryListReads) {
    vtest::TestWorld tw;
    auto use = tw.Use();
    GeoDataController::Instance()->GetCountries();
    EXPECT_GT(GeoDataController::Instance()->countries.ListCountry.size(), 20u);
}

TEST(GeoDataController, LanguageCodesNameTheirOwnCountry) {
    // Some of these letters mean another country when read as a country code: IN is India, but as
    // a language it leads to ID. An empty language gives an empty country.
    const std::pair<const char*, const char*> cases[] = {{"SV", "SE"}, {"IN", "ID"}, {"UK", "UA"}, {"EN", "US"},
                                                         {"IW", "IL"}, {"DE", "DE"}, {"FR", "FR"}, {"", ""}};
    for (auto [language, country] : cases) EXPECT_EQ(GeoDataController::CountryOfLanguage(language), country) << language;
}

// The game's own list is the content file texts/Countries.json; reading it logs no error about
// a missing list, and a list registered by name still wins.
TEST(GeoDataController, TheContentCountryListIsReadWithoutAMissingLine) {
    GeoFixture f(nullptr);
    auto use = f.tw.Use();
    GeoDataController* geo = GeoDataController::Instance();
    geo->GetCountries();
    EXPECT_GT(geo->countries.ListCountry.size(), 50u);
    EXPECT_EQ(f.tw.Log().Count(engine::LogLevel::Error), 0);
    EXPECT_FALSE(f.tw.Log().HasPart("Countries"));

    GeoFixture g;
    // The second world becomes the current one while the first is still alive. Instance now
    // returns that world's controller, which holds the two registered countries and not the
    // content file's list.
    auto useG = g.tw.Use();
    GeoDataController* other = GeoDataController::Instance();
    other->GetCountries();
    ASSERT_EQ(other->countries.ListCountry.size(), 2u);
    EXPECT_EQ(other->countries.ListCountry[1].Code, "JP");
}
