// What every part of the lens blur shares: clamping, the highlight weight,
// bilinear sampling of a float RGBA picture, the radius rows, whether the
// AVX2 forms run, a fast log2, and the layouts of a reduced copy's records
// and of the planar rows the block gathers read. Values: linear,
// premultiplied RGBA floats; radii in pixels of the plane they describe.
#pragma once

#include "render/kernels/CpuFeatures.h"
#include "render/kernels/lens/LensParameters.h"

#include <QtGlobal>

#include <algorithm>
#include <bit>
#include <cstdint>

namespace lensBlur {

constexpr float kPi = 3.14159265358979f;

inline float clampf(float v, float lo, float hi)
{
    // NaN goes to the low end. Written as max then min, which compile to
    // branch-free instructions: the values clamped per tap and per pixel
    // (cover, brightness) follow no order a branch predictor could use.
    return std::min(std::max(lo, v), hi);
}

inline float smoothstep(float e0, float e1, float x)
{
    const float t = clampf((x - e0) / (e1 - e0), 0.f, 1.f);
    return t * t * (3.f - 2.f * t);
}

// Extra weight of a bright tap: 1 for luma up to 0.5, 1 + 12 x highlights at 1.
inline float highlightWeight(const float* c, float highlights)
{
    const float luma = 0.2126f * c[0] + 0.7152f * c[1] + 0.0722f * c[2];
    const float t = clampf((luma - 0.5f) * 2.f, 0.f, 1.f);
    return 1.f + highlights * 12.f * t * t;
}

// A float RGBA picture addressed by pixel: rows `stride` floats apart.
struct Plane {
    const float* data = nullptr;
    qsizetype stride = 0;
    int width = 0, height = 0;

    // Bilinear sample at pixel coordinates (pixel centres on integers).
    void sample(float x, float y, float out[4]) const
    {
        x = clampf(x, 0.f, float(width - 1));
        y = clampf(y, 0.f, float(height - 1));
        const int x0 = int(x), y0 = int(y);
        const int x1 = std::min(x0 + 1, width - 1), y1 = std::min(y0 + 1, height - 1);
        const float fx = x - float(x0), fy = y - float(y0);
        const float* a = data + qsizetype(y0) * stride + 4 * x0;
        const float* b = data + qsizetype(y0) * stride + 4 * x1;
        const float* c = data + qsizetype(y1) * stride + 4 * x0;
        const float* d = data + qsizetype(y1) * stride + 4 * x1;
        for (int k = 0; k < 4; ++k) {
            const float top = a[k] + (b[k] - a[k]) * fx;
            const float bottom = c[k] + (d[k] - c[k]) * fx;
            out[k] = top + (bottom - top) * fy;
        }
    }
};

// Blur radii of a run of rows [first, last) of a picture `width` wide.
struct RadiusRows {
    const float* data = nullptr;
    int width = 0, first = 0, last = 0;

    float at(float x, float y) const
    {
        const int xi = std::clamp(int(x + 0.5f), 0, width - 1);
        const int yi = std::clamp(int(y + 0.5f), first, last - 1);
        return data[qsizetype(yi - first) * width + xi];
    }
};

// Whether the AVX2 forms of the loops run: where the processor has them,
// unless the parameters ask for the plain loops.
inline bool vectorForms(const LensParameters& p)
{
    return !p.plainLoops && cpuFeatures::avx2();
}

// log2 of a positive, finite, normal v without the library call: the
// exponent plus 2 / ln 2 times the series of atanh in t = (m - 1) / (m + 1)
// for the mantissa m in [sqrt 1/2, sqrt 2). With |t| <= 0.172 the first
// term left out is below 1e-9, so the result is std::log2's to within a few
// float roundings (about 1e-7 of the composite's level blend).
inline float log2Positive(float v)
{
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(v);
    int e = int(bits >> 23) - 127;
    float m = std::bit_cast<float>((bits & 0x7fffffu) | 0x3f800000u);
    if (m > 1.41421356f) {
        m *= 0.5f;
        ++e;
    }
    const float t = (m - 1.f) / (m + 1.f), t2 = t * t;
    const float series = 2.88539008f
        + t2 * (0.961796694f + t2 * (0.577078016f + t2 * (0.412198583f + t2 * 0.320598898f)));
    return float(e) + t * series;
}

// A pixel of a reduced copy as its gathers read it: its colour (4) and its
// blur radius in the copy's pixels, side by side, so a tap reads one
// contiguous run of floats for both.
constexpr int kRecordFloats = 5;

// ---- Block gathers: eight neighbouring pixels at one radius ----
//
// Neighbouring pixels have nearly the same blur radius (it is interpolated
// from a grid of every fourth pixel), so eight of them in a row can share
// one set of tap offsets: each tap then reads eight consecutive pixels of
// a planar copy (red, green, blue, alpha and radius each in a run of their
// own), which vectorises without gathers. The gathers read planar rows.

constexpr int kBlock = 8;
constexpr int kPlanes = 5; // red, green, blue, alpha, blur radius

// Rows of a planar copy: row yy starts at row[yy - first] and holds the
// five planes one after another, `width` floats each.
struct PlanarRows {
    const float* const* row = nullptr;
    int first = 0, width = 0;
    const float* at(int yy) const { return row[yy - first]; }
};

// How the taps of a lens weigh the channels: each its own, all alike, or
// red, blue and alpha alike (green apart, the usual colour shift).
enum TapChannels { ownWeights = 0, sharedWeights = 1, greenApart = 2 };

} // namespace lensBlur
