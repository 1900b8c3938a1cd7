#pragma once
// The device's system language as the two-letter code the country lookup falls back on. Some
// codes are older or country forms ("BY", "IW", "IN", "SH"); they are returned as listed.
#include <string>
#include <string_view>

namespace game {

struct LanguageHelper {
    // `systemLanguage` by English name ("Hebrew", "ChineseSimplified"); anything not in the
    // table, the Chinese variants and an unknown language included, gives "EN".
    static std::string Get2LetterISOCodeFromSystemLanguage(std::string_view systemLanguage);
    // The same for the current world's device (its reported system language).
    static std::string Get2LetterISOCodeFromSystemLanguage();
};

}  // namespace game
