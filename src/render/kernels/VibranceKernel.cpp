/*
 * Scales each pixel's distance from its luma by a factor that grows as its saturation falls. The
 * entry's prepare function checks the arguments and wraps the amount with vibranceRow, which does
 * the row in groups of eight pixels where AVX2 is available and hands the remainder to the scalar
 * loop. Both loops must keep the same operations in the same order, or a pixel's value would
 * depend on its column and on the processor. Nothing is carried between pixels or rows.
 */
#include "render/kernels/VibranceKernel.h"

#include "render/kernels/ColourSpace.h"
#include "render/kernels/KernelArguments.h"
#include "render/kernels/KernelRegistry.h"
#include "render/kernels/PixelPlanes.h"
#include "render/kernels/PreparedKernel.h"

#include <algorithm>

namespace {

// Pixels [x0, x1) one at a time.
void vibrancePixels(const float* __restrict in, float* __restrict out, int x0, int x1, const VibrancePrepared& p)
{
    for (int x = x0; x < x1; ++x) {
        const float* px = in + 4 * x;
        float* o = out + 4 * x;
        const float a = px[3];
        o[3] = a;
        // Written as a negation so that a NaN alpha also takes this branch; alpha itself has
        // already been copied through unchanged.
        if (!(a > 0.f)) {
            o[0] = o[1] = o[2] = 0.f;
            continue;
        }
        // Premultiplied channels share the alpha factor, so the saturation
        // ratio (max - min) / max is the same as for straight colour.
        const float mx = std::max({px[0], px[1], px[2]}), mn = std::min({px[0], px[1], px[2]});
        // The test avoids dividing by zero on black; such pixels count as unsaturated.
        const float sat = mx > 0.f ? (mx - mn) / mx : 0.f;
        // With amount 0.5, (0.8, 0.6, 0.4) has saturation 0.5 and factor 1.25, while (0.8, 0, 0)
        // has saturation 1 and factor 1, so it stays as it is.
        const float factor = 1.f + p.amount * (1.f - sat);
        const float luma = colour::lumaR * px[0] + colour::lumaG * px[1] + colour::lumaB * px[2];
        for (int k = 0; k < 3; ++k)
            o[k] = std::max(0.f, luma + (px[k] - luma) * factor);
    }
}

#if defined(__x86_64__)
// std::max(0.f, luma + (v - luma) * factor) where `live`, else 0.
__attribute__((target("avx2"))) inline __m256 vibrant(__m256 v, __m256 luma, __m256 factor, __m256 live)
{
    return _mm256_and_ps(live, pixelPlanes::maxOfZeroAndValue(
                                   _mm256_add_ps(luma, _mm256_mul_ps(_mm256_sub_ps(v, luma), factor))));
}

// Eight pixels at a time: the scalar loop's operations in its order, so
// both give the same floats. Returns how many pixels it did.
__attribute__((target("avx2"))) int vibrancePixelsAvx2(const float* __restrict in, float* __restrict out, int width,
                                                        const VibrancePrepared& p)
{
    const __m256 zero = _mm256_setzero_ps(), one = _mm256_set1_ps(1.f), amount = _mm256_set1_ps(p.amount);
    const __m256 lumaR = _mm256_set1_ps(colour::lumaR), lumaG = _mm256_set1_ps(colour::lumaG),
                 lumaB = _mm256_set1_ps(colour::lumaB);
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        __m256 c[4];
        pixelPlanes::load(in + 4 * x, c);
        const __m256 r = c[0], g = c[1], b = c[2], a = c[3];
        // std::max({r, g, b}) keeps the first of equals and skips NaN as its loop does.
        const __m256 mx = _mm256_max_ps(b, _mm256_max_ps(g, r)), mn = _mm256_min_ps(b, _mm256_min_ps(g, r));
        // The division runs in every lane, so the mask is what turns the 0/0 of a black pixel into
        // 0.
        const __m256 sat =
            _mm256_and_ps(_mm256_cmp_ps(mx, zero, _CMP_GT_OQ), _mm256_div_ps(_mm256_sub_ps(mx, mn), mx));
        const __m256 factor = _mm256_add_ps(one, _mm256_mul_ps(amount, _mm256_sub_ps(one, sat)));
        // Summed red, green, then blue like the scalar line, since float addition in another order
        // can round differently.
        const __m256 luma =
            _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(lumaR, r), _mm256_mul_ps(lumaG, g)), _mm256_mul_ps(lumaB, b));
        const __m256 live = _mm256_cmp_ps(a, zero, _CMP_GT_OQ);
        pixelPlanes::store(out + 4 * x, vibrant(r, luma, factor, live), vibrant(g, luma, factor, live),
                           vibrant(b, luma, factor, live), a);
    }
    return x;
}
#endif

} // namespace

void vibranceRow(const float* __restrict in, float* __restrict out, int width, int, const VibrancePrepared& p)
{
    int x = 0;
#if defined(__x86_64__)
    // A width of 20 leaves x at 16 here and the last four pixels to the scalar loop; without AVX2,
    // x stays 0 and that loop does them all.
    if (pixelPlanes::available())
        x = vibrancePixelsAvx2(in, out, width, p);
#endif
    vibrancePixels(in, out, x, width, p);
}

void vibranceRowScalar(const float* __restrict in, float* __restrict out, int width, int, const VibrancePrepared& p)
{
    vibrancePixels(in, out, 0, width, p);
}

KernelEntry vibrance::kernelEntry()
{
    KernelEntry e;
    e.name = QString::fromLatin1(functionName);
    e.kind = KernelKind::perPixel;
    e.prepare = [](const KernelArguments& args, const QRect&) -> std::unique_ptr<PreparedKernel> {
        if (args.size() != 2)
            return nullptr;
        const ArgumentsByName a(args);
        VibrancePrepared p{a.number("inputAmount")};
        if (!a.complete())
            return nullptr;
        // Amount 0 is flagged here because luma + (v - luma) can still round and negative channels
        // would be raised to 0.
        return std::make_unique<PreparedRowKernel<VibrancePrepared, vibranceRow>>(p, p.amount == 0.f);
    };
    return e;
}
