// "CIUnsharpMask": sharpens by adding back the difference between the
// picture and its Gaussian blur, out = in + intensity x (in - blur), with
// the blur's standard deviation equal to inputRadius pixels. A
// neighbourhood kernel: it reads ceil(3 x radius) rows and columns around
// each pixel, edges clamped. A radius under 1/6 pixel (no tap beyond the
// centre) or intensity 0 is an exact identity.
#pragma once

#include "render/kernels/PreparedKernel.h"

#include <vector>

struct KernelEntry;

namespace unsharpMask {
constexpr const char* functionName = "CIUnsharpMask";
// Radii above this are clamped: a larger unsharp mask is a different effect.
constexpr int maximumBorder = 64;
KernelEntry kernelEntry();
} // namespace unsharpMask

class UnsharpMaskKernel : public PreparedKernel {
public:
    UnsharpMaskKernel(double radius, float intensity);

    bool isIdentity() const override { return half_ == 0 || intensity_ == 0.f; }
    int border() const override { return half_; }
    void processBand(const FloatImage& in, float* out, qsizetype outStride, int y0, int y1,
                     std::vector<float>& scratch) const override;

private:
    std::vector<float> weights_; // 2 * half + 1 taps summing to 1
    int half_ = 0;
    float intensity_ = 0.f;
};
