#include "game/foundation/TextCase.h"

namespace game {

namespace {

bool In(char32_t c, char32_t first, char32_t last) { return c >= first && c <= last; }

// Blocks where upper and lower case alternate: the upper one on `upperEven` parity.
char32_t Paired(char32_t c, bool upperEven) {
    bool even = (c % 2) == 0;
    return even == upperEven ? c : c - 1;
}

// Reads one code point at `i`; false for a byte that does not start valid UTF-8.
bool Decode(std::string_view s, size_t& i, char32_t& out) {
    auto c = static_cast<unsigned char>(s[i]);
    int len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || i + size_t(len) > s.size()) return false;
    char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    for (int k = 1; k < len; ++k) {
        auto cc = static_cast<unsigned char>(s[i + size_t(k)]);
        if ((cc >> 6) != 0x2) return false;
        cp = (cp << 6) | (cc & 0x3F);
    }
    if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF))
        return false;
    out = cp;
    i += size_t(len);
    return true;
}

void Encode(char32_t cp, std::string& out) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

}  // namespace

char32_t TextCase::UpperOf(char32_t c) {
    if (In(c, U'a', U'z')) return c - 0x20;
    if (c < 0xB5) return c;
    if (c == 0xB5) return 0x39C;  // micro sign
    if (In(c, 0xE0, 0xFE) && c != 0xF7) return c - 0x20;
    if (c == 0xFF) return 0x178;
    // Latin Extended-A
    if (In(c, 0x100, 0x12F) || In(c, 0x132, 0x137) || In(c, 0x14A, 0x177)) return Paired(c, true);
    if (c == 0x131) return U'I';  // dotless i
    if (In(c, 0x139, 0x148) || In(c, 0x179, 0x17E)) return Paired(c, false);
    if (c == 0x17F) return U'S';  // long s
    // Latin Extended-B: the letters of Vietnamese and the regular pairs
    if (c == 0x180) return 0x243;
    if (c == 0x183 || c == 0x185 || c == 0x188 || c == 0x18C || c == 0x192 || c == 0x199 || c == 0x1A1 ||
        c == 0x1A3 || c == 0x1A5 || c == 0x1A8 || c == 0x1AD || c == 0x1B0 || c == 0x1B4 || c == 0x1B6 ||
        c == 0x1B9 || c == 0x1BD)
        return c - 1;
    if (c == 0x1C6 || c == 0x1C9 || c == 0x1CC || c == 0x1F3) return c - 2;  // dz, lj, nj digraphs
    if (c == 0x1C5 || c == 0x1C8 || c == 0x1CB || c == 0x1F2) return c - 1;  // their title-case forms
    if (In(c, 0x1CD, 0x1DC)) return Paired(c, false);
    if (c == 0x1DD) return 0x18E;
    if (In(c, 0x1DE, 0x1EF) || In(c, 0x1F8, 0x21F) || In(c, 0x222, 0x233) || In(c, 0x246, 0x24F))
        return Paired(c, true);
    if (c == 0x1F5) return 0x1F4;
    // Greek
    if (c == 0x3AC) return 0x386;
    if (In(c, 0x3AD, 0x3AF)) return c - 0x25;
    if (In(c, 0x3B1, 0x3C1) || In(c, 0x3C3, 0x3CB)) return c - 0x20;
    if (c == 0x3C2) return 0x3A3;  // final sigma
    if (c == 0x3CC) return 0x38C;
    if (In(c, 0x3CD, 0x3CE)) return c - 0x3F;
    if (In(c, 0x3D8, 0x3EF)) return Paired(c, true);
    // Cyrillic
    if (In(c, 0x430, 0x44F)) return c - 0x20;
    if (In(c, 0x450, 0x45F)) return c - 0x50;
    if (In(c, 0x460, 0x481) || In(c, 0x48A, 0x4BF) || In(c, 0x4D0, 0x52F)) return Paired(c, true);
    if (In(c, 0x4C1, 0x4CE)) return Paired(c, false);
    if (c == 0x4CF) return 0x4C0;
    // Armenian
    if (In(c, 0x561, 0x586)) return c - 0x30;
    // Latin Extended Additional (Vietnamese tones among them)
    if (In(c, 0x1E00, 0x1E95) || In(c, 0x1EA0, 0x1EFF)) return Paired(c, true);
    // Greek Extended is left as it is; full-width Latin
    if (In(c, 0xFF41, 0xFF5A)) return c - 0x20;
    return c;
}

std::string TextCase::Upper(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        char32_t cp = 0;
        size_t at = i;
        if (!Decode(utf8, i, cp)) {
            out += utf8[at];  // not UTF-8: kept byte for byte
            i = at + 1;
            continue;
        }
        if (cp == 0xDF) {
            out += "SS";
            continue;
        }
        Encode(UpperOf(cp), out);
    }
    return out;
}

}  // namespace game
