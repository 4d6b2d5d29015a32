/*
 * Hashes a text into a seed and steps a 64-bit state into a repeatable stream; unit and uniform
 * each use up one draw, so an added or reordered call shifts the later values.
 */
#include "canvas/flare/FlareRandom.h"

#include <cmath>

FlareRandom FlareRandom::forElement(const QString& id) { return FlareRandom(seedOf(id)); }

std::uint64_t FlareRandom::seedOf(const QString& id)
{
    std::uint64_t h = 0xcbf29ce484222325ULL;
    for (const char byte : id.toUtf8()) {
        // The cast stops bytes above 127 from being sign-extended into the hash's high bits.
        h ^= std::uint8_t(byte);
        h *= 0x100000001b3ULL;
    }
    return h;
}

std::uint64_t FlareRandom::next()
{
    ++draws_;
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

double FlareRandom::unit() { return double(next() >> 11) * 0x1.0p-53; }

double FlareRandom::uniform(double a, double b)
{
    const double v = a + (b - a) * unit();
    // Rounding can land on b itself; the range is half-open.
    return v < b ? v : std::nextafter(b, a);
}
