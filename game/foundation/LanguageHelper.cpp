/*
 * Turns the English name of a system language into a two-letter code by searching a fixed table,
 * with "EN" as the answer when nothing matches. The overload without arguments reads the name from
 * the current world's device and goes through the same search.
 */
#include "game/foundation/LanguageHelper.h"

#include <array>
#include <utility>

#include "engine/World.h"
#include "engine/device/Device.h"

namespace game {

namespace {

// The size must equal the number of entries. Too many fail to compile, while a spare slot would
// hold an empty name, and an empty input would then match it and return an empty code instead of
// "EN".
constexpr std::array<std::pair<std::string_view, std::string_view>, 40> kCodes{{
    {"Afrikaans", "AF"}, {"Arabic", "AR"},     {"Basque", "EU"},         {"Belarusian", "BY"},
    {"Bulgarian", "BG"}, {"Catalan", "CA"},    {"Chinese", "ZH"},        {"Czech", "CS"},
    {"Danish", "DA"},    {"Dutch", "NL"},      {"English", "EN"},        {"Estonian", "ET"},
    {"Faroese", "FO"},   {"Finnish", "FI"},    {"French", "FR"},         {"German", "DE"},
    {"Greek", "EL"},     {"Hebrew", "IW"},     {"Hungarian", "HU"},      {"Icelandic", "IS"},
    {"Italian", "IT"},   {"Japanese", "JA"},   {"Korean", "KO"},         {"Latvian", "LV"},
    {"Lithuanian", "LT"}, {"Norwegian", "NO"}, {"Polish", "PL"},         {"Portuguese", "PT"},
    {"Romanian", "RO"},  {"Russian", "RU"},    {"SerboCroatian", "SH"},  {"Slovak", "SK"},
    {"Slovenian", "SL"}, {"Spanish", "ES"},    {"Swedish", "SV"},        {"Thai", "TH"},
    {"Turkish", "TR"},   {"Ukrainian", "UK"},  {"Vietnamese", "VI"},     {"Indonesian", "IN"},
}};

}  // namespace

std::string LanguageHelper::Get2LetterISOCodeFromSystemLanguage(std::string_view systemLanguage) {
    // The system reports Serbo-Croatian without a hyphen; accept the written form too.
    if (systemLanguage == "Serbo-Croatian") systemLanguage = "SerboCroatian";
    // The match is exact and case-sensitive: "French" gives "FR", but "french" runs through the
    // table and ends at "EN".
    for (const auto& [name, code] : kCodes)
        if (name == systemLanguage) return std::string(code);
    return "EN";
}

std::string LanguageHelper::Get2LetterISOCodeFromSystemLanguage() {
    return Get2LetterISOCodeFromSystemLanguage(engine::CurrentWorld().Service<engine::Device>().systemLanguage);
}

}  // namespace game
