// Rounding of slider values to whole numbers, tenths or hundredths (halves
// away from zero).
#pragma once

#include <cmath>

enum class RoundingPrecision { ones, tenths, hundredths };

inline float roundedValue(float x, RoundingPrecision precision)
{
    switch (precision) {
    case RoundingPrecision::ones:
        return std::round(x);
    case RoundingPrecision::tenths:
        return std::round(x * 10.0f) / 10.0f;
    case RoundingPrecision::hundredths:
        return std::round(x * 100.0f) / 100.0f;
    }
    return x;
}
