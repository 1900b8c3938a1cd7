#pragma once
// Reads CBOR items from untrusted bytes: every size is checked against the bytes left and the
// limits, and a malformed input ends in `err`, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/foundation/PayloadLimits.h"
#include "game/foundation/Record.h"

namespace game::record {

class CborReader {
public:
    CborReader(const uint8_t* data, size_t size, const PayloadLimits& limits)
        : p(data), end(data + size), limits(limits) {}

    bool ReadBool(bool& out);
    bool ReadInt(int64_t min, int64_t max, int64_t& out);
    bool ReadFloat(float& out);
    bool ReadDouble(double& out);
    bool ReadText(std::string& out);
    // A definite array or map head; the count is checked against the bytes left and the limits.
    bool ReadArray(uint64_t& count);
    bool ReadMap(uint64_t& count);
    // Consumes a null when one stands next.
    bool TakeNull();
    bool Enter();
    void Leave() { --depth; }
    bool AtEnd() const { return p == end; }
    ReadError err;

private:
    bool Head(uint8_t& major, uint8_t& info, uint64_t& value);
    bool Fail(std::string message);
    const uint8_t* p;
    const uint8_t* end;
    PayloadLimits limits;
    int depth = 0;
};

}  // namespace game::record
