/*
 * Decodes CBOR items one by one through a cursor, p, that advances towards end. Integers, texts,
 * lists and maps begin with Head, which splits the first byte and reads the length or value behind
 * it; flags, floats and nulls are matched on their first byte directly. A failed read leaves its
 * message in err, and its out value counts only when the call returned true. After a list or map
 * head the caller reads the elements itself, two items per map entry, and pairs Enter with Leave
 * around nesting.
 */
#include "game/foundation/CborReader.h"

#include <bit>
#include <cstring>
#include <limits>

namespace game::record {

bool CborReader::Fail(std::string message) {
    err.message = std::move(message);
    return false;
}

// The top three bits of the first byte are the major type, the low five the value or its width.
// 0x19 0x01 0xF4 has major 0 and info 25, so two big-endian bytes follow: 1 * 256 + 244 = 500.
bool CborReader::Head(uint8_t& major, uint8_t& info, uint64_t& value) {
    if (p >= end) return Fail("payload ends too early");
    uint8_t b = *p++;
    major = uint8_t(b >> 5);
    info = uint8_t(b & 31);
    value = info;
    if (major == 7) return true;  // simple values and floats: the caller reads what follows
    if (info < 24) return true;
    if (info > 27) return Fail("indefinite or reserved length");
    size_t n = size_t(1) << (info - 24);
    if (size_t(end - p) < n) return Fail("payload ends too early");
    value = 0;
    for (size_t i = 0; i < n; ++i) value = (value << 8) | *p++;
    return true;
}

bool CborReader::ReadBool(bool& out) {
    if (p >= end) return Fail("payload ends too early");
    if (*p == 0xF4 || *p == 0xF5) {
        out = *p++ == 0xF5;
        return true;
    }
    return Fail("expected a flag");
}

bool CborReader::ReadInt(int64_t min, int64_t max, int64_t& out) {
    const uint8_t* start = p;
    uint8_t major = 0, info = 0;
    uint64_t value = 0;
    if (!Head(major, info, value)) return false;
    int64_t v = 0;
    if (major == 0) {
        if (value > uint64_t(std::numeric_limits<int64_t>::max())) return Fail("integer out of range");
        v = int64_t(value);
    } else if (major == 1) {
        if (value > uint64_t(std::numeric_limits<int64_t>::max())) return Fail("integer out of range");
        // CBOR stores a negative number as -1 - n: 0 means -1, 499 means -500. The bound above
        // keeps this from overflowing, as the largest n gives exactly the smallest int64_t.
        v = -1 - int64_t(value);
    } else {
        p = start;
        return Fail("expected an integer");
    }
    if (v < min || v > max) return Fail("value out of range: " + std::to_string(v));
    out = v;
    return true;
}

bool CborReader::ReadFloat(float& out) {
    if (p >= end || *p != 0xFA) return Fail("expected a float");
    if (end - p < 5) return Fail("payload ends too early");
    uint32_t u = 0;
    for (int i = 1; i <= 4; ++i) u = (u << 8) | p[i];
    p += 5;
    out = std::bit_cast<float>(u);
    return true;
}

bool CborReader::ReadDouble(double& out) {
    if (p >= end || *p != 0xFB) return Fail("expected a double");
    if (end - p < 9) return Fail("payload ends too early");
    uint64_t u = 0;
    for (int i = 1; i <= 8; ++i) u = (u << 8) | p[i];
    p += 9;
    out = std::bit_cast<double>(u);
    return true;
}

static bool ValidUtf8(const uint8_t* s, size_t n) {
    size_t i = 0;
    while (i < n) {
        uint8_t c = s[i];
        // The lead byte gives the sequence length; 0 marks a stray continuation byte or an
        // impossible lead.
        size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + len > n) return false;
        uint32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        for (size_t k = 1; k < len; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        // Indexed by length: the smallest code point that needs that many bytes. It refuses
        // overlong forms such as C0 80, which decodes to 0 but needs to reach 0x80; surrogates are
        // refused too.
        static constexpr uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += len;
    }
    return true;
}

bool CborReader::ReadText(std::string& out) {
    uint8_t major = 0, info = 0;
    uint64_t value = 0;
    if (!Head(major, info, value)) return false;
    if (major != 3) return Fail("expected a text");
    // This check comes first because ValidUtf8 and assign read that many bytes from p.
    if (value > uint64_t(end - p)) return Fail("text longer than the payload");
    if (value > limits.maxTextBytes) return Fail("text too long: " + std::to_string(value) + " bytes");
    if (!ValidUtf8(p, size_t(value))) return Fail("text is not UTF-8");
    out.assign(reinterpret_cast<const char*>(p), size_t(value));
    p += value;
    return true;
}

bool CborReader::ReadArray(uint64_t& count) {
    uint8_t major = 0, info = 0;
    if (!Head(major, info, count)) return false;
    if (major != 4) return Fail("expected a list or a record");
    // Every element takes a byte at least.
    if (count > uint64_t(end - p)) return Fail("list longer than the payload");
    if (count > limits.maxListSize) return Fail("list too long: " + std::to_string(count));
    return true;
}

bool CborReader::ReadMap(uint64_t& count) {
    uint8_t major = 0, info = 0;
    if (!Head(major, info, count)) return false;
    if (major != 5) return Fail("expected a map");
    // An entry takes at least two bytes, a key and a value. Halving the bytes left, instead of
    // doubling count, cannot overflow.
    if (count > uint64_t(end - p) / 2) return Fail("map longer than the payload");
    if (count > limits.maxListSize) return Fail("map too long: " + std::to_string(count));
    return true;
}

bool CborReader::TakeNull() {
    if (p < end && *p == 0xF6) {
        ++p;
        return true;
    }
    return false;
}

bool CborReader::Enter() {
    // A depth equal to maxDepth is still accepted.
    if (++depth > limits.maxDepth) return Fail("nested too deeply");
    return true;
}

}  // namespace game::record
