#include "render/kernels/DiscBlurKernel.h"

#include "render/kernels/FloatImage.h"
#include "render/kernels/KernelArguments.h"
#include "render/kernels/KernelRegistry.h"

#include <algorithm>
#include <cmath>

DiscBlurKernel::DiscBlurKernel(float radius) : spans_{0}
{
    if (!(radius >= 1.f))
        return; // NaN and radii under a pixel: the disc is the pixel alone
    const float r = std::min(radius, float(discBlur::maximumRadius));
    half_ = int(std::floor(r));
    spans_.assign(size_t(2 * half_ + 1), 0);
    area_ = 0;
    for (int dy = -half_; dy <= half_; ++dy) {
        const int w = int(std::floor(std::sqrt(double(r) * r - double(dy) * dy)));
        spans_[size_t(dy + half_)] = w;
        area_ += 2 * w + 1;
    }
}

void DiscBlurKernel::processBand(const FloatImage& in, float* out, qsizetype outStride, int y0, int y1,
                                 std::vector<float>& scratch) const
{
    const int width = in.width(), height = in.height(), h = half_;
    const int first = std::max(0, y0 - h), last = std::min(height, y1 + h);
    // Running sums of every row the band reads: sums[x] is the sum of the
    // row's pixels before x, so a span [a, b) costs one subtraction.
    const qsizetype sumFloats = qsizetype(width + 1) * 4;
    scratch.resize(size_t(sumFloats) * size_t(std::max(0, last - first)));
    for (int y = first; y < last; ++y) {
        const float* __restrict src = in.row(y);
        float* __restrict sum = scratch.data() + qsizetype(y - first) * sumFloats;
        float acc[4] = {0, 0, 0, 0};
        for (int k = 0; k < 4; ++k)
            sum[k] = 0.f;
        for (int x = 0; x < width; ++x)
            for (int k = 0; k < 4; ++k) {
                acc[k] += src[4 * x + k];
                sum[4 * (x + 1) + k] = acc[k];
            }
    }
    const float scale = 1.f / float(area_);
    for (int y = y0; y < y1; ++y) {
        float* __restrict dst = out + qsizetype(y - y0) * outStride;
        std::fill(dst, dst + qsizetype(width) * 4, 0.f);
        for (int dy = -h; dy <= h; ++dy) {
            const int yy = y + dy;
            if (yy < first || yy >= last)
                continue; // outside the picture: transparent
            const float* __restrict sum = scratch.data() + qsizetype(yy - first) * sumFloats;
            const int w = spans_[size_t(dy + h)];
            // Spans that lie wholly inside the row need no clamping.
            const int inner0 = std::min(width, w), inner1 = std::max(inner0, width - w);
            for (int x = 0; x < inner0; ++x) {
                const int a = std::max(0, x - w), b = std::min(width, x + w + 1);
                for (int k = 0; k < 4; ++k)
                    dst[4 * x + k] += sum[4 * b + k] - sum[4 * a + k];
            }
            const qsizetype ahead = 4 * qsizetype(w + 1), behind = 4 * qsizetype(w);
            for (qsizetype i = qsizetype(inner0) * 4; i < qsizetype(inner1) * 4; ++i)
                dst[i] += sum[i + ahead] - sum[i - behind];
            for (int x = inner1; x < width; ++x) {
                const int a = std::max(0, x - w), b = std::min(width, x + w + 1);
                for (int k = 0; k < 4; ++k)
                    dst[4 * x + k] += sum[4 * b + k] - sum[4 * a + k];
            }
        }
        for (qsizetype i = 0; i < qsizetype(width) * 4; ++i)
            dst[i] = std::max(0.f, dst[i] * scale);
    }
}

KernelEntry discBlur::kernelEntry()
{
    KernelEntry e;
    e.name = QString::fromLatin1(functionName);
    e.kind = KernelKind::neighbourhood;
    e.maximumBorder = maximumRadius;
    e.prepare = [](const KernelArguments& args, const QRect& extent) -> std::unique_ptr<PreparedKernel> {
        if (args.size() != 2 || extent.isEmpty())
            return nullptr;
        return std::make_unique<DiscBlurKernel>(args[1].number());
    };
    return e;
}
