/*
 * Reads the type tag off the front of a payload and leaves the reader at the value, so a typed
 * decode can go on from there.
 */
#include "game/foundation/Payload.h"

#include <limits>

namespace game {
namespace record {

bool ReadPayloadHead(CborReader& r, uint32_t& tag) {
    uint64_t n = 0;
    if (!r.ReadArray(n)) return false;
    if (n != 2) {
        r.err.message = "not a payload";
        return false;
    }
    int64_t t = 0;
    // Tag 0 is refused, as VEX_PAYLOAD does.
    if (!r.ReadInt(1, std::numeric_limits<uint32_t>::max(), t)) return false;
    tag = uint32_t(t);
    return true;
}

}  // namespace record

std::optional<uint32_t> PayloadTagOfBytes(const Bytes& bytes) {
    record::CborReader r(bytes.data(), bytes.size(), PayloadLimits{});
    uint32_t tag = 0;
    if (!record::ReadPayloadHead(r, tag)) return std::nullopt;
    return tag;
}

}  // namespace game
