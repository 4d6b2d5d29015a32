#include "render/kernels/DiscBlurKernel.h"

#include "render/kernels/FloatImage.h"
#include "render/kernels/KernelArguments.h"
#include "render/kernels/KernelRegistry.h"

#include <algorithm>
#include <cmath>

namespace {

// Adds (or, for the first row, writes) into `dst` the span [x - w, x + w]
// of the row whose running sums are `sum`, cut to the row, for every pixel
// x in [x0, x1). The middle loop is the hot one: plain adds over
// contiguous floats, built for wider vector units too where the processor
// has them.
__attribute__((target_clones("avx2", "default"))) void addSpans(float* __restrict dst,
                                                               const float* __restrict sum, int width, int w,
                                                               bool first, int x0, int x1)
{
    const int inner0 = std::clamp(w, x0, x1), inner1 = std::clamp(width - w, inner0, x1);
    auto edge = [&](int from, int to) {
        for (int x = from; x < to; ++x) {
            const int a = std::max(0, x - w), b = std::min(width, x + w + 1);
            for (int k = 0; k < 4; ++k)
                dst[4 * x + k] = (first ? 0.f : dst[4 * x + k]) + (sum[4 * b + k] - sum[4 * a + k]);
        }
    };
    edge(x0, inner0);
    const qsizetype ahead = 4 * qsizetype(w + 1), behind = 4 * qsizetype(w);
    const qsizetype i0 = qsizetype(inner0) * 4, i1 = qsizetype(inner1) * 4;
    if (first)
        for (qsizetype i = i0; i < i1; ++i)
            dst[i] = sum[i + ahead] - sum[i - behind];
    else
        for (qsizetype i = i0; i < i1; ++i)
            dst[i] += sum[i + ahead] - sum[i - behind];
    edge(inner1, x1);
}

// The same for the two rows d above and d below the output row, whose spans
// have the same width: one pass over `dst` for both.
__attribute__((target_clones("avx2", "default"))) void addSpanPair(float* __restrict dst,
                                                                  const float* __restrict above,
                                                                  const float* __restrict below, int width, int w,
                                                                  int x0, int x1)
{
    const int inner0 = std::clamp(w, x0, x1), inner1 = std::clamp(width - w, inner0, x1);
    auto edge = [&](int from, int to) {
        for (int x = from; x < to; ++x) {
            const int a = std::max(0, x - w), b = std::min(width, x + w + 1);
            for (int k = 0; k < 4; ++k)
                dst[4 * x + k] += (above[4 * b + k] - above[4 * a + k]) + (below[4 * b + k] - below[4 * a + k]);
        }
    };
    edge(x0, inner0);
    const qsizetype ahead = 4 * qsizetype(w + 1), behind = 4 * qsizetype(w);
    const qsizetype i0 = qsizetype(inner0) * 4, i1 = qsizetype(inner1) * 4;
    for (qsizetype i = i0; i < i1; ++i)
        dst[i] += (above[i + ahead] - above[i - behind]) + (below[i + ahead] - below[i - behind]);
    edge(inner1, x1);
}

// Two such pairs at once (distances d and d + 1, span widths w1 ≥ w2).
__attribute__((target_clones("avx2", "default"))) void addSpanPairs(float* __restrict dst,
                                                                   const float* __restrict above1,
                                                                   const float* __restrict below1, int w1,
                                                                   const float* __restrict above2,
                                                                   const float* __restrict below2, int w2, int width,
                                                                   int x0, int x1)
{
    const int wide = std::max(w1, w2);
    const int inner0 = std::clamp(wide, x0, x1), inner1 = std::clamp(width - wide, inner0, x1);
    auto edge = [&](int from, int to) {
        for (int x = from; x < to; ++x) {
            const int a1 = std::max(0, x - w1), b1 = std::min(width, x + w1 + 1);
            const int a2 = std::max(0, x - w2), b2 = std::min(width, x + w2 + 1);
            for (int k = 0; k < 4; ++k)
                dst[4 * x + k] += ((above1[4 * b1 + k] - above1[4 * a1 + k]) + (below1[4 * b1 + k] - below1[4 * a1 + k]))
                                  + ((above2[4 * b2 + k] - above2[4 * a2 + k])
                                     + (below2[4 * b2 + k] - below2[4 * a2 + k]));
        }
    };
    edge(x0, inner0);
    const qsizetype ahead1 = 4 * qsizetype(w1 + 1), behind1 = 4 * qsizetype(w1);
    const qsizetype ahead2 = 4 * qsizetype(w2 + 1), behind2 = 4 * qsizetype(w2);
    const qsizetype i0 = qsizetype(inner0) * 4, i1 = qsizetype(inner1) * 4;
    for (qsizetype i = i0; i < i1; ++i)
        dst[i] += ((above1[i + ahead1] - above1[i - behind1]) + (below1[i + ahead1] - below1[i - behind1]))
                  + ((above2[i + ahead2] - above2[i - behind2]) + (below2[i + ahead2] - below2[i - behind2]));
    edge(inner1, x1);
}

// Pixels per column block: a block of the output row stays in the first
// level cache while every span row adds to it.
constexpr int blockPixels = 512;

} // namespace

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
    // Running sums of the rows an output row reads: sums[x] is the sum of
    // the row's pixels before x, so a span [a, b) costs one subtraction.
    // They live in a ring of 2h + 1 rows that moves down with the output
    // row, each input row summed once per band.
    const int ring = 2 * h + 1;
    const qsizetype sumFloats = qsizetype(width + 1) * 4;
    scratch.resize(size_t(sumFloats) * size_t(ring));
    auto sumsOf = [&](int y) { return scratch.data() + qsizetype(y % ring) * sumFloats; };
    auto addRow = [&](int y) {
        const float* __restrict src = in.row(y);
        float* __restrict sum = sumsOf(y);
        float acc[4] = {0, 0, 0, 0};
        for (int k = 0; k < 4; ++k)
            sum[k] = 0.f;
        for (int x = 0; x < width; ++x)
            for (int k = 0; k < 4; ++k) {
                acc[k] += src[4 * x + k];
                sum[4 * (x + 1) + k] = acc[k];
            }
    };
    int summed = std::max(0, y0 - h); // rows [max(0, y0 - h), summed) are in the ring
    const float scale = 1.f / float(area_);
    for (int y = y0; y < y1; ++y) {
        const int dy0 = std::max(-h, -y), dy1 = std::min(h, height - 1 - y); // rows inside the picture
        for (; summed <= y + dy1; ++summed)
            addRow(summed);
        float* __restrict dst = out + qsizetype(y - y0) * outStride;
        for (int x0 = 0; x0 < width; x0 += blockPixels) {
            const int x1 = std::min(width, x0 + blockPixels);
            // The output row's own row first, then the rows at the same
            // distance above and below in pairs (equal span widths).
            addSpans(dst, sumsOf(y), width, spans_[size_t(h)], true, x0, x1);
            int d = 1;
            // Two pairs per pass while both lie inside the picture.
            for (; d + 1 <= h && -(d + 1) >= dy0 && d + 1 <= dy1; d += 2)
                addSpanPairs(dst, sumsOf(y - d), sumsOf(y + d), spans_[size_t(h + d)], sumsOf(y - d - 1),
                             sumsOf(y + d + 1), spans_[size_t(h + d + 1)], width, x0, x1);
            for (; d <= h; ++d) {
                const bool up = -d >= dy0, down = d <= dy1;
                const int w = spans_[size_t(h + d)];
                if (up && down)
                    addSpanPair(dst, sumsOf(y - d), sumsOf(y + d), width, w, x0, x1);
                else if (up)
                    addSpans(dst, sumsOf(y - d), width, w, false, x0, x1);
                else if (down)
                    addSpans(dst, sumsOf(y + d), width, w, false, x0, x1);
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
        const ArgumentsByName a(args);
        const float radius = a.number("inputRadius");
        if (!a.complete())
            return nullptr;
        return std::make_unique<DiscBlurKernel>(radius);
    };
    return e;
}
