// "CIToneCurve": a five-point curve through (x, y) points applied to each
// colour channel in sRGB-encoded values; between points a monotone cubic
// (Fritsch-Carlson), so a rising set of points never overshoots. The curve
// is baked once per render into a table from linear light to linear light.
// Points on the diagonal (0, 0.25, 0.5, 0.75, 1) are an exact identity.
#pragma once

#include "render/kernels/ColourSpace.h"

#include <functional>
#include <vector>

struct KernelEntry;

namespace toneCurve {
constexpr const char* functionName = "CIToneCurve";
KernelEntry kernelEntry();
// The monotone cubic through five points (xs rising), evaluated at `x`.
float evaluate(const float xs[5], const float ys[5], float x);
} // namespace toneCurve

// The curve from linear light to linear light, sampled as colour::Curve
// samples its functions (over sqrt(x), `size` points plus a repeat of the
// last, continuing along `endSlope` beyond 1) but with the table in reach of
// the row function's vector loads. The default is the identity.
struct CurvePrepared {
    static constexpr int size = colour::Curve::size;
    std::vector<float> table;
    float endSlope = 1.f;

    CurvePrepared();
    explicit CurvePrepared(const std::function<float(float)>& f);
    // The curve at linear value `x` (the table read as colour::Curve reads it).
    float operator()(float x) const;
};

// Applies one curve to the three colour channels of unpremultiplied pixels.
void curveRow(const float* __restrict in, float* __restrict out, int width, int y, const CurvePrepared& p);
