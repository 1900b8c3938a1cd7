/*
 * Encodes values as big-endian CBOR at the end of one growing buffer, in call order. For lists and
 * maps the caller writes Head with the count, then the elements.
 */
#include "game/foundation/CborWriter.h"

#include <bit>
#include <cstring>

namespace game::record {

// Picks the shortest form that holds the value: with major 0, 10 becomes 0x0A and 500 becomes 0x19
// 0x01 0xF4.
void CborWriter::Head(uint8_t major, uint64_t value) {
    uint8_t m = uint8_t(major << 5);
    if (value < 24) {
        bytes.push_back(uint8_t(m | value));
    } else if (value <= 0xFF) {
        bytes.push_back(m | 24);
        bytes.push_back(uint8_t(value));
    } else if (value <= 0xFFFF) {
        bytes.push_back(m | 25);
        for (int s = 8; s >= 0; s -= 8) bytes.push_back(uint8_t(value >> s));
    } else if (value <= 0xFFFFFFFFu) {
        bytes.push_back(m | 26);
        for (int s = 24; s >= 0; s -= 8) bytes.push_back(uint8_t(value >> s));
    } else {
        bytes.push_back(m | 27);
        for (int s = 56; s >= 0; s -= 8) bytes.push_back(uint8_t(value >> s));
    }
}

void CborWriter::Int(int64_t v) {
    // Adding 1 before negating keeps the smallest int64_t from overflowing; -500 is stored as 499.
    if (v >= 0) Head(0, uint64_t(v));
    else Head(1, uint64_t(-(v + 1)));
}

void CborWriter::Float(float v) {
    bytes.push_back(0xFA);
    uint32_t u = std::bit_cast<uint32_t>(v);
    for (int s = 24; s >= 0; s -= 8) bytes.push_back(uint8_t(u >> s));
}

void CborWriter::Double(double v) {
    bytes.push_back(0xFB);
    uint64_t u = std::bit_cast<uint64_t>(v);
    for (int s = 56; s >= 0; s -= 8) bytes.push_back(uint8_t(u >> s));
}

void CborWriter::Text(std::string_view s) {
    // The length counts bytes, not characters.
    Head(3, s.size());
    bytes.insert(bytes.end(), s.begin(), s.end());
}

}  // namespace game::record
