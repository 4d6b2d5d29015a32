#include "render/kernels/UnsharpMaskKernel.h"

#include "render/kernels/CpuFeatures.h"
#include "render/kernels/FloatImage.h"
#include "render/kernels/KernelArguments.h"
#include "render/kernels/KernelRegistry.h"

#include <algorithm>
#include <cmath>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// The plain loops of sharpenSpan. The Gaussian is symmetric, so each pair
// of taps at the same distance is added before it is weighted.
//
// dst[m][j] = the vertical blur of float `offset + j` of rows m .. m + 2h,
// for the `count` output rows m and j < n.
void verticalPlain(const float* const* rows, int count, int h, const float* w, qsizetype offset, float* const* dst,
                   qsizetype from, qsizetype n)
{
    for (int m = 0; m < count; ++m) {
        const float* const* r = rows + m;
        const float* centre = r[h] + offset;
        for (qsizetype j = from; j < n; ++j) {
            float acc = w[0] * centre[j];
            for (int k = 1; k <= h; ++k)
                acc += w[k] * (r[h - k][offset + j] + r[h + k][offset + j]);
            dst[m][j] = acc;
        }
    }
}

// out[j] = the unsharp combination of src[j] and the horizontal blur of
// the vertically blurred floats around centre[j]; alpha is the source's.
void horizontalPlain(const float* centre, const float* src, int h, const float* w, float intensity, float* out,
                     qsizetype from, qsizetype n)
{
    for (qsizetype j = from; j < n; ++j) {
        const float* p = centre + j;
        float blur = w[0] * p[0];
        for (int k = 1; k <= h; ++k)
            blur += w[k] * (p[-4 * k] + p[4 * k]);
        out[j] = (j & 3) == 3 ? src[j] : std::max(0.f, src[j] + intensity * (src[j] - blur));
    }
}

#if defined(__x86_64__)
// Vectors of eight floats (two pixels), the taps' sums held in registers
// (where the plain loops are left to the compiler, which adds each tap
// into memory), four vectors side by side so that each sum's chain of
// multiply-adds overlaps the others' latency. Fused multiply-adds, so
// results differ from the plain loops by float rounding. Return the
// floats done, a multiple of 8.
constexpr int lanes = 4;

// The vertical blur makes its output rows together, a few vectors of
// columns at a time: the 2h + rowCount input rows' stretches are read from
// memory once and then from the first-level cache for each output row,
// where a row made on its own re-read all 2h + 1 rows' whole spans. Each
// output float is summed as it would be alone, so results do not depend
// on how many rows are made together. The vector counts are constants of
// their loops, so the sums stay in registers (with a count known only at
// run time the compiler kept one of them on the stack).
//
// `count` vectors of verticalAvx2 from float j on, for each output row.
template <int count>
__attribute__((target("avx2,fma"))) inline void verticalVectors(const float* const* rows, int rowCount, int h,
                                                               const float* w, qsizetype offset, float* const* dst,
                                                               qsizetype j)
{
    const __m256 w0 = _mm256_set1_ps(w[0]);
    for (int m = 0; m < rowCount; ++m) {
        const float* const* r = rows + m;
        const float* centre = r[h] + offset + j;
        __m256 acc[count];
        for (int l = 0; l < count; ++l)
            acc[l] = _mm256_mul_ps(w0, _mm256_loadu_ps(centre + 8 * l));
        for (int k = 1; k <= h; ++k) {
            const float* above = r[h - k] + offset + j;
            const float* below = r[h + k] + offset + j;
            const __m256 wk = _mm256_set1_ps(w[k]);
            for (int l = 0; l < count; ++l)
                acc[l] = _mm256_fmadd_ps(
                    wk, _mm256_add_ps(_mm256_loadu_ps(above + 8 * l), _mm256_loadu_ps(below + 8 * l)), acc[l]);
        }
        for (int l = 0; l < count; ++l)
            _mm256_storeu_ps(dst[m] + j + 8 * l, acc[l]);
    }
}

