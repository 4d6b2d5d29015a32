// "CIMotionBlur": the look of a camera moving in a straight line. Every
// pixel becomes the mean of the picture along a stroke through it at
// inputAngle (radians, anticlockwise from the x axis with y upwards, the
// way the filter's parameters are published), reaching inputRadius pixels
// to each side; samples one pixel apart, read bilinearly. Outside the
// picture is transparent. The output keeps the input's extent. A radius
// under 1 pixel is an exact identity; radii are clamped to 256 pixels.
//
// A level stroke (angle 0 or a half turn, the sky's sideways blur) takes
// whole pixels only, so it is summed from running row sums at a constant
// cost per pixel; any other angle costs one sample per pixel of stroke.
//
// Values: linear, premultiplied RGBA, any finite value.
#pragma once

#include "render/kernels/PreparedKernel.h"

#include <vector>

struct KernelEntry;

namespace motionBlur {
constexpr const char* functionName = "CIMotionBlur";
constexpr int maximumRadius = 256;
// (inputImage, inputRadius, inputAngle).
KernelEntry kernelEntry();
} // namespace motionBlur

class MotionBlurKernel : public PreparedKernel {
public:
    MotionBlurKernel(float radius, float angle);

    bool isIdentity() const override { return reach_ == 0; }
    int border() const override { return level_ ? 0 : reach_; }
    void processBand(const FloatImage& in, float* out, qsizetype outStride, int y0, int y1,
                     std::vector<float>& scratch) const override;
    // The sampled form of every stroke, level or not: the tests' check that
    // the running sums give the same picture.
    void processSampledBand(const FloatImage& in, float* out, qsizetype outStride, int y0, int y1) const;

    bool isLevel() const { return level_; }

private:
    int reach_ = 0;          // samples to each side of the pixel
    float stepX_ = 0, stepY_ = 0; // one sample's step, top-down pixels
    bool level_ = false;
};
