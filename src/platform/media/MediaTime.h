// A point or length of media time as a whole number of ticks of a timescale
// (ticks per second), so that times compare exactly.
#pragma once

#include <QtGlobal>

#include <cmath>

namespace platform::media {

struct MediaTime {
    qint64 value = 0;
    qint32 timescale = 600;

    double seconds() const { return timescale > 0 ? double(value) / double(timescale) : 0.0; }
    bool isValid() const { return timescale > 0; }
    // `seconds` rounded to the nearest tick of `timescale`.
    static MediaTime fromSeconds(double seconds, qint32 timescale = 600)
    {
        return MediaTime{qint64(std::llround(seconds * double(timescale))), timescale};
    }
    // Equal when they stand for the same instant, whatever their timescales.
    friend bool operator==(const MediaTime& a, const MediaTime& b)
    {
        return a.isValid() && b.isValid() ? a.value * b.timescale == b.value * a.timescale
                                          : a.value == b.value && a.timescale == b.timescale;
    }
};

} // namespace platform::media
