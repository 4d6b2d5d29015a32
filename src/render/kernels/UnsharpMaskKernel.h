// "CIUnsharpMask": sharpens by adding back the difference between the
// picture and its Gaussian blur, out = in + intensity x (in - blur), with
// the blur's standard deviation equal to inputRadius pixels. A
// neighbourhood kernel: it reads ceil(3 x radius) rows and columns around
// each pixel, edges clamped. A radius under 1/6 pixel (no tap beyond the
// centre) or intensity 0 is an exact identity.
//
// Each output row is made from the input alone: the blur down the
// 2 x border + 1 input rows around it into one row, then the blur along
// that row and the combination, so a row comes out the same whichever band
// it falls in and nothing is carried from row to row. Bands are made in
// spans of columns, up to four output rows at a time (their vertical blurs
// share the reading of the input rows).
#pragma once

#include "render/kernels/PreparedKernel.h"

#include <vector>

struct KernelEntry;

namespace unsharpMask {
constexpr const char* functionName = "CIUnsharpMask";
// Radii above this are clamped: a larger unsharp mask is a different effect.
constexpr int maximumBorder = 64;
KernelEntry kernelEntry();

// Pixels [x0, x1) of one output row `width` pixels wide (`out` is the whole
// row): `rows` are the 2h + 1 input rows around it (edges already clamped,
// the row itself in the middle), `w` the h + 1 weights from the centre
// outwards (the Gaussian is symmetric), `padded` room for x1 - x0 + 2h
// pixels. Alpha is the middle row's. `vectorised` false keeps to the plain
// loops (where the processor lacks AVX2 and FMA, and for tests of the
// vector form).
void sharpenSpan(const float* const* rows, int h, const float* w, float intensity, int width, int x0, int x1,
                 float* padded, float* out, bool vectorised = true);

// The most output rows sharpenSpans makes at once (more are made in
// groups of this many).
constexpr int maximumRowsAtOnce = 4;
// The same for `count` consecutive output rows: `rows` are the 2h + count
// input rows around them, `padded` room for min(count, maximumRowsAtOnce)
// times x1 - x0 + 2h pixels, `out` the output rows. Each row comes out
// exactly as sharpenSpan makes it alone.
void sharpenSpans(const float* const* rows, int count, int h, const float* w, float intensity, int width, int x0,
                  int x1, float* padded, float* const* out, bool vectorised = true);
} // namespace unsharpMask

class UnsharpMaskKernel : public PreparedKernel {
public:
    UnsharpMaskKernel(double radius, float intensity);

    bool isIdentity() const override { return half_ == 0 || intensity_ == 0.f; }
    int border() const override { return half_; }
    void processBand(const FloatImage& in, float* out, qsizetype outStride, int y0, int y1,
                     std::vector<float>& scratch) const override;
    bool makesRowsIndependently() const override { return true; }

private:
    // Columns per span: 16 KB of floats per row piece.
    static constexpr int spanPixels = 1024;
    std::vector<float> weights_; // half + 1 taps from the centre out; with their mirror images they sum to 1
    int half_ = 0;
    float intensity_ = 0.f;
};