__attribute__((target("avx2,fma"))) qsizetype verticalAvx2(const float* const* rows, int rowCount, int h,
                                                          const float* w, qsizetype offset, float* const* dst,
                                                          qsizetype n)
{
    qsizetype j = 0;
    for (; j + 8 * lanes <= n; j += 8 * lanes)
        verticalVectors<lanes>(rows, rowCount, h, w, offset, dst, j);
    for (; j + 8 <= n; j += 8)
        verticalVectors<1>(rows, rowCount, h, w, offset, dst, j);
    return j;
}

// `count` vectors of horizontalAvx2 from float j on.
template <int count>
__attribute__((target("avx2,fma"))) inline void horizontalVectors(const float* centre, const float* src, int h,
                                                                 const float* w, __m256 k, float* out, qsizetype j)
{
    const float* p = centre + j;
    const __m256 w0 = _mm256_set1_ps(w[0]);
    __m256 blur[count];
    for (int l = 0; l < count; ++l)
        blur[l] = _mm256_mul_ps(w0, _mm256_loadu_ps(p + 8 * l));
    for (int t = 1; t <= h; ++t) {
        const __m256 wt = _mm256_set1_ps(w[t]);
        for (int l = 0; l < count; ++l)
            blur[l] = _mm256_fmadd_ps(
                wt, _mm256_add_ps(_mm256_loadu_ps(p + 8 * l - 4 * t), _mm256_loadu_ps(p + 8 * l + 4 * t)), blur[l]);
    }
    for (int l = 0; l < count; ++l) {
        const __m256 v = _mm256_loadu_ps(src + j + 8 * l);
        const __m256 sharpened =
            _mm256_max_ps(_mm256_fmadd_ps(k, _mm256_sub_ps(v, blur[l]), v), _mm256_setzero_ps());
        // Alpha (every fourth float) is the source's.
        _mm256_storeu_ps(out + j + 8 * l, _mm256_blend_ps(sharpened, v, 0x88));
    }
}

__attribute__((target("avx2,fma"))) qsizetype horizontalAvx2(const float* centre, const float* src, int h,
                                                            const float* w, float intensity, float* out, qsizetype n)
{
    const __m256 k = _mm256_set1_ps(intensity);
    qsizetype j = 0;
    for (; j + 8 * lanes <= n; j += 8 * lanes)
        horizontalVectors<lanes>(centre, src, h, w, k, out, j);
    for (; j + 8 <= n; j += 8)
        horizontalVectors<1>(centre, src, h, w, k, out, j);
    return j;
}

#endif

} // namespace

void unsharpMask::sharpenSpans(const float* const* rows, int count, int h, const float* w, float intensity, int width,
                               int x0, int x1, float* padded, float* const* out, bool vectorised)
{
    if (count > maximumRowsAtOnce) {
        for (int m = 0; m < count; m += maximumRowsAtOnce)
            sharpenSpans(rows + m, std::min(maximumRowsAtOnce, count - m), h, w, intensity, width, x0, x1, padded,
                         out + m, vectorised);
        return;
    }
#if defined(__x86_64__)
    vectorised = vectorised && cpuFeatures::avx2Fma();
#else
    vectorised = false;
#endif
    // The vertical blur of the columns the span's horizontal blur reads,
    // those inside the picture: padded pixel i of row m is column
    // x0 - h + i.
    const int a = std::max(0, x0 - h), b = std::min(width, x1 + h);
    const qsizetype paddedFloats = 4 * qsizetype(x1 - x0 + 2 * h);
    const qsizetype n = 4 * qsizetype(b - a);
    float* columns[maximumRowsAtOnce];
    for (int m = 0; m < count; ++m)
        columns[m] = padded + m * paddedFloats + 4 * qsizetype(a - (x0 - h));
    qsizetype done = 0;
#if defined(__x86_64__)
    if (vectorised)
        done = verticalAvx2(rows, count, h, w, 4 * qsizetype(a), columns, n);
#endif
    verticalPlain(rows, count, h, w, 4 * qsizetype(a), columns, done, n);

    for (int m = 0; m < count; ++m) {
        float* row = padded + m * paddedFloats;
        // Columns outside the picture repeat its edge.
        for (int c = x0 - h; c < a; ++c)
            std::copy(columns[m], columns[m] + 4, row + 4 * qsizetype(c - (x0 - h)));
        for (int c = b; c < x1 + h; ++c)
            std::copy(columns[m] + n - 4, columns[m] + n, row + 4 * qsizetype(c - (x0 - h)));

        const float* centre = row + 4 * qsizetype(h);
        const float* src = rows[m + h] + 4 * qsizetype(x0);
        float* dst = out[m] + 4 * qsizetype(x0);
        const qsizetype length = 4 * qsizetype(x1 - x0);
        qsizetype finished = 0;
#if defined(__x86_64__)
        if (vectorised)
            finished = horizontalAvx2(centre, src, h, w, intensity, dst, length);
#endif
        horizontalPlain(centre, src, h, w, intensity, dst, finished, length);
    }
}

