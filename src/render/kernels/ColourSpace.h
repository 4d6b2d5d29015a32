// Conversions between 8-bit sRGB and the working format (float RGBA,
// premultiplied, linear light), and the 1D curve tables the kernels bake
// their tone functions into. Tables are built once per process and are
// read-only afterwards.
//
// Curves are indexed by sqrt(x): the square root spreads the table's
// samples where the eye needs them (the dark end of linear light), so a
// 4096-entry table with linear interpolation stays within a small fraction
// of an 8-bit step over the whole range.
#pragma once

#include <QtGlobal>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

namespace colour {

float srgbToLinear(float s);
float linearToSrgb(float l);

// 8-bit sRGB value -> linear float.
const std::array<float, 256>& decodeTable();

// Linear -> 8-bit sRGB, rounded to nearest as the exact curve would. The
// table is indexed by the float's exponent and top mantissa bits (128
// buckets per octave from 2^-13 up, where every smaller value encodes to
// 0), which spaces the buckets like the curve's own steps: each bucket
// holds the code at its low end, and one comparison with the threshold of
// the next code finishes the rounding. About 2.7 KB in all, so it stays in
// the first-level cache beside whatever else a pass reads.
struct EncodeTable {
    static constexpr int mantissaBits = 7;
    static constexpr int lowestExponent = -13;
    static constexpr int buckets = -lowestExponent << mantissaBits;
    quint8 code[buckets];
    // thresholds[c]: the smallest float that encodes to c + 1 (infinity for 255).
    float thresholds[256];
};
const EncodeTable& encodeTable();

inline quint8 encode8(float linear, const EncodeTable& table)
{
    // The negated comparison also sends NaN to 0.
    if (!(linear >= 0x1p-13f))
        return 0;
    if (linear >= 1.f)
        return 255;
    quint32 bits;
    std::memcpy(&bits, &linear, sizeof bits);
    constexpr quint32 lowestBits = quint32(127 + EncodeTable::lowestExponent) << 23;
    const quint8 c = table.code[(bits - lowestBits) >> (23 - EncodeTable::mantissaBits)];
    return quint8(c + (linear >= table.thresholds[c] ? 1 : 0));
}

inline quint8 encode8(float linear) { return encode8(linear, encodeTable()); }

// A function of [0, 1] (in linear light) sampled over sqrt(x); beyond 1 it
// continues along its last slope, below 0 it holds its value at 0.
class Curve {
public:
    static constexpr int size = 4096;

    // The identity.
    Curve();
    explicit Curve(const std::function<float(float)>& f);

    float operator()(float x) const
    {
        if (!(x > 0.f))
            return table_[0];
        if (x >= 1.f)
            return table_[size - 1] + (x - 1.f) * endSlope_;
        const float u = std::sqrt(x) * float(size - 1);
        const int i = int(u);
        const float t = u - float(i);
        return table_[i] + (table_[i + 1] - table_[i]) * t;
    }

    // The samples (`size` plus a repeat of the last) and the slope beyond 1,
    // for row functions that read the table in vector loads.
    const float* table() const { return table_.data(); }
    float endSlope() const { return endSlope_; }

private:
    std::vector<float> table_ = std::vector<float>(size + 1);
    float endSlope_ = 1.f;
};

// The shared curves linear -> sRGB-encoded and sRGB-encoded -> linear.
const Curve& encodeCurve();
const Curve& decodeCurve();

// Rec. 709 luma weights of linear light.
constexpr float lumaR = 0.2126f, lumaG = 0.7152f, lumaB = 0.0722f;

// One pixel of 8-bit ARGB32 (premultiplied, or opaque when `opaque`) into
// the working format.
inline void decodePixel(const uchar* p, float* o, bool opaque, const float* lin)
{
    const int a = opaque ? 255 : p[3];
    if (a == 255) {
        o[0] = lin[p[2]];
        o[1] = lin[p[1]];
        o[2] = lin[p[0]];
        o[3] = 1.f;
    } else if (a == 0) {
        o[0] = o[1] = o[2] = o[3] = 0.f;
    } else {
        // Premultiplied 8-bit values are premultiplied in encoded space:
        // undo that, linearise, premultiply in linear light.
        const float af = float(a) / 255.f;
        for (int c = 0; c < 3; ++c)
            o[c] = srgbToLinear(std::min(1.f, float(p[2 - c]) / float(a))) * af;
        o[3] = af;
    }
}

// One row of 8-bit ARGB32 (premultiplied or opaque) into the working format.
void decodeRow(const uchar* bgra, float* out, int width, bool opaque);
// One row of the working format into 8-bit ARGB32 premultiplied.
void encodeRow(const float* in, uchar* bgra, int width);

} // namespace colour
