// Eight interleaved RGBA float pixels to and from four channel planes in
// AVX2 registers, for row kernels whose per-pixel arithmetic mixes the
// channels (luma, matrices, table look-ups): in planes every operation
// works on eight pixels of one channel at once. x86-64 only; callers
// check for AVX2 at run time.
#pragma once

#include "render/kernels/CpuFeatures.h"

#if defined(__x86_64__)
#include <immintrin.h>

namespace pixelPlanes {

// Pixels src[0 .. 32) into planes c[0] = red ... c[3] = alpha.
__attribute__((target("avx2"))) inline void load(const float* src, __m256 c[4])
{
    const __m256 v0 = _mm256_loadu_ps(src), v1 = _mm256_loadu_ps(src + 8), v2 = _mm256_loadu_ps(src + 16),
                 v3 = _mm256_loadu_ps(src + 24);
    // Pixels 0|4, 2|6, 1|5, 3|7 in the two 128-bit halves, then a 4 x 4
    // transpose within each half.
    const __m256 t0 = _mm256_permute2f128_ps(v0, v2, 0x20), t1 = _mm256_permute2f128_ps(v1, v3, 0x20);
    const __m256 t2 = _mm256_permute2f128_ps(v0, v2, 0x31), t3 = _mm256_permute2f128_ps(v1, v3, 0x31);
    const __m256 lo02 = _mm256_unpacklo_ps(t0, t2), hi02 = _mm256_unpackhi_ps(t0, t2);
    const __m256 lo13 = _mm256_unpacklo_ps(t1, t3), hi13 = _mm256_unpackhi_ps(t1, t3);
    c[0] = _mm256_shuffle_ps(lo02, lo13, 0x44);
    c[1] = _mm256_shuffle_ps(lo02, lo13, 0xEE);
    c[2] = _mm256_shuffle_ps(hi02, hi13, 0x44);
    c[3] = _mm256_shuffle_ps(hi02, hi13, 0xEE);
}

// Planes back to eight interleaved pixels at dst[0 .. 32).
__attribute__((target("avx2"))) inline void store(float* dst, __m256 r, __m256 g, __m256 b, __m256 a)
{
    const __m256 t0 = _mm256_unpacklo_ps(r, g), t1 = _mm256_unpackhi_ps(r, g);
    const __m256 t2 = _mm256_unpacklo_ps(b, a), t3 = _mm256_unpackhi_ps(b, a);
    const __m256 u0 = _mm256_shuffle_ps(t0, t2, 0x44), u1 = _mm256_shuffle_ps(t0, t2, 0xEE);
    const __m256 u2 = _mm256_shuffle_ps(t1, t3, 0x44), u3 = _mm256_shuffle_ps(t1, t3, 0xEE);
    _mm256_storeu_ps(dst, _mm256_permute2f128_ps(u0, u1, 0x20));
    _mm256_storeu_ps(dst + 8, _mm256_permute2f128_ps(u2, u3, 0x20));
    _mm256_storeu_ps(dst + 16, _mm256_permute2f128_ps(u0, u1, 0x31));
    _mm256_storeu_ps(dst + 24, _mm256_permute2f128_ps(u2, u3, 0x31));
}

// The same choices as std::max(v, 0.f), std::max(0.f, v) and
// std::clamp(v, lo, hi), NaN and -0 included (the vector max and min
// return their second operand unless the first compares greater, or less).
__attribute__((target("avx2"))) inline __m256 maxOfValueAndZero(__m256 v)
{
    return _mm256_max_ps(_mm256_setzero_ps(), v);
}
__attribute__((target("avx2"))) inline __m256 maxOfZeroAndValue(__m256 v)
{
    return _mm256_max_ps(v, _mm256_setzero_ps());
}
__attribute__((target("avx2"))) inline __m256 clamp(__m256 v, __m256 lo, __m256 hi)
{
    return _mm256_max_ps(lo, _mm256_min_ps(hi, v));
}

inline bool available()
{
    return cpuFeatures::avx2();
}

} // namespace pixelPlanes
#endif
