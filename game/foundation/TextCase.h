#pragma once
// Upper-casing of UTF-8 text by Unicode's case mapping, for the scripts the game's languages
// use (Latin with every extension Vietnamese needs, Greek, Cyrillic, Armenian, full-width
// Latin). The same text upper-cases the same on every device: no locale is consulted.
#include <string>
#include <string_view>

namespace game {

class TextCase {
public:
    // Letters without an upper-case form, other scripts and bytes that are not UTF-8 pass
    // unchanged; "ß" becomes "SS" as Unicode's full mapping says.
    static std::string Upper(std::string_view utf8);
    // The simple upper-case mapping of one code point (itself when it has none).
    static char32_t UpperOf(char32_t c);
};

}  // namespace game
