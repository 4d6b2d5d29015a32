// "CIDiscBlur": every pixel becomes the mean of the pixels whose centres lie
// within inputRadius of its own (a flat disc, the look of an out-of-focus
// lens), rounded to whole pixels. Outside the picture is transparent, so a
// blurred picture fades at its edges the way a finite picture does. The
// output keeps the input's extent. A radius under 1 pixel (the disc is the
// pixel alone) is an exact identity; radii are clamped to 256 pixels.
//
// Each disc is summed as one span per row from running row sums, so the
// cost per pixel grows with the radius, not with its square.
//
// Values: linear, premultiplied RGBA, any finite value.
#pragma once

#include "render/kernels/PreparedKernel.h"

#include <vector>

struct KernelEntry;

namespace discBlur {
constexpr const char* functionName = "CIDiscBlur";
constexpr int maximumRadius = 256;
// (inputImage, inputRadius).
KernelEntry kernelEntry();
} // namespace discBlur

class DiscBlurKernel : public PreparedKernel {
public:
    explicit DiscBlurKernel(float radius);

    bool isIdentity() const override { return half_ == 0; }
    int border() const override { return half_; }
    void processBand(const FloatImage& in, float* out, qsizetype outStride, int y0, int y1,
                     std::vector<float>& scratch) const override;

    // Half the width of the disc's span `dy` rows from its centre.
    int spanHalfWidth(int dy) const { return spans_[size_t(dy + half_)]; }
    // Pixels in one disc.
    int area() const { return area_; }

private:
    std::vector<int> spans_; // 2 * half + 1 half-widths
    int half_ = 0;
    int area_ = 1;
};
