#include "render/kernels/UnsharpMaskKernel.h"

#include "render/kernels/FloatImage.h"
#include "render/kernels/KernelRegistry.h"

#include <algorithm>
#include <cmath>

namespace {

// The horizontal blur of one row: tap by tap over the contiguous floats of
// the row's middle (plain multiply-adds the compiler spreads over vector
// registers), the clamped edges pixel by pixel. Taps are added in the same
// order for every pixel.
__attribute__((target_clones("avx2", "default"))) void blurRow(const float* __restrict src, float* __restrict dst,
                                                               int width, const float* w, int h)
{
    const int inner0 = std::min(h, width), inner1 = std::max(inner0, width - h);
    const qsizetype i0 = qsizetype(inner0) * 4, i1 = qsizetype(inner1) * 4;
    for (qsizetype j = i0; j < i1; ++j)
        dst[j] = 0.f;
    for (int i = 0; i <= 2 * h; ++i) {
        const float wi = w[i];
        const float* s = src + 4 * qsizetype(i - h);
        for (qsizetype j = i0; j < i1; ++j)
            dst[j] += wi * s[j];
    }
    auto edge = [&](int from, int to) {
        for (int x = from; x < to; ++x) {
            float acc[4] = {0, 0, 0, 0};
            for (int i = -h; i <= h; ++i) {
                const float* p = src + 4 * std::clamp(x + i, 0, width - 1);
                for (int k = 0; k < 4; ++k)
                    acc[k] += w[i + h] * p[k];
            }
            for (int k = 0; k < 4; ++k)
                dst[4 * x + k] = acc[k];
        }
    };
    edge(0, inner0);
    edge(inner1, width);
}

// dst += wi × src over n contiguous floats.
__attribute__((target_clones("avx2", "default"))) void addScaled(float* __restrict dst, const float* __restrict src,
                                                                 float wi, qsizetype n)
{
    for (qsizetype j = 0; j < n; ++j)
        dst[j] += wi * src[j];
}

// dst = wi × src over n contiguous floats (the first tap: no zeroing pass).
__attribute__((target_clones("avx2", "default"))) void setScaled(float* __restrict dst, const float* __restrict src,
                                                                 float wi, qsizetype n)
{
    for (qsizetype j = 0; j < n; ++j)
        dst[j] = wi * src[j];
}

// dst = max(0, v + intensity × (v − blur)) for colour, the alpha of the
// source: every channel in one straight pass, the alphas put back after.
__attribute__((target_clones("avx2", "default"))) void sharpenRow(float* __restrict dst,
                                                                  const float* __restrict src, float intensity,
                                                                  int width)
{
    const qsizetype n = qsizetype(width) * 4;
    for (qsizetype j = 0; j < n; ++j)
        dst[j] = std::max(0.f, src[j] + intensity * (src[j] - dst[j]));
    for (int x = 0; x < width; ++x)
        dst[4 * x + 3] = src[4 * x + 3];
}

} // namespace

UnsharpMaskKernel::UnsharpMaskKernel(double radius, float intensity) : weights_{1.f}, intensity_(intensity)
{
    if (!(radius > 0.0) || !std::isfinite(radius))
        return;
    half_ = std::min(unsharpMask::maximumBorder, int(std::ceil(3.0 * radius - 0.5)));
    if (half_ <= 0) {
        half_ = 0; // a single tap: the blur is the picture itself
        return;
    }
    weights_.resize(size_t(2 * half_ + 1));
    double sum = 0;
    for (int i = -half_; i <= half_; ++i) {
        const double w = std::exp(-0.5 * double(i * i) / (radius * radius));
        weights_[size_t(i + half_)] = float(w);
        sum += w;
    }
    for (float& w : weights_)
        w = float(w / sum);
}

void UnsharpMaskKernel::processBand(const FloatImage& in, float* out, qsizetype outStride, int y0, int y1,
                                    std::vector<float>& scratch) const
{
    const int width = in.width(), height = in.height(), h = half_;
    const qsizetype rowFloats = qsizetype(width) * 4;
    // The horizontal blurs of the 2h + 1 rows the current output row reads,
    // in a ring (row y in slot y mod 2h + 1): the scratch stays a few rows
    // whatever the band's height.
    const int ringRows = 2 * h + 1;
    scratch.resize(size_t(rowFloats) * size_t(ringRows));
    auto slot = [&](int y) { return scratch.data() + qsizetype(y % ringRows) * rowFloats; };
    const float* w = weights_.data();

    int next = std::max(0, y0 - h); // the next row to blur horizontally
    for (int y = y0; y < y1; ++y) {
        for (const int upTo = std::min(height - 1, y + h); next <= upTo; ++next)
            blurRow(in.row(next), slot(next), width, w, h);
        // Vertical blur (edges clamped) and the unsharp combination.
        const float* src = in.row(y);
        float* dst = out + qsizetype(y - y0) * outStride;
        setScaled(dst, slot(std::max(0, y - h)), w[0], rowFloats);
        for (int i = -h + 1; i <= h; ++i)
            addScaled(dst, slot(std::clamp(y + i, 0, height - 1)), w[i + h], rowFloats);
        sharpenRow(dst, src, intensity_, width);
    }
}

KernelEntry unsharpMask::kernelEntry()
{
    KernelEntry e;
    e.name = QString::fromLatin1(functionName);
    e.kind = KernelKind::neighbourhood;
    e.maximumBorder = maximumBorder;
    e.prepare = [](const KernelArguments& args, const QRect&) -> std::unique_ptr<PreparedKernel> {
        if (args.size() != 3)
            return nullptr;
        const auto* radius = std::get_if<double>(&args[1].value);
        return std::make_unique<UnsharpMaskKernel>(radius ? *radius : double(args[1].number()), args[2].number());
    };
    return e;
}
