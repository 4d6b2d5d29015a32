// The kinds of slider value range named by the adjustments table.
#pragma once

#include <QtGlobal>

#include <optional>

enum class SliderValueRange : qint64 {
    normalized = 0,
    normalized2 = 1,
    normalized3 = 2,
    normalized0 = 3,
    zeroToHundred = 4,
    negHundredToHundred = 5,
    tiltShift = 6,
    adjustStraighten = 7,
    maskOptions = 8,
    speed = 9,
    normalized22 = 10,
    none = 11,
};

// The range with that raw value; nothing outside 0 to 11.
inline std::optional<SliderValueRange> sliderValueRangeFromRawValue(qint64 raw)
{
    if (raw < 0 || raw > 11)
        return std::nullopt;
    return static_cast<SliderValueRange>(raw);
}
