// The lens-blur methods, stored in image properties and blur types as their
// integer raw values.
#pragma once

#include <QtGlobal>

#include <optional>

enum class BlurMethod : qint64 {
    lensfilter = 0,
    tiltshift = 1,
    prism = 2,
    focusDrift = 3,
    softFocus = 4,
    segmentation = 5,
    saliency = 6,
    filmStretch = 7,
};

// The method with that raw value; nothing outside 0 to 7.
inline std::optional<BlurMethod> blurMethodFromRawValue(qint64 raw)
{
    if (raw < 0 || raw > 7)
        return std::nullopt;
    return static_cast<BlurMethod>(raw);
}
