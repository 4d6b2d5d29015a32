/*
 * Brightens dark tones and darkens bright ones with a single factor per pixel. The entry's prepare
 * step reads the two amounts by name, and highlightShadowRow turns them into lift and pull for
 * each row. With AVX2 the vector loop takes the blocks of sixteen pixels and the scalar function
 * finishes the row, so a change to the maths of one must be made in the other too.
 */
#include "render/kernels/HighlightShadowKernel.h"

#include "render/kernels/ColourSpace.h"
#include "render/kernels/CpuFeatures.h"
#include "render/kernels/KernelArguments.h"
#include "render/kernels/KernelRegistry.h"
#include "render/kernels/PreparedKernel.h"
#include "render/kernels/ToneRowsAvx2.h"

#include <algorithm>
#include <cmath>

namespace {

void highlightShadowPixel(const float* px, float* o, float lift, float pull)
{
    const float a = px[3];
    o[3] = a;
    // Written as a negated test so that a NaN alpha also takes this branch and gives black instead
    // of a division by NaN.
    if (!(a > 0.f)) {
        o[0] = o[1] = o[2] = 0.f;
        return;
    }
    const float luma = (colour::lumaR * px[0] + colour::lumaG * px[1] + colour::lumaB * px[2]) / a;
    // Perceptual lightness ~ sqrt of linear luminance.
    const float l = std::sqrt(std::clamp(luma, 0.f, 1.f));
    // Both curve terms vanish at 0 and 1, so black and white stay put. With l = 0.5, lift 1.5 and
    // pull 0, m becomes 0.5 + 1.5 * 0.5 * 0.25 = 0.6875.
    float m = l + lift * l * (1.f - l) * (1.f - l);
    m = m - pull * m * m * (1.f - m);
    // Squaring goes back from lightness to linear light: 0.6875 against 0.5 gives a factor of
    // about 1.89. At l = 0 the ratio would be 0 / 0, so the factor is 1.
    const float factor = l > 0.f ? (m * m) / (l * l) : 1.f;
    o[0] = px[0] * factor;
    o[1] = px[1] * factor;
    o[2] = px[2] * factor;
}

// The tone factor of eight pixels (planar), the scalar pixel's maths
// operation for operation so both give the same floats.
__attribute__((target("avx2"))) inline __m256 factorAvx2(__m256 r, __m256 g, __m256 b, __m256 a, __m256 lift,
                                                         __m256 pull)
{
    const __m256 zero = _mm256_setzero_ps(), one = _mm256_set1_ps(1.f);
    const __m256 l = _mm256_sqrt_ps(toneAvx2::clampUnit(_mm256_div_ps(toneAvx2::luma(r, g, b), a)));
    const __m256 dark = _mm256_sub_ps(one, l);
    __m256 m = _mm256_add_ps(l, _mm256_mul_ps(_mm256_mul_ps(_mm256_mul_ps(lift, l), dark), dark));
    m = _mm256_sub_ps(m, _mm256_mul_ps(_mm256_mul_ps(_mm256_mul_ps(pull, m), m), _mm256_sub_ps(one, m)));
    const __m256 factor = _mm256_div_ps(_mm256_mul_ps(m, m), _mm256_mul_ps(l, l));
    // Lanes with l = 0 hold NaN from 0 / 0 at this point; the blend puts 1 there, as the scalar
    // branch does.
    return _mm256_blendv_ps(one, factor, _mm256_cmp_ps(l, zero, _CMP_GT_OQ));
}

// Sixteen pixels a step, as two independent groups of eight: one group's
// chain of divisions and square roots is long enough to leave the
// processor idle otherwise. Returns the pixels done.
__attribute__((target("avx2"))) int highlightShadowRowAvx2(const float* __restrict in, float* __restrict out,
                                                           int width, float lift, float pull)
{
    const __m256 zero = _mm256_setzero_ps();
    const __m256 liftV = _mm256_set1_ps(lift), pullV = _mm256_set1_ps(pull);
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        const float* px = in + 4 * x;
        __m256 r0, g0, b0, a0, r1, g1, b1, a1;
        toneAvx2::loadPlanes(px, r0, g0, b0, a0);
        toneAvx2::loadPlanes(px + 32, r1, g1, b1, a1);
        const __m256 f0 = factorAvx2(r0, g0, b0, a0, liftV, pullV), f1 = factorAvx2(r1, g1, b1, a1, liftV, pullV);
        toneAvx2::storeScaled(px, out + 4 * x, f0, _mm256_cmp_ps(a0, zero, _CMP_GT_OQ));
        toneAvx2::storeScaled(px + 32, out + 4 * x + 32, f1, _mm256_cmp_ps(a1, zero, _CMP_GT_OQ));
    }
    return x;
}

} // namespace

void highlightShadowRow(const float* __restrict in, float* __restrict out, int width, int,
                        const HighlightShadowPrepared& p)
{
    const float lift = 1.5f * p.shadows, pull = 1.5f * (1.f - p.highlights);
    // For a width of 37 the vector loop returns 32 and the scalar loop below does the last 5
    // pixels.
    int x = cpuFeatures::avx2() ? highlightShadowRowAvx2(in, out, width, lift, pull) : 0;
    for (; x < width; ++x)
        highlightShadowPixel(in + 4 * x, out + 4 * x, lift, pull);
}

KernelEntry highlightShadow::kernelEntry()
{
    KernelEntry e;
    e.name = QString::fromLatin1(functionName);
    e.kind = KernelKind::perPixel;
    e.prepare = [](const KernelArguments& args, const QRect&) -> std::unique_ptr<PreparedKernel> {
        if (args.size() != 3)
            return nullptr;
        const ArgumentsByName a(args);
        HighlightShadowPrepared p{a.number("inputHighlightAmount"), a.number("inputShadowAmount")};
        if (!a.complete())
            return nullptr;
        // These amounts make lift and pull both 0, which leaves m equal to l and the factor at 1.
        const bool identity = p.highlights == 1.f && p.shadows == 0.f;
        return std::make_unique<PreparedRowKernel<HighlightShadowPrepared, highlightShadowRow>>(p, identity);
    };
    return e;
}
