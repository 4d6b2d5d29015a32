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

// The curve from linear light to linear light, a colour::Curve whose table
// the row function reads in vector loads. The default is the identity.
struct CurvePrepared {
    colour::Curve curve;

    CurvePrepared() = default;
    explicit CurvePrepared(const std::function<float(float)>& f) : curve(f) {}
    float operator()(float x) const { return curve(x); }
};

// Applies one curve to the three colour channels of unpremultiplied pixels.
void curveRow(const float* __restrict in, float* __restrict out, int width, int y, const CurvePrepared& p);
