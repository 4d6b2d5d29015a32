// A separable Gaussian blur of the rows a neighbourhood kernel makes on the
// fly (a mirrored, warped or displaced copy of its input): the kernel
// writes each source row it is asked for, and the blur returns the band's
// output rows. Edges are clamped. Used by the element reflection and
// shadow kernels.
#pragma once

#include <QtGlobal>

#include <functional>
#include <vector>

class GaussianTaps {
public:
    // Standard deviation in pixels; at most `maximumHalf` taps each side.
    GaussianTaps(float sigma, int maximumHalf);
    int half() const { return half_; }
    const float* weights() const { return weights_.data(); }

private:
    std::vector<float> weights_;
    int half_ = 0;
};

// Rows [y0, y1) of the blurred picture into `out` (one row every
// `outStride` floats). `source(y, row)` writes RGBA row y (0 <= y <
// height, `width` pixels) of the picture before blurring.
void blurBand(const std::function<void(int y, float* row)>& source, int width, int height, int y0, int y1,
              const GaussianTaps& taps, float* out, qsizetype outStride, std::vector<float>& scratch);
