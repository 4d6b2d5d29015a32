#include "render/kernels/FilmGrainFilter.h"

#include "render/kernels/ColourSpace.h"
#include "render/kernels/CpuFeatures.h"
#include "render/kernels/FiniteProperties.h"
#include "render/kernels/KernelArguments.h"
#include "render/kernels/KernelRegistry.h"
#include "render/kernels/PreparedKernel.h"
#include "render/kernels/ToneRowsAvx2.h"

#include <algorithm>
#include <cmath>
#include <cstring>

FilmGrainFilter::FilmGrainFilter(const KernelRegistry& library)
    : KernelFilter(QString::fromLatin1(functionName), library)
{
}

KernelImage FilmGrainFilter::outputImage() const
{
    if (inputImage.isNull())
        return {};
    auto roi = [](int, const QRect& requested) { return requested; };
    return KernelImage::applied(kernel, inputImage.extent(), roi,
                                {{QStringLiteral("inputImage"), inputImage},
                                 {QStringLiteral("filmGrain"), finiteOr(ip.filmGrain, 0.f)},
                                 {QStringLiteral("time"), finiteOr(time, 0.f)}});
}

namespace {

void filmGrainPixel(const float* px, float* o, int x, int y, const FilmGrainPrepared& p)
{
    const quint32 h = grainHash(quint32(x), quint32(y), p.seed);
    // Sum of two uniforms in [-1, 1]: a triangular, roughly normal grain.
    const float n = (float(h & 0xffffu) + float(h >> 16)) * (1.f / 65535.f) - 1.f;
    const float a = px[3];
    const float luma = a > 0.f ? (colour::lumaR * px[0] + colour::lumaG * px[1] + colour::lumaB * px[2]) / a : 0.f;
    const float l = std::sqrt(std::clamp(luma, 0.f, 1.f));
    const float v = n * p.amount * (0.35f + 2.6f * l * (1.f - l));
    const float f = std::max(0.f, 1.f + v);
    o[0] = px[0] * f;
    o[1] = px[1] * f;
    o[2] = px[2] * f;
    o[3] = a;
}

// The grain factor of eight pixels, the scalar pixel's maths operation for
// operation (grainHash included) so both give the same floats: `hashed` is
// the hash's first step for the pixels' columns and row, `px` the pixels.
__attribute__((target("avx2"))) inline __m256 grainFactorAvx2(__m256i hashed, const float* px, __m256 amount)
{
    const __m256 zero = _mm256_setzero_ps(), one = _mm256_set1_ps(1.f);
    __m256i h = _mm256_xor_si256(hashed, _mm256_srli_epi32(hashed, 16));
    h = _mm256_mullo_epi32(h, _mm256_set1_epi32(int(0x7feb352du)));
    h = _mm256_xor_si256(h, _mm256_srli_epi32(h, 15));
    h = _mm256_mullo_epi32(h, _mm256_set1_epi32(int(0x846ca68bu)));
    h = _mm256_xor_si256(h, _mm256_srli_epi32(h, 16));
    const __m256 sum = _mm256_add_ps(_mm256_cvtepi32_ps(_mm256_and_si256(h, _mm256_set1_epi32(0xffff))),
                                     _mm256_cvtepi32_ps(_mm256_srli_epi32(h, 16)));
    const __m256 n = _mm256_sub_ps(_mm256_mul_ps(sum, _mm256_set1_ps(1.f / 65535.f)), one);

    __m256 r, g, b, a;
    toneAvx2::loadPlanes(px, r, g, b, a);
    const __m256 covered = _mm256_cmp_ps(a, zero, _CMP_GT_OQ);
    const __m256 luma = _mm256_and_ps(_mm256_div_ps(toneAvx2::luma(r, g, b), a), covered);
    const __m256 l = _mm256_sqrt_ps(toneAvx2::clampUnit(luma));
    const __m256 weight =
        _mm256_add_ps(_mm256_set1_ps(0.35f), _mm256_mul_ps(_mm256_mul_ps(_mm256_set1_ps(2.6f), l), _mm256_sub_ps(one, l)));
    const __m256 v = _mm256_mul_ps(_mm256_mul_ps(n, amount), weight);
    // max with 0 second: NaN gives 0, as std::max(0, NaN) does.
    return _mm256_max_ps(_mm256_add_ps(one, v), zero);
}

// Sixteen pixels a step, as two independent groups of eight, so one
// group's division and square root overlap the other's work. The hash's
// first step, x * c ^ (the row's and seed's part), advances by adding 8 * c
// to the column part. Returns the pixels done.
__attribute__((target("avx2"))) int filmGrainRowAvx2(const float* __restrict in, float* __restrict out, int width,
                                                     int y, const FilmGrainPrepared& p)
{
    constexpr quint32 columnFactor = 0x8da6b343u;
    const __m256i rowHash = _mm256_set1_epi32(int(quint32(y) * 0xd8163841u ^ p.seed * 0xcb1ab31fu));
    const __m256i step = _mm256_set1_epi32(int(8u * columnFactor));
    __m256i columns = _mm256_mullo_epi32(toneAvx2::laneOffsets(), _mm256_set1_epi32(int(columnFactor)));
    const __m256 amount = _mm256_set1_ps(p.amount), all = _mm256_castsi256_ps(_mm256_set1_epi32(-1));
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        const __m256i next = _mm256_add_epi32(columns, step);
        const float* px = in + 4 * x;
        const __m256 f0 = grainFactorAvx2(_mm256_xor_si256(columns, rowHash), px, amount);
        const __m256 f1 = grainFactorAvx2(_mm256_xor_si256(next, rowHash), px + 32, amount);
        toneAvx2::storeScaled(px, out + 4 * x, f0, all);
        toneAvx2::storeScaled(px + 32, out + 4 * x + 32, f1, all);
        columns = _mm256_add_epi32(next, step);
    }
    return x;
}

} // namespace

void filmGrainRow(const float* __restrict in, float* __restrict out, int width, int y, const FilmGrainPrepared& p)
{
    int x = cpuFeatures::avx2() ? filmGrainRowAvx2(in, out, width, y, p) : 0;
    for (; x < width; ++x)
        filmGrainPixel(in + 4 * x, out + 4 * x, x, y, p);
}

KernelEntry FilmGrainFilter::kernelEntry()
{
    KernelEntry e;
    e.name = QString::fromLatin1(functionName);
    e.kind = KernelKind::perPixel;
    e.prepare = [](const KernelArguments& args, const QRect&) -> std::unique_ptr<PreparedKernel> {
        if (args.size() != 3)
            return nullptr;
        const ArgumentsByName a(args);
        const float amount = a.number("filmGrain"), time = a.number("time");
        if (!a.complete())
            return nullptr;
        FilmGrainPrepared p;
        p.amount = amount * 0.25f;
        std::memcpy(&p.seed, &time, sizeof p.seed);
        return std::make_unique<PreparedRowKernel<FilmGrainPrepared, filmGrainRow>>(p, p.amount == 0.f);
    };
    return e;
}
