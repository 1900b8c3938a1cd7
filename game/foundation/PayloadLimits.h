#pragma once
// How much a payload decoder accepts before it answers an error.
#include <cstddef>
#include <limits>

namespace game {

struct PayloadLimits {
    size_t maxBytes = 256 * 1024;
    size_t maxListSize = 4096;
    size_t maxTextBytes = 16 * 1024;
    int maxDepth = 32;
    // What a copy inside one client allows: its own data, any size.
    static PayloadLimits Unlimited() {
        return {std::numeric_limits<size_t>::max(), std::numeric_limits<size_t>::max(),
                std::numeric_limits<size_t>::max(), 64};
    }
};

}  // namespace game