void unsharpMask::sharpenSpan(const float* const* rows, int h, const float* w, float intensity, int width, int x0,
                              int x1, float* padded, float* out, bool vectorised)
{
    sharpenSpans(rows, 1, h, w, intensity, width, x0, x1, padded, &out, vectorised);
}

UnsharpMaskKernel::UnsharpMaskKernel(double radius, float intensity) : weights_{1.f}, intensity_(intensity)
{
    if (!(radius > 0.0) || !std::isfinite(radius))
        return;
    half_ = std::min(unsharpMask::maximumBorder, int(std::ceil(3.0 * radius - 0.5)));
    if (half_ <= 0) {
        half_ = 0; // a single tap: the blur is the picture itself
        return;
    }
    weights_.resize(size_t(half_ + 1));
    double sum = 0;
    for (int i = 0; i <= half_; ++i) {
        const double w = std::exp(-0.5 * double(i * i) / (radius * radius));
        weights_[size_t(i)] = float(w);
        sum += i == 0 ? w : 2 * w;
    }
    for (float& w : weights_)
        w = float(w / sum);
}

void UnsharpMaskKernel::processBand(const FloatImage& in, float* out, qsizetype outStride, int y0, int y1,
                                    std::vector<float>& scratch) const
{
    const int width = in.width(), height = in.height(), h = half_;
    if (width <= 0)
        return;
    // Spans of columns down the band, a few output rows at a time, so the
    // 2h + 1 stretches of input rows an output row reads are mostly still in
    // cache from the rows above.
    const int span = std::min(width, spanPixels);
    const size_t paddedFloats = size_t(span + 2 * h) * 4;
    if (scratch.size() < paddedFloats * unsharpMask::maximumRowsAtOnce)
        scratch.resize(paddedFloats * unsharpMask::maximumRowsAtOnce);
    const float* rows[2 * unsharpMask::maximumBorder + unsharpMask::maximumRowsAtOnce];
    float* outRows[unsharpMask::maximumRowsAtOnce];
    for (int x0 = 0; x0 < width; x0 += span) {
        const int x1 = std::min(width, x0 + span);
        for (int y = y0; y < y1; y += unsharpMask::maximumRowsAtOnce) {
            const int count = std::min(unsharpMask::maximumRowsAtOnce, y1 - y);
            for (int i = -h; i < h + count; ++i)
                rows[i + h] = in.row(std::clamp(y + i, 0, height - 1));
            for (int m = 0; m < count; ++m)
                outRows[m] = out + qsizetype(y + m - y0) * outStride;
            unsharpMask::sharpenSpans(rows, count, h, weights_.data(), intensity_, width, x0, x1, scratch.data(),
                                      outRows);
        }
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
        const ArgumentsByName a(args);
        const KernelArgument* radiusArgument = a.find("inputRadius");
        const float intensity = a.number("inputIntensity");
        if (!a.complete())
            return nullptr;
        // The radius keeps its double precision when it comes as a double.
        const auto* radius = std::get_if<double>(&radiusArgument->value);
        return std::make_unique<UnsharpMaskKernel>(radius ? *radius : double(radiusArgument->number()), intensity);
    };
    return e;
}
