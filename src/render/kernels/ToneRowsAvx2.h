// AVX2 helpers shared by the tone stages' row functions (tone curve,
// highlights and shadows, film grain, and the colour stage's curve): eight interleaved RGBA pixels turned
// into four planes of eight values and back, so the per-pixel maths runs
// once per pixel instead of once per channel lane, and a per-pixel factor
// spread back over the interleaved pixels. Callers check
// cpuFeatures::avx2() before calling any of these, and keep a
// scalar loop for the row's end and for processors without AVX2.
#pragma once

#include "render/kernels/ColourSpace.h"

#include <immintrin.h>

#include <cstring>

namespace toneAvx2 {

// Four registers of two pixels each (pixels 0|1, 2|3, 4|5, 6|7, one per
// 128-bit half) become the red, green, blue and alpha planes, with the
// pixels in the order 0 2 4 6 | 1 3 5 7. The same call turns the planes
// back into interleaved pixels.
__attribute__((target("avx2"))) inline void transpose(__m256& v0, __m256& v1, __m256& v2, __m256& v3)
{
    const __m256 t0 = _mm256_unpacklo_ps(v0, v1), t1 = _mm256_unpackhi_ps(v0, v1);
    const __m256 t2 = _mm256_unpacklo_ps(v2, v3), t3 = _mm256_unpackhi_ps(v2, v3);
    v0 = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(1, 0, 1, 0));
    v1 = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(3, 2, 3, 2));
    v2 = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(1, 0, 1, 0));
    v3 = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(3, 2, 3, 2));
}

// The pixel positions of the planes' lanes, relative to the first pixel.
__attribute__((target("avx2"))) inline __m256i laneOffsets() { return _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7); }

// Loads eight pixels from `px` as planes.
__attribute__((target("avx2"))) inline void loadPlanes(const float* px, __m256& r, __m256& g, __m256& b, __m256& a)
{
    r = _mm256_loadu_ps(px);
    g = _mm256_loadu_ps(px + 8);
    b = _mm256_loadu_ps(px + 16);
    a = _mm256_loadu_ps(px + 24);
    transpose(r, g, b, a);
}

// One register of two pixels times the factor `f`, colour zeroed where the
// mask `keep` is clear. Alpha is copied rather than multiplied by one, so
// even a NaN keeps its bits.
__attribute__((target("avx2"))) inline __m256 scaledPair(__m256 v, __m256 f, __m256 keep)
{
    return _mm256_blend_ps(_mm256_and_ps(_mm256_mul_ps(v, f), keep), v, 0x88);
}

// Writes the eight pixels of `in` times their factor (planar, as from
// loadPlanes) to `o`, alpha unchanged; where `keep` (a planar comparison
// mask) is clear the colour comes out 0 whatever the pixel held.
__attribute__((target("avx2"))) inline void storeScaled(const float* in, float* o, __m256 factor, __m256 keep)
{
    _mm256_storeu_ps(o, scaledPair(_mm256_loadu_ps(in), _mm256_permute_ps(factor, 0x00),
                                   _mm256_permute_ps(keep, 0x00)));
    _mm256_storeu_ps(o + 8, scaledPair(_mm256_loadu_ps(in + 8), _mm256_permute_ps(factor, 0x55),
                                       _mm256_permute_ps(keep, 0x55)));
    _mm256_storeu_ps(o + 16, scaledPair(_mm256_loadu_ps(in + 16), _mm256_permute_ps(factor, 0xaa),
                                        _mm256_permute_ps(keep, 0xaa)));
    _mm256_storeu_ps(o + 24, scaledPair(_mm256_loadu_ps(in + 24), _mm256_permute_ps(factor, 0xff),
                                        _mm256_permute_ps(keep, 0xff)));
}

// The Rec. 709 luma of planar linear light, summed in the scalar loops' order.
__attribute__((target("avx2"))) inline __m256 luma(__m256 r, __m256 g, __m256 b)
{
    const __m256 rg = _mm256_add_ps(_mm256_mul_ps(_mm256_set1_ps(colour::lumaR), r),
                                    _mm256_mul_ps(_mm256_set1_ps(colour::lumaG), g));
    return _mm256_add_ps(rg, _mm256_mul_ps(_mm256_set1_ps(colour::lumaB), b));
}

// std::clamp(v, 0, 1), which lets NaN through as the scalar loops do.
__attribute__((target("avx2"))) inline __m256 clampUnit(__m256 v)
{
    return _mm256_min_ps(_mm256_set1_ps(1.f), _mm256_max_ps(_mm256_setzero_ps(), v));
}

// colour::Curve on eight values, giving the same floats as its scalar
// form. The index is taken from the value clamped to [0, 1]: NaN and values
// up to 0 read sample 0 with weight 0, which is the scalar form's first
// sample; 1 reads the last sample with weight 0, and values above take the
// end slope's line.
__attribute__((target("avx2"))) inline __m256 curve(__m256 x, const colour::Curve& c)
{
    const float* table = c.table();
    const __m256 zero = _mm256_setzero_ps(), one = _mm256_set1_ps(1.f);
    const __m256 u = _mm256_mul_ps(_mm256_sqrt_ps(_mm256_min_ps(_mm256_max_ps(x, zero), one)),
                                   _mm256_set1_ps(float(colour::Curve::size - 1)));
    const __m256i i = _mm256_cvttps_epi32(u);
    const __m256 t = _mm256_sub_ps(u, _mm256_cvtepi32_ps(i));
    // Each lane's two neighbouring samples come in one 64-bit load, read
    // as plain loads (cheaper than gathers on many processors), lanes
    // 0 1 | 4 5 and 2 3 | 6 7, which the shuffles below put back in order
    // as they split the pairs.
    alignas(32) int at[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(at), i);
    auto pairs = [table](int a, int b) {
        // Two floats need not lie on an 8-byte boundary: copied, not read
        // through a double pointer (one unaligned load all the same).
        double pair;
        std::memcpy(&pair, table + a, sizeof pair);
        const __m128 first = _mm_castpd_ps(_mm_set_sd(pair));
        return _mm_loadh_pi(first, reinterpret_cast<const __m64*>(table + b));
    };
    const __m256 q0 = _mm256_set_m128(pairs(at[4], at[5]), pairs(at[0], at[1]));
    const __m256 q1 = _mm256_set_m128(pairs(at[6], at[7]), pairs(at[2], at[3]));
    const __m256 lo = _mm256_shuffle_ps(q0, q1, _MM_SHUFFLE(2, 0, 2, 0));
    const __m256 hi = _mm256_shuffle_ps(q0, q1, _MM_SHUFFLE(3, 1, 3, 1));
    const __m256 y = _mm256_add_ps(lo, _mm256_mul_ps(_mm256_sub_ps(hi, lo), t));
    const __m256 top = _mm256_set1_ps(table[colour::Curve::size - 1]);
    const __m256 above = _mm256_add_ps(top, _mm256_mul_ps(_mm256_sub_ps(x, one), _mm256_set1_ps(c.endSlope())));
    return _mm256_blendv_ps(y, above, _mm256_cmp_ps(x, one, _CMP_GT_OQ));
}

} // namespace toneAvx2
