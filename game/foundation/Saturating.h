#pragma once
// Integer arithmetic on stored counts and levels: a record may hold any int, so a sum, product or
// converted float stops at the int's bounds instead of overflowing.
#include <cmath>
#include <cstdint>
#include <limits>

namespace game {

inline int ClampToInt(int64_t v) {
    if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

inline int SaturatingAdd(int a, int b) { return ClampToInt(int64_t(a) + int64_t(b)); }
inline int SaturatingMul(int a, int b) { return ClampToInt(int64_t(a) * int64_t(b)); }

// The float's integer part, the int's bounds beyond them; not a number: 0.
inline int SaturatingInt(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<int>::max();
    if (v <= -2147483648.0) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

}  // namespace game
