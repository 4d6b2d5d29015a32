// "CIZoomBlur": the look of a picture taken while zooming in. Every pixel
// becomes the mean of the picture along the streak from itself towards
// inputCenter; the streak's length grows linearly with the distance from
// the centre and is inputAmount pixels at the picture's corner farthest
// from it, so the centre stays sharp. inputCenter is in pixels from the
// picture's bottom-left corner with y upwards, the way the filter's
// parameters are published. Outside the picture is transparent. The output
// keeps the input's extent. An amount under half a pixel is an exact
// identity; amounts are clamped to 256 pixels.
//
// Values: linear, premultiplied RGBA, any finite value.
#pragma once

#include "render/kernels/PreparedKernel.h"

#include <vector>

struct KernelEntry;

namespace zoomBlur {
constexpr const char* functionName = "CIZoomBlur";
constexpr int maximumAmount = 256;
// (inputImage, inputCenter (x, y), inputAmount).
KernelEntry kernelEntry();
} // namespace zoomBlur

class ZoomBlurKernel : public PreparedKernel {
public:
    // `centerX`, `centerY` in top-down pixel coordinates of the picture.
    ZoomBlurKernel(float centerX, float centerY, float amount, int width, int height);

    bool isIdentity() const override { return !(perPixel_ > 0.f); }
    int border() const override { return maximumBorder_; }
    void processBand(const FloatImage& in, float* out, qsizetype outStride, int y0, int y1,
                     std::vector<float>& scratch) const override;

private:
    float cx_ = 0, cy_ = 0;
    float perPixel_ = 0; // streak length per pixel of distance from the centre
    int maximumBorder_ = 0;
};
