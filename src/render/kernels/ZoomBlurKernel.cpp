/*
 * Averages evenly spaced samples along a line from each pixel towards the centre. The prepare
 * function turns the published centre into top-down coordinates relative to the extent; the
 * constructor then reduces the amount to a streak length per pixel of distance, which processBand
 * multiplies by each pixel's own distance. Bands only read the input and the prepared fields.
 */
#include "render/kernels/ZoomBlurKernel.h"

#include "render/kernels/ElementKernels.h"
#include "render/kernels/FloatImage.h"
#include "render/kernels/KernelArguments.h"
#include "render/kernels/KernelRegistry.h"

#include <algorithm>
#include <cmath>

ZoomBlurKernel::ZoomBlurKernel(float centerX, float centerY, float amount, int width, int height)
    : cx_(centerX), cy_(centerY)
{
    // The negated test also catches a NaN amount. Returning early leaves perPixel_ and the border
    // at 0, which makes the kernel an identity.
    if (!(amount >= 0.5f) || !std::isfinite(centerX) || !std::isfinite(centerY))
        return;
    amount = std::min(amount, float(zoomBlur::maximumAmount));
    // For a 400 x 500 picture with its centre at (100, 100) the farthest corner is hypot(300, 400)
    // = 500 away, so amount 50 gives 0.1 per pixel. The floor of 1 keeps the divisor from
    // vanishing.
    const float far = std::max(std::hypot(std::max(cx_, float(width) - cx_), std::max(cy_, float(height) - cy_)), 1.f);
    perPixel_ = amount / far;
    maximumBorder_ = int(std::ceil(amount));
}

void ZoomBlurKernel::processBand(const FloatImage& in, float* out, qsizetype outStride, int y0, int y1,
                                 std::vector<float>&) const
{
    const int width = in.width();
    for (int y = y0; y < y1; ++y) {
        float* dst = out + qsizetype(y - y0) * outStride;
        const float py = float(y) + 0.5f;
        for (int x = 0; x < width; ++x) {
            const float px = float(x) + 0.5f;
            const float dx = cx_ - px, dy = cy_ - py;
            const float length = perPixel_ * std::sqrt(dx * dx + dy * dy);
            // About one sample per pixel of streak; the pixel itself when short.
            const int samples = std::clamp(int(std::ceil(length)) + 1, 1, 64);
            float acc[4] = {0, 0, 0, 0}, c[4];
            const float dist = std::sqrt(dx * dx + dy * dy);
            // A pixel exactly on the centre has no direction; zero avoids 0/0.
            const float ux = dist > 0.f ? dx / dist : 0.f, uy = dist > 0.f ? dy / dist : 0.f;
            for (int i = 0; i < samples; ++i) {
                // Both ends are sampled: length 9.5 takes 11 samples 0.95 apart. At the cap of 64,
                // longer streaks are sampled more sparsely.
                const float t = samples == 1 ? 0.f : length * float(i) / float(samples - 1);
                sampleTransparentOutside(in, px + ux * t, py + uy * t, c);
                for (int k = 0; k < 4; ++k)
                    acc[k] += c[k];
            }
            const float inv = 1.f / float(samples);
            for (int k = 0; k < 4; ++k)
                dst[4 * x + k] = std::max(0.f, acc[k] * inv);
        }
    }
}

KernelEntry zoomBlur::kernelEntry()
{
    KernelEntry e;
    e.name = QString::fromLatin1(functionName);
    e.kind = KernelKind::neighbourhood;
    e.maximumBorder = maximumAmount;
    e.prepare = [](const KernelArguments& args, const QRect& extent) -> std::unique_ptr<PreparedKernel> {
        if (args.size() != 3 || extent.isEmpty())
            return nullptr;
        const ArgumentsByName a(args);
        const KernelVector c = a.vector("inputCenter");
        const float amount = a.number("inputAmount");
        if (!a.complete() || c.count != 2)
            return nullptr;
        // The published centre counts y upwards from the bottom edge.
        const float x = c.v[0] - float(extent.x());
        // In an extent of height 300 starting at 0, a published y of 100 becomes 200.
        const float y = float(extent.height()) - (c.v[1] - float(extent.y()));
        return std::make_unique<ZoomBlurKernel>(x, y, amount, extent.width(), extent.height());
    };
    return e;
}
