// The kind of blur mask in use on the base photo, with integer raw values.
#pragma once

#include <QtGlobal>

#include <optional>

enum class BlurMaskType : qint64 {
    none = 0,
    radial = 1,
    linear = 2,
    edge = 3,
    edge2 = 4,
    gradient = 5,
    focus = 6,
    eyes = 7,
    depth = 8,
};

// The mask kind of that raw value, or nothing outside 0 to 8.
std::optional<BlurMaskType> blurMaskTypeFromRawValue(qint64 value);
