#pragma once
// The decimal rounding of the game's single-precision formulas: the value widened to double,
// scaled by ten per decimal, rounded to the nearest integer with an exact half to the even one,
// scaled back and narrowed to float. The same helper serves every formula, so all round alike.
#include <cmath>

namespace game {

inline float RoundDecimals(float value, int decimals) {
    double scale = 1;
    for (int i = 0; i < decimals; ++i) scale *= 10;
    return static_cast<float>(std::nearbyint(static_cast<double>(value) * scale) / scale);
}

}  // namespace game
