/*
 * Averages pixels along a straight stroke. The prepare step checks the arguments and builds a
 * kernel whose constructor turns radius and angle into a whole-pixel reach and a step per sample;
 * processBand then takes running row sums for a level stroke and bilinear samples for any other.
 */
#include "render/kernels/MotionBlurKernel.h"

#include "render/kernels/ElementKernels.h"
#include "render/kernels/FloatImage.h"
#include "render/kernels/KernelArguments.h"
#include "render/kernels/KernelRegistry.h"

#include <algorithm>
#include <cmath>

MotionBlurKernel::MotionBlurKernel(float radius, float angle)
{
    // Written as a negated test so that NaN also leaves reach_ at 0, the identity.
    if (!(radius >= 1.f))
        return;
    // Clamped before the conversion to int, so an infinite radius becomes 256; 7.9 becomes 7.
    reach_ = int(std::floor(std::min(radius, float(motionBlur::maximumRadius))));
    const float a = std::isfinite(angle) ? angle : 0.f;
    const float s = std::sin(a), c = std::cos(a);
    // The tolerance is needed because the sine of a half turn in float is not exactly zero.
    level_ = std::abs(s) < 1e-6f;
    // Published angles turn with y upwards; our rows run downwards.
    stepX_ = level_ ? 1.f : c;
    stepY_ = level_ ? 0.f : -s;
}

void MotionBlurKernel::processBand(const FloatImage& in, float* out, qsizetype outStride, int y0, int y1,
                                   std::vector<float>& scratch) const
{
    if (!level_) {
        processSampledBand(in, out, outStride, y0, y1);
        return;
    }
    const int width = in.width(), r = reach_;
    const float scale = 1.f / float(2 * r + 1);
    // One entry more than the pixels: entry x holds the sum of the pixels before x, starting from
    // zero.
    scratch.resize(size_t(width + 1) * 4);
    float* __restrict sum = scratch.data();
    for (int y = y0; y < y1; ++y) {
        const float* __restrict src = in.row(y);
        float acc[4] = {0, 0, 0, 0};
        for (int k = 0; k < 4; ++k)
            sum[k] = 0.f;
        for (int x = 0; x < width; ++x)
            for (int k = 0; k < 4; ++k) {
                acc[k] += src[4 * x + k];
                sum[4 * (x + 1) + k] = acc[k];
            }
        float* __restrict dst = out + qsizetype(y - y0) * outStride;
        for (int x = 0; x < width; ++x) {
            // At the edges the window shrinks but the divisor does not, so the missing pixels
            // count as transparent: with r = 2 and x = 1, pixels 0 to 3 are summed and divided by
            // 5.
            const int a = std::max(0, x - r), b = std::min(width, x + r + 1);
            for (int k = 0; k < 4; ++k)
                dst[4 * x + k] = std::max(0.f, (sum[4 * b + k] - sum[4 * a + k]) * scale);
        }
    }
}

void MotionBlurKernel::processSampledBand(const FloatImage& in, float* out, qsizetype outStride, int y0,
                                          int y1) const
{
    const int width = in.width(), r = reach_;
    const float scale = 1.f / float(2 * r + 1);
    for (int y = y0; y < y1; ++y) {
        float* dst = out + qsizetype(y - y0) * outStride;
        for (int x = 0; x < width; ++x) {
            float acc[4] = {0, 0, 0, 0}, c[4];
            for (int i = -r; i <= r; ++i) {
                // The halves put the samples at pixel centres; at a quarter turn, i = 1 reads the
                // row above.
                sampleTransparentOutside(in, float(x) + 0.5f + stepX_ * float(i), float(y) + 0.5f + stepY_ * float(i), c);
                for (int k = 0; k < 4; ++k)
                    acc[k] += c[k];
            }
            for (int k = 0; k < 4; ++k)
                dst[4 * x + k] = std::max(0.f, acc[k] * scale);
        }
    }
}

KernelEntry motionBlur::kernelEntry()
{
    KernelEntry e;
    e.name = QString::fromLatin1(functionName);
    e.kind = KernelKind::neighbourhood;
    e.maximumBorder = maximumRadius;
    e.prepare = [](const KernelArguments& args, const QRect& extent) -> std::unique_ptr<PreparedKernel> {
        if (args.size() != 3 || extent.isEmpty())
            return nullptr;
        const ArgumentsByName a(args);
        const float radius = a.number("inputRadius"), angle = a.number("inputAngle");
        // Checked only after both numbers have been read, since the reads themselves do not stop
        // the function.
        if (!a.complete())
            return nullptr;
        return std::make_unique<MotionBlurKernel>(radius, angle);
    };
    return e;
}
