#pragma once
// Appends CBOR items (RFC 8949) to a byte buffer: the byte form of records and payloads.
#include <cstdint>
#include <string_view>
#include <vector>

namespace game {

using Bytes = std::vector<uint8_t>;

namespace record {

class CborWriter {
public:
    void Head(uint8_t major, uint64_t value);
    void Bool(bool v) { bytes.push_back(v ? 0xF5 : 0xF4); }
    void Null() { bytes.push_back(0xF6); }
    void Int(int64_t v);
    void Float(float v);
    void Double(double v);
    void Text(std::string_view s);
    Bytes& Out() { return bytes; }

private:
    Bytes bytes;
};

}  // namespace record
}  // namespace game
