#include "render/kernels/ColourSpace.h"

#include <limits>

namespace colour {

float srgbToLinear(float s)
{
    return s <= 0.04045f ? s / 12.92f : std::pow((s + 0.055f) / 1.055f, 2.4f);
}

float linearToSrgb(float l)
{
    return l <= 0.0031308f ? l * 12.92f : 1.055f * std::pow(l, 1.f / 2.4f) - 0.055f;
}

const std::array<float, 256>& decodeTable()
{
    static const std::array<float, 256> table = [] {
        std::array<float, 256> t{};
        for (int i = 0; i < 256; ++i)
            t[size_t(i)] = srgbToLinear(float(i) / 255.f);
        return t;
    }();
    return table;
}

const EncodeTable& encodeTable()
{
    static const EncodeTable table = [] {
        EncodeTable t{};
        // Thresholds from the curve in double precision: the smallest float
        // whose exact encoding rounds to c + 1.
        for (int c = 0; c < 255; ++c) {
            const double s = (double(c) + 0.5) / 255.0;
            const double edge = s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
            float f = float(edge);
            if (double(f) < edge)
                f = std::nextafter(f, 2.f);
            t.thresholds[c] = f;
        }
        t.thresholds[255] = std::numeric_limits<float>::infinity();
        for (int i = 0; i < EncodeTable::buckets; ++i) {
            const quint32 bits = (quint32(127 + EncodeTable::lowestExponent) << 23)
                                 + (quint32(i) << (23 - EncodeTable::mantissaBits));
            float low;
            std::memcpy(&low, &bits, sizeof low);
            t.code[i] = quint8(std::upper_bound(t.thresholds, t.thresholds + 255, low) - t.thresholds);
        }
        return t;
    }();
    return table;
}

Curve::Curve()
{
    for (int i = 0; i < size; ++i) {
        const float u = float(i) / float(size - 1);
        table_[size_t(i)] = u * u;
    }
    table_[size] = table_[size - 1];
}

Curve::Curve(const std::function<float(float)>& f)
{
    for (int i = 0; i < size; ++i) {
        const float u = float(i) / float(size - 1);
        table_[size_t(i)] = f(u * u);
    }
    table_[size] = table_[size - 1];
    // Slope at the top end, from the last 1/64 of the range.
    const float h = 1.f / 64.f;
    endSlope_ = (f(1.f) - f(1.f - h)) / h;
}

const Curve& encodeCurve()
{
    static const Curve curve([](float x) { return linearToSrgb(x); });
    return curve;
}

const Curve& decodeCurve()
{
    static const Curve curve([](float x) { return srgbToLinear(x); });
    return curve;
}

void decodeRow(const uchar* bgra, float* out, int width, bool opaque)
{
    const float* lin = decodeTable().data();
    for (int x = 0; x < width; ++x)
        decodePixel(bgra + 4 * x, out + 4 * x, opaque, lin);
}

void encodeRow(const float* in, uchar* bgra, int width)
{
    const EncodeTable& table = encodeTable();
    for (int x = 0; x < width; ++x) {
        const float* p = in + 4 * x;
        uchar* o = bgra + 4 * x;
        const float a = p[3];
        if (a >= 1.f) {
            o[2] = encode8(p[0], table);
            o[1] = encode8(p[1], table);
            o[0] = encode8(p[2], table);
            o[3] = 255;
        } else if (!(a > 0.f)) {
            o[0] = o[1] = o[2] = o[3] = 0;
        } else {
            const quint8 a8 = quint8(std::lround(a * 255.f));
            const float inv = 1.f / a;
            for (int c = 0; c < 3; ++c) {
                const quint8 s = encode8(p[c] * inv, table);
                o[2 - c] = quint8((int(s) * a8 + 127) / 255);
            }
            o[3] = a8;
        }
    }
}

} // namespace colour
