#include "render/kernels/LensBlurKernel.h"

#include "render/kernels/CpuFeatures.h"
#include "render/kernels/FloatImage.h"
#include "render/kernels/KernelRegistry.h"
#include "render/kernels/LensFilter.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <utility>

#include <immintrin.h>

namespace {

constexpr float kPi = 3.14159265358979f;

inline float clampf(float v, float lo, float hi)
{
    // NaN goes to the low end. Written as max then min, which compile to
    // branch-free instructions: the values clamped per tap and per pixel
    // (cover, brightness) follow no order a branch predictor could use.
    return std::min(std::max(lo, v), hi);
}

float smoothstep(float e0, float e1, float x)
{
    const float t = clampf((x - e0) / (e1 - e0), 0.f, 1.f);
    return t * t * (3.f - 2.f * t);
}

// Extra weight of a bright tap: 1 for luma up to 0.5, 1 + 12 x highlights at 1.
inline float highlightWeight(const float* c, float highlights)
{
    const float luma = 0.2126f * c[0] + 0.7152f * c[1] + 0.0722f * c[2];
    const float t = clampf((luma - 0.5f) * 2.f, 0.f, 1.f);
    return 1.f + highlights * 12.f * t * t;
}

// A float RGBA picture addressed by pixel: rows `stride` floats apart.
struct Plane {
    const float* data = nullptr;
    qsizetype stride = 0;
    int width = 0, height = 0;

    // Bilinear sample at pixel coordinates (pixel centres on integers).
    void sample(float x, float y, float out[4]) const
    {
        x = clampf(x, 0.f, float(width - 1));
        y = clampf(y, 0.f, float(height - 1));
        const int x0 = int(x), y0 = int(y);
        const int x1 = std::min(x0 + 1, width - 1), y1 = std::min(y0 + 1, height - 1);
        const float fx = x - float(x0), fy = y - float(y0);
        const float* a = data + qsizetype(y0) * stride + 4 * x0;
        const float* b = data + qsizetype(y0) * stride + 4 * x1;
        const float* c = data + qsizetype(y1) * stride + 4 * x0;
        const float* d = data + qsizetype(y1) * stride + 4 * x1;
        for (int k = 0; k < 4; ++k) {
            const float top = a[k] + (b[k] - a[k]) * fx;
            const float bottom = c[k] + (d[k] - c[k]) * fx;
            out[k] = top + (bottom - top) * fy;
        }
    }
};

// Blur radii of a run of rows [first, last) of a picture `width` wide.
struct RadiusRows {
    const float* data = nullptr;
    int width = 0, first = 0, last = 0;

    float at(float x, float y) const
    {
        const int xi = std::clamp(int(x + 0.5f), 0, width - 1);
        const int yi = std::clamp(int(y + 0.5f), first, last - 1);
        return data[qsizetype(yi - first) * width + xi];
    }
};

// The aperture gather around (cx, cy) with radius r pixels of `plane`.
// With `Inside` the caller has checked that every tap and its bilinear
// footprint lie inside the plane and the radius rows, so no clamping runs
// in the tap loop.
template <bool Inside>
void gatherTaps(const Plane& plane, const RadiusRows& radii, float cx, float cy, float r,
                const std::vector<LensTap>& taps, float highlights, float out[4])
{
    float acc[4] = {0, 0, 0, 0}, sum[4] = {0, 0, 0, 0};
    for (const LensTap& t : taps) {
        const float x = cx + t.dx * r, y = cy + t.dy * r;
        float c[4];
        float cover;
        if constexpr (Inside) {
            const int x0 = int(x), y0 = int(y);
            const float fx = x - float(x0), fy = y - float(y0);
            const float* a = plane.data + qsizetype(y0) * plane.stride + 4 * x0;
            const float* b = a + plane.stride;
            for (int k = 0; k < 4; ++k) {
                const float top = a[k] + (a[k + 4] - a[k]) * fx;
                const float bottom = b[k] + (b[k + 4] - b[k]) * fx;
                c[k] = top + (bottom - top) * fy;
            }
            const int xi = int(x + 0.5f), yi = int(y + 0.5f);
            cover = radii.data[qsizetype(yi - radii.first) * radii.width + xi] - t.rho * r + 1.f;
        } else {
            plane.sample(x, y, c);
            cover = radii.at(x, y) - t.rho * r + 1.f;
        }
        // A tap counts when its own blur reaches this pixel.
        cover = clampf(cover, 0.f, 1.f);
        const float w = cover * highlightWeight(c, highlights);
        for (int k = 0; k < 4; ++k) {
            acc[k] += w * t.w[k] * c[k];
            sum[k] += w * t.w[k];
        }
    }
    for (int k = 0; k < 4; ++k)
        out[k] = sum[k] > 0.f ? acc[k] / sum[k] : 0.f;
}

// gatherTaps<true> with each tap's bilinear sample worked out for its four
// channels at once: the same operations in the same order per channel.
__attribute__((target("avx2"))) void gatherTapsInsideAvx2(const Plane& plane, const RadiusRows& radii, float cx,
                                                          float cy, float r, const LensTap* taps, int count,
                                                          float highlights, float out[4])
{
    // Two taps at a time, one in each half of the vectors; their sums are
    // added at the end.
    const __m256 luma = _mm256_setr_ps(0.2126f, 0.7152f, 0.0722f, 0.f, 0.2126f, 0.7152f, 0.0722f, 0.f);
    const __m256 half = _mm256_set1_ps(0.5f), two = _mm256_set1_ps(2.f), one = _mm256_set1_ps(1.f);
    const __m256 zero = _mm256_setzero_ps(), boost = _mm256_set1_ps(highlights * 12.f);
    __m256 acc = zero, sum = zero;
    // The bilinear sample of a tap, the start of its 2 x 2 footprint and
    // its cover.
    struct Site {
        const float* a;
        float fx, fy, cover;
    };
    auto site = [&](const LensTap& t) {
        const float x = cx + t.dx * r, y = cy + t.dy * r;
        const int x0 = int(x), y0 = int(y);
        const int xi = int(x + 0.5f), yi = int(y + 0.5f);
        return Site{plane.data + qsizetype(y0) * plane.stride + 4 * x0, x - float(x0), y - float(y0),
                    clampf(radii.data[qsizetype(yi - radii.first) * radii.width + xi] - t.rho * r + 1.f,
                                  0.f, 1.f)};
    };
    for (int i = 0; i < count; i += 2) {
        const LensTap& t0 = taps[i];
        const bool pair = i + 1 < count;
        const LensTap& t1 = taps[pair ? i + 1 : i];
        const Site s0 = site(t0);
        Site s1 = site(t1);
        if (!pair)
            s1.cover = 0.f; // the lone last tap: the upper half weighs nothing
        const __m256 fx = _mm256_setr_ps(s0.fx, s0.fx, s0.fx, s0.fx, s1.fx, s1.fx, s1.fx, s1.fx);
        const __m256 fy = _mm256_setr_ps(s0.fy, s0.fy, s0.fy, s0.fy, s1.fy, s1.fy, s1.fy, s1.fy);
        const __m256 a0 = _mm256_loadu2_m128(s1.a, s0.a), a1 = _mm256_loadu2_m128(s1.a + 4, s0.a + 4);
        const __m256 b0 = _mm256_loadu2_m128(s1.a + plane.stride, s0.a + plane.stride);
        const __m256 b1 = _mm256_loadu2_m128(s1.a + plane.stride + 4, s0.a + plane.stride + 4);
        const __m256 top = _mm256_add_ps(a0, _mm256_mul_ps(_mm256_sub_ps(a1, a0), fx));
        const __m256 bottom = _mm256_add_ps(b0, _mm256_mul_ps(_mm256_sub_ps(b1, b0), fx));
        const __m256 c = _mm256_add_ps(top, _mm256_mul_ps(_mm256_sub_ps(bottom, top), fy));
        // highlightWeight in every lane of each half.
        const __m256 l = _mm256_dp_ps(c, luma, 0x7f);
        const __m256 tl = _mm256_min_ps(_mm256_max_ps(_mm256_mul_ps(_mm256_sub_ps(l, half), two), zero), one);
        const __m256 weight = _mm256_add_ps(one, _mm256_mul_ps(_mm256_mul_ps(boost, tl), tl));
        const __m256 cover = _mm256_setr_ps(s0.cover, s0.cover, s0.cover, s0.cover, s1.cover, s1.cover, s1.cover,
                                            s1.cover);
        const __m256 w = _mm256_mul_ps(_mm256_mul_ps(cover, weight), _mm256_loadu2_m128(t1.w, t0.w));
        acc = _mm256_add_ps(acc, _mm256_mul_ps(w, c));
        sum = _mm256_add_ps(sum, w);
    }
    alignas(32) float a[8], s[8];
    _mm256_store_ps(a, acc);
    _mm256_store_ps(s, sum);
    for (int k = 0; k < 4; ++k) {
        const float total = s[k] + s[k + 4];
        out[k] = total > 0.f ? (a[k] + a[k + 4]) / total : 0.f;
    }
}

// Whether the AVX2 forms of the loops run: where the processor has them,
// unless the parameters ask for the plain loops.
bool vectorForms(const LensParameters& p)
{
    return !p.plainLoops && cpuFeatures::avx2();
}

// log2 of a positive, finite, normal v without the library call: the
// exponent plus 2 / ln 2 times the series of atanh in t = (m - 1) / (m + 1)
// for the mantissa m in [sqrt 1/2, sqrt 2). With |t| <= 0.172 the first
// term left out is below 1e-9, so the result is std::log2's to within a few
// float roundings (about 1e-7 of the composite's level blend).
inline float log2Positive(float v)
{
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(v);
    int e = int(bits >> 23) - 127;
    float m = std::bit_cast<float>((bits & 0x7fffffu) | 0x3f800000u);
    if (m > 1.41421356f) {
        m *= 0.5f;
        ++e;
    }
    const float t = (m - 1.f) / (m + 1.f), t2 = t * t;
    const float series = 2.88539008f
        + t2 * (0.961796694f + t2 * (0.577078016f + t2 * (0.412198583f + t2 * 0.320598898f)));
    return float(e) + t * series;
}

// log2Positive for eight values: the same operations in the same order
// (no fused multiply-adds), so the same results.
__attribute__((target("avx2"))) inline __m256 log2PositiveAvx2(__m256 v)
{
    const __m256i bits = _mm256_castps_si256(v);
    __m256 e = _mm256_cvtepi32_ps(_mm256_sub_epi32(_mm256_srli_epi32(bits, 23), _mm256_set1_epi32(127)));
    __m256 m = _mm256_castsi256_ps(
        _mm256_or_si256(_mm256_and_si256(bits, _mm256_set1_epi32(0x7fffff)), _mm256_set1_epi32(0x3f800000)));
    const __m256 upper = _mm256_cmp_ps(m, _mm256_set1_ps(1.41421356f), _CMP_GT_OQ);
    m = _mm256_blendv_ps(m, _mm256_mul_ps(m, _mm256_set1_ps(0.5f)), upper);
    e = _mm256_add_ps(e, _mm256_and_ps(upper, _mm256_set1_ps(1.f)));
    const __m256 one = _mm256_set1_ps(1.f);
    const __m256 t = _mm256_div_ps(_mm256_sub_ps(m, one), _mm256_add_ps(m, one)), t2 = _mm256_mul_ps(t, t);
    __m256 series = _mm256_add_ps(_mm256_set1_ps(0.412198583f), _mm256_mul_ps(t2, _mm256_set1_ps(0.320598898f)));
    series = _mm256_add_ps(_mm256_set1_ps(0.577078016f), _mm256_mul_ps(t2, series));
    series = _mm256_add_ps(_mm256_set1_ps(0.961796694f), _mm256_mul_ps(t2, series));
    series = _mm256_add_ps(_mm256_set1_ps(2.88539008f), _mm256_mul_ps(t2, series));
    return _mm256_add_ps(e, _mm256_mul_ps(t, series));
}

// Widens [leftmost, rightmost] to the pixels of `row` whose radius lies in
// [low, high).
__attribute__((target("avx2"))) void gatheredSpanAvx2(const float* row, int width, float low, float high,
                                                      int& leftmost, int& rightmost)
{
    const __m256 lo = _mm256_set1_ps(low), hi = _mm256_set1_ps(high);
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        const __m256 r = _mm256_loadu_ps(row + x);
        const int lanes = _mm256_movemask_ps(_mm256_and_ps(_mm256_cmp_ps(r, lo, _CMP_GE_OQ), _mm256_cmp_ps(r, hi, _CMP_LT_OQ)));
        if (lanes) {
            leftmost = std::min(leftmost, x + __builtin_ctz(unsigned(lanes)));
            rightmost = std::max(rightmost, x + 31 - __builtin_clz(unsigned(lanes)));
        }
    }
    for (; x < width; ++x)
        if (row[x] >= low && row[x] < high) {
            leftmost = std::min(leftmost, x);
            rightmost = std::max(rightmost, x);
        }
}

void gatheredSpan(const float* row, int width, float low, float high, int& leftmost, int& rightmost)
{
    if (cpuFeatures::avx2()) {
        gatheredSpanAvx2(row, width, low, high, leftmost, rightmost);
        return;
    }
    for (int x = 0; x < width; ++x)
        if (row[x] >= low && row[x] < high) {
            leftmost = std::min(leftmost, x);
            rightmost = std::max(rightmost, x);
        }
}

// The row composite's first pass for pixels [0, count) of a row, eight at
// a time, with the operations of the per-pixel loop: each pixel's way (-1
// copied, 0 gathered at full size, l >= 1 from reduced copies l and l + 1)
// and blend factor, and the least and greatest copy the row reads (as
// `lowest` and `highest`, widened). Returns the pixels done, a multiple of
// eight; the caller does the rest.
__attribute__((target("avx2"))) int classifyRowAvx2(const float* radius, int count, float R, float topLevel,
                                                    bool oneLevel, float* way, float* blend, int& lowest,
                                                    int& highest, int levels)
{
    const __m256 half = _mm256_set1_ps(0.5f), two = _mm256_set1_ps(2.f), one = _mm256_set1_ps(1.f);
    const __m256 zero = _mm256_setzero_ps(), minusOne = _mm256_set1_ps(-1.f), base = _mm256_set1_ps(R);
    const __m256 top = _mm256_set1_ps(topLevel);
    // The least and greatest level each lane reads (l and min(l + 1, levels)).
    __m256 low = _mm256_set1_ps(float(levels + 1)), high = zero;
    const __m256 levelCount = _mm256_set1_ps(float(levels));
    int x = 0;
    for (; x + 8 <= count; x += 8) {
        const __m256 r = _mm256_loadu_ps(radius + x);
        const __m256 blurred = _mm256_cmp_ps(r, half, _CMP_GE_OQ);
        const __m256 q = _mm256_div_ps(r, base);
        const __m256 full = _mm256_cmp_ps(q, two, _CMP_LT_OQ);
        // log2 of the ratio only where it is a level's (q >= 2, so positive and normal).
        const __m256 lambda = log2PositiveAvx2(_mm256_blendv_ps(q, two, full));
        const __m256 w = _mm256_min_ps(_mm256_max_ps(_mm256_floor_ps(lambda), one), top);
        __m256 f = oneLevel ? zero : _mm256_min_ps(_mm256_max_ps(_mm256_sub_ps(lambda, w), zero), one);
        f = _mm256_andnot_ps(full, f);
        __m256 wayV = _mm256_andnot_ps(full, w); // 0 where gathered
        wayV = _mm256_blendv_ps(minusOne, wayV, blurred);
        f = _mm256_and_ps(f, blurred);
        _mm256_storeu_ps(way + x, wayV);
        _mm256_storeu_ps(blend + x, f);
        const __m256 l = _mm256_max_ps(wayV, one); // max(1, way) for the blurred lanes
        low = _mm256_min_ps(low, _mm256_blendv_ps(_mm256_set1_ps(float(levels + 1)), l, blurred));
        high = _mm256_max_ps(high, _mm256_and_ps(_mm256_min_ps(_mm256_add_ps(l, one), levelCount), blurred));
    }
    alignas(32) float lo[8], hi[8];
    _mm256_store_ps(lo, low);
    _mm256_store_ps(hi, high);
    for (int lane = 0; lane < 8; ++lane) {
        lowest = std::min(lowest, int(lo[lane]));
        highest = std::max(highest, int(hi[lane]));
    }
    return x;
}

// placeRowAvx2's place of eight pixels at columns xf on copies l.
__attribute__((target("avx2"), always_inline)) inline void placeOnLevelAvx2(__m256i l, int levels, __m256 xf,
                                                                           const int* rowStart,
                                                                           const float* lastColumn, int* at,
                                                                           float* share)
{
    const __m256 half = _mm256_set1_ps(0.5f), zero = _mm256_setzero_ps();
    // 2^-l, exactly.
    const __m256 inverse = _mm256_castsi256_ps(_mm256_slli_epi32(_mm256_sub_epi32(_mm256_set1_epi32(127), l), 23));
    // Copies 1 .. 7 from the tables' first eight entries in registers.
    const bool few = levels < 8;
    const __m256 last = few ? _mm256_permutevar8x32_ps(_mm256_loadu_ps(lastColumn), l)
                            : _mm256_i32gather_ps(lastColumn, l, 4);
    const __m256 xs
        = _mm256_min_ps(_mm256_max_ps(_mm256_sub_ps(_mm256_mul_ps(_mm256_add_ps(xf, half), inverse), half), zero), last);
    const __m256i xa = _mm256_cvttps_epi32(xs);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(at),
                        _mm256_add_epi32(few ? _mm256_permutevar8x32_epi32(
                                                   _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rowStart)), l)
                                             : _mm256_i32gather_epi32(rowStart, l, 4),
                                         _mm256_slli_epi32(xa, 2)));
    _mm256_storeu_ps(share, _mm256_sub_ps(xs, _mm256_cvtepi32_ps(xa)));
}

// Where the row composite reads its reduced copies for pixels [0, count),
// eight at a time, with the operations of its per-pixel form: for each
// pixel of way l >= 1 (see classifyRowAvx2) the float offset in the level
// rows of its left neighbour on copy l (`first`) and on copy l + 1
// (`second`, at most the top copy) and its share of the right neighbour;
// for a pixel gathered at full size, its place on copy 1 and, in `blend`,
// how much of copy 1 it takes (none up to R sqrt 2). `rowStart[l]` is copy
// l's row in the level rows and `lastColumn[l]` its last column; each row
// holds one more pixel, a copy of its last, so that the right neighbour is
// always the next pixel. Returns the pixels done, a multiple of eight.
__attribute__((target("avx2"))) int placeRowAvx2(const float* radius, const float* way, int count, float R,
                                                 int levels, const int* rowStart, const float* lastColumn,
                                                 float* blend, int* first, float* firstShare, int* second,
                                                 float* secondShare)
{
    const __m256 lanes = _mm256_setr_ps(0.f, 1.f, 2.f, 3.f, 4.f, 5.f, 6.f, 7.f);
    const __m256 half = _mm256_set1_ps(0.5f), zero = _mm256_setzero_ps(), one = _mm256_set1_ps(1.f);
    const __m256 base = _mm256_set1_ps(R), two = _mm256_set1_ps(2.f), three = _mm256_set1_ps(3.f);
    const __m256i oneLevel = _mm256_set1_epi32(1), top = _mm256_set1_epi32(levels);
    int x = 0;
    for (; x + 8 <= count; x += 8) {
        const __m256 xf = _mm256_add_ps(_mm256_set1_ps(float(x)), lanes);
        const __m256 w = _mm256_loadu_ps(way + x);
        const __m256i l = _mm256_max_epi32(_mm256_cvttps_epi32(w), oneLevel);
        placeOnLevelAvx2(l, levels, xf, rowStart, lastColumn, first + x, firstShare + x);
        placeOnLevelAvx2(_mm256_min_epi32(_mm256_add_epi32(l, oneLevel), top), levels, xf, rowStart, lastColumn, second + x,
                         secondShare + x);
        // Way 0: lambda = log2 (r / R) over 0.5 blends towards copy 1 by smoothstep(0.5, 1, lambda).
        const __m256 gathered = _mm256_cmp_ps(w, zero, _CMP_EQ_OQ);
        if (_mm256_movemask_ps(gathered) == 0)
            continue;
        const __m256 q = _mm256_div_ps(_mm256_loadu_ps(radius + x), base);
        const __m256 over = _mm256_cmp_ps(q, _mm256_set1_ps(1.4142f), _CMP_GT_OQ);
        const __m256 lambda = _mm256_and_ps(log2PositiveAvx2(_mm256_blendv_ps(two, q, over)), over);
        const __m256 t = _mm256_min_ps(_mm256_max_ps(_mm256_div_ps(_mm256_sub_ps(lambda, half), half), zero), one);
        __m256 smooth = _mm256_mul_ps(_mm256_mul_ps(t, t), _mm256_sub_ps(three, _mm256_mul_ps(two, t)));
        smooth = _mm256_and_ps(smooth, _mm256_cmp_ps(lambda, half, _CMP_GT_OQ));
        _mm256_storeu_ps(blend + x, _mm256_blendv_ps(_mm256_loadu_ps(blend + x), smooth, gathered));
    }
    return x;
}

// out[i] = a[i] + (b[i] - a[i]) x f for i in [0, count), eight at a time,
// with the plain loop's operations; returns the floats done.
__attribute__((target("avx2"))) qsizetype blendRowsAvx2(const float* a, const float* b, float f, qsizetype count,
                                                        float* out)
{
    const __m256 share = _mm256_set1_ps(f);
    qsizetype i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256 va = _mm256_loadu_ps(a + i);
        _mm256_storeu_ps(out + i, _mm256_add_ps(va, _mm256_mul_ps(_mm256_sub_ps(_mm256_loadu_ps(b + i), va), share)));
    }
    return i;
}

// a in the lower half, b in the upper.
__attribute__((target("avx2"), always_inline)) inline __m256 sharesOfPairAvx2(float a, float b)
{
    return _mm256_set_m128(_mm_set1_ps(b), _mm_set1_ps(a));
}

// The row composite of eight pixels that all come from the reduced copies
// (way above 0; see placeRowAvx2), two at a time, with the operations of
// its per-pixel form (blending towards the second copy by 0 changes
// nothing). False, with nothing written, when a pixel has another way.
__attribute__((target("avx2"))) bool compositeLevelsAvx2(const float* levelRows, const float* way,
                                                        const int* first, const float* firstShare,
                                                        const int* second, const float* secondShare,
                                                        const float* blend, float* out)
{
    if (_mm256_movemask_ps(_mm256_cmp_ps(_mm256_loadu_ps(way), _mm256_setzero_ps(), _CMP_GT_OQ)) != 0xff)
        return false;
    for (int i = 0; i < 8; i += 2) {
        const float* a0 = levelRows + first[i];
        const float* a1 = levelRows + first[i + 1];
        const __m256 a = _mm256_loadu2_m128(a1, a0), b = _mm256_loadu2_m128(a1 + 4, a0 + 4);
        const __m256 v = _mm256_add_ps(a, _mm256_mul_ps(_mm256_sub_ps(b, a), sharesOfPairAvx2(firstShare[i], firstShare[i + 1])));
        const float* c0 = levelRows + second[i];
        const float* c1 = levelRows + second[i + 1];
        const __m256 c = _mm256_loadu2_m128(c1, c0), d = _mm256_loadu2_m128(c1 + 4, c0 + 4);
        const __m256 u = _mm256_add_ps(c, _mm256_mul_ps(_mm256_sub_ps(d, c), sharesOfPairAvx2(secondShare[i], secondShare[i + 1])));
        _mm256_storeu_ps(out + 4 * i, _mm256_add_ps(v, _mm256_mul_ps(_mm256_sub_ps(u, v), sharesOfPairAvx2(blend[i], blend[i + 1]))));
    }
    return true;
}

// One channel of fringeRowAvx2's blurred rows at (sx, sy) for eight
// pixels: bilinear, clamped to the row and the rows top .. bottom.
__attribute__((target("avx2"))) inline __m256 ringChannelAvx2(const float* ring, const int* rowOffset, int top,
                                                              int bottom, int width, __m256 sx, __m256 sy,
                                                              int channel, const float* plane,
                                                              const int* planeOffset)
{
    const __m256i one = _mm256_set1_epi32(1);
    sx = _mm256_min_ps(_mm256_max_ps(sx, _mm256_setzero_ps()), _mm256_set1_ps(float(width - 1)));
    sy = _mm256_min_ps(_mm256_max_ps(sy, _mm256_set1_ps(float(top))), _mm256_set1_ps(float(bottom)));
    const __m256i xa = _mm256_cvttps_epi32(sx), ya = _mm256_cvttps_epi32(sy);
    const __m256i xb = _mm256_min_epi32(_mm256_add_epi32(xa, one), _mm256_set1_epi32(width - 1));
    const __m256i yb = _mm256_min_epi32(_mm256_add_epi32(ya, one), _mm256_set1_epi32(bottom));
    const __m256 fx = _mm256_sub_ps(sx, _mm256_cvtepi32_ps(xa)), fy = _mm256_sub_ps(sy, _mm256_cvtepi32_ps(ya));
    const __m256i firstRow = _mm256_set1_epi32(top);
    // Eight consecutive columns of one pair of rows (the usual case: the
    // fringes move neighbouring pixels alike): plain loads from the
    // channel's own plane.
    const __m256i firstLane = _mm256_permutevar8x32_epi32(xa, _mm256_setzero_si256());
    const __m256i row0 = _mm256_permutevar8x32_epi32(ya, _mm256_setzero_si256());
    const __m256i consecutive = _mm256_and_si256(
        _mm256_and_si256(_mm256_cmpeq_epi32(xa, _mm256_add_epi32(firstLane, _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7))),
                         _mm256_cmpeq_epi32(xb, _mm256_add_epi32(xa, one))),
        _mm256_cmpeq_epi32(ya, row0));
    if (_mm256_movemask_epi8(consecutive) == -1) {
        const int x0 = _mm256_cvtsi256_si32(firstLane), y0 = _mm256_cvtsi256_si32(row0);
        const int y1 = std::min(y0 + 1, bottom);
        const float* upperRow = plane + planeOffset[y0 - top] + x0;
        const float* lowerRow = plane + planeOffset[y1 - top] + x0;
        const __m256 a = _mm256_loadu_ps(upperRow), b = _mm256_loadu_ps(upperRow + 1);
        const __m256 c = _mm256_loadu_ps(lowerRow), d = _mm256_loadu_ps(lowerRow + 1);
        const __m256 upper = _mm256_add_ps(a, _mm256_mul_ps(_mm256_sub_ps(b, a), fx));
        const __m256 lower = _mm256_add_ps(c, _mm256_mul_ps(_mm256_sub_ps(d, c), fx));
        return _mm256_add_ps(upper, _mm256_mul_ps(_mm256_sub_ps(lower, upper), fy));
    }
    const __m256i upperRow = _mm256_i32gather_epi32(rowOffset, _mm256_sub_epi32(ya, firstRow), 4);
    const __m256i lowerRow = _mm256_i32gather_epi32(rowOffset, _mm256_sub_epi32(yb, firstRow), 4);
    const __m256i ch = _mm256_set1_epi32(channel);
    const __m256i ca = _mm256_add_epi32(_mm256_slli_epi32(xa, 2), ch);
    const __m256i cb = _mm256_add_epi32(_mm256_slli_epi32(xb, 2), ch);
    const __m256 a = _mm256_i32gather_ps(ring, _mm256_add_epi32(upperRow, ca), 4);
    const __m256 b = _mm256_i32gather_ps(ring, _mm256_add_epi32(upperRow, cb), 4);
    const __m256 c = _mm256_i32gather_ps(ring, _mm256_add_epi32(lowerRow, ca), 4);
    const __m256 d = _mm256_i32gather_ps(ring, _mm256_add_epi32(lowerRow, cb), 4);
    const __m256 upper = _mm256_add_ps(a, _mm256_mul_ps(_mm256_sub_ps(b, a), fx));
    const __m256 lower = _mm256_add_ps(c, _mm256_mul_ps(_mm256_sub_ps(d, c), fx));
    return _mm256_add_ps(upper, _mm256_mul_ps(_mm256_sub_ps(lower, upper), fy));
}

// The colour fringes of one output row, eight pixels at a time: red and
// blue sampled bilinearly from the blurred rows top .. bottom around it,
// with the clamping and the operations of the per-pixel form (so the same
// values). `rowOffset[yy - top]` is the start of blurred row yy in `ring`;
// `blurred` is the row's own blurred pixels. Pixels sharper than half a
// pixel keep the blurred row's colour (its copy of the photo). Returns the
// number of pixels done, a multiple of eight; the caller does the rest.
__attribute__((target("avx2"))) int fringeRowAvx2(const float* ring, const int* rowOffset, int top, int bottom,
                                                  int width, int y, float cx, float cy, float splitHalf,
                                                  float halfDiagonal, const float* rrow, const float* blurred,
                                                  float* out, const float* planes, const int* planeOffset)
{
    const __m256 lanes = _mm256_setr_ps(0.f, 1.f, 2.f, 3.f, 4.f, 5.f, 6.f, 7.f);
    const __m256 yf = _mm256_set1_ps(float(y)), dy = _mm256_set1_ps(float(y) - cy);
    const __m256 centreX = _mm256_set1_ps(cx), split = _mm256_set1_ps(splitHalf);
    const __m256 diagonal = _mm256_set1_ps(halfDiagonal), sharp = _mm256_set1_ps(0.5f);
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        const __m256 r = _mm256_loadu_ps(rrow + x);
        const __m256 xf = _mm256_add_ps(_mm256_set1_ps(float(x)), lanes);
        const __m256 dx = _mm256_sub_ps(xf, centreX);
        const __m256 k = _mm256_div_ps(_mm256_mul_ps(split, r), diagonal);
        const __m256 ox = _mm256_mul_ps(dx, k), oy = _mm256_mul_ps(dy, k);
        const __m256 red = ringChannelAvx2(ring, rowOffset, top, bottom, width, _mm256_add_ps(xf, ox),
                                           _mm256_add_ps(yf, oy), 0, planes, planeOffset);
        const __m256 blue = ringChannelAvx2(ring, rowOffset, top, bottom, width, _mm256_sub_ps(xf, ox),
                                            _mm256_sub_ps(yf, oy), 2, planes + width, planeOffset);
        const __m256 fringed = _mm256_cmp_ps(r, sharp, _CMP_GE_OQ);
        // Red and blue of pixel pairs at their places among the pairs' RGBA
        // (red at 0 and 4, blue at 2 and 6), the rest kept from the blurred row.
        const __m256 low = _mm256_unpacklo_ps(red, blue), high = _mm256_unpackhi_ps(red, blue);
        const __m256 lowMask = _mm256_unpacklo_ps(fringed, fringed), highMask = _mm256_unpackhi_ps(fringed, fringed);
        const __m256i first = _mm256_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3), second = _mm256_setr_epi32(4, 4, 5, 5, 6, 6, 7, 7);
        const __m256 redBlueLanes = _mm256_castsi256_ps(_mm256_setr_epi32(-1, 0, -1, 0, -1, 0, -1, 0));
        const __m256 pairs[4] = {_mm256_permutevar8x32_ps(low, first), _mm256_permutevar8x32_ps(high, first),
                                 _mm256_permutevar8x32_ps(low, second), _mm256_permutevar8x32_ps(high, second)};
        const __m256 masks[4] = {_mm256_permutevar8x32_ps(lowMask, first), _mm256_permutevar8x32_ps(highMask, first),
                                 _mm256_permutevar8x32_ps(lowMask, second),
                                 _mm256_permutevar8x32_ps(highMask, second)};
        for (int k = 0; k < 4; ++k) {
            const __m256 b = _mm256_loadu_ps(blurred + 4 * x + 8 * k);
            _mm256_storeu_ps(out + 4 * x + 8 * k,
                             _mm256_blendv_ps(b, pairs[k], _mm256_and_ps(masks[k], redBlueLanes)));
        }
    }
    return x;
}

// The gather with the full tap budget (the reference's): clamped everywhere.
void gather(const Plane& plane, const RadiusRows& radii, float cx, float cy, float r, const LensParameters& p,
            float out[4])
{
    gatherTaps<false>(plane, radii, cx, cy, r, p.taps, p.highlights, out);
}

// The taps of the aperture for radius r: about one per two pixels of its
// area (taps about 1.4 pixels apart).
const std::vector<LensTap>& tapsFor(const LensParameters& p, float r)
{
    const float area = 0.5f * kPi * r * r;
    for (const std::vector<LensTap>& set : p.smallerTaps)
        if (float(set.size()) >= area)
            return set;
    return p.taps;
}

// The fast path's gather: about one tap per two pixels of the aperture's
// area (taps about 1.4 pixels apart, each a bilinear sample, so a disc of
// radius 3 needs no 96 taps to look smooth), and no clamping when the
// footprint is inside the picture and the radius rows.
void fastGather(const Plane& plane, const RadiusRows& radii, float cx, float cy, float r, const LensParameters& p,
                float out[4])
{
    const std::vector<LensTap>& taps = tapsFor(p, r);
    const float reach = r + 1.f;
    if (cx - reach >= 0.f && cy - reach >= 0.f && cx + reach < float(plane.width - 1)
        && cy + reach < float(plane.height - 1) && cy - reach >= float(radii.first)
        && cy + reach < float(radii.last - 1)) {
        if (vectorForms(p))
            gatherTapsInsideAvx2(plane, radii, cx, cy, r, taps.data(), int(taps.size()), p.highlights, out);
        else
            gatherTaps<true>(plane, radii, cx, cy, r, taps, p.highlights, out);
    }
    else
        gatherTaps<false>(plane, radii, cx, cy, r, taps, p.highlights, out);
}

// A pixel of a reduced copy as its gathers read it: its colour (4) and its
// blur radius in the copy's pixels, side by side, so a tap reads one
// contiguous run of floats for both.
constexpr int kRecordFloats = 5;

// The aperture gather of a reduced copy around (cx, cy) with radius r:
// bilinear samples of colour and radius, each tap counted as far as its
// own blur reaches the centre and weighted up when bright. Branch-free
// inner loop over five contiguous floats; the caller has checked that
// every tap and its bilinear footprint lie inside the copy.
void gatherRecordsInside(const float* __restrict records,
                                                                          int width, float cx, float cy, float r,
                                                                          const LensTap* taps, int count,
                                                                          float highlights, float out[4])
{
    float acc[4] = {0, 0, 0, 0}, sum[4] = {0, 0, 0, 0};
    const qsizetype stride = qsizetype(width) * kRecordFloats;
    for (int i = 0; i < count; ++i) {
        const LensTap& t = taps[i];
        const float x = cx + t.dx * r, y = cy + t.dy * r;
        const int x0 = int(x), y0 = int(y);
        const float fx = x - float(x0), fy = y - float(y0);
        const float* a = records + qsizetype(y0) * stride + qsizetype(x0) * kRecordFloats;
        const float* b = a + stride;
        float s[kRecordFloats];
        for (int k = 0; k < kRecordFloats; ++k) {
            const float top = a[k] + (a[k + kRecordFloats] - a[k]) * fx;
            const float bottom = b[k] + (b[k + kRecordFloats] - b[k]) * fx;
            s[k] = top + (bottom - top) * fy;
        }
        const float cover = clampf(s[4] - t.rho * r + 1.f, 0.f, 1.f);
        const float weight = cover * highlightWeight(s, highlights);
        for (int k = 0; k < 4; ++k) {
            const float w = weight * t.w[k];
            acc[k] += w * s[k];
            sum[k] += w;
        }
    }
    for (int k = 0; k < 4; ++k)
        out[k] = sum[k] > 0.f ? acc[k] / sum[k] : 0.f;
}

// gatherRecordsInside with each tap's bilinear sample worked out for the
// five floats of its records at once: the same operations in the same
// order per float. A tap reads its records' rows eight floats from the
// first record's start; the caller's bounds leave two more records to the
// right of every tap's first, so those reads stay inside the copy.
__attribute__((target("avx2"))) void gatherRecordsInsideAvx2(const float* __restrict records, int width, float cx,
                                                             float cy, float r, const LensTap* taps, int count,
                                                             float highlights, float out[4])
{
    const __m128 luma = _mm_setr_ps(0.2126f, 0.7152f, 0.0722f, 0.f);
    const __m128 half = _mm_set1_ps(0.5f), two = _mm_set1_ps(2.f), one = _mm_set1_ps(1.f);
    const __m128 zero = _mm_setzero_ps(), boost = _mm_set1_ps(highlights * 12.f);
    __m128 acc = zero, sum = zero;
    const qsizetype stride = qsizetype(width) * kRecordFloats;
    for (int i = 0; i < count; ++i) {
        const LensTap& t = taps[i];
        const float x = cx + t.dx * r, y = cy + t.dy * r;
        const int x0 = int(x), y0 = int(y);
        const __m256 fx = _mm256_set1_ps(x - float(x0)), fy = _mm256_set1_ps(y - float(y0));
        const float* a = records + qsizetype(y0) * stride + qsizetype(x0) * kRecordFloats;
        const float* b = a + stride;
        const __m256 a0 = _mm256_loadu_ps(a), a1 = _mm256_loadu_ps(a + kRecordFloats);
        const __m256 b0 = _mm256_loadu_ps(b), b1 = _mm256_loadu_ps(b + kRecordFloats);
        const __m256 top = _mm256_add_ps(a0, _mm256_mul_ps(_mm256_sub_ps(a1, a0), fx));
        const __m256 bottom = _mm256_add_ps(b0, _mm256_mul_ps(_mm256_sub_ps(b1, b0), fx));
        const __m256 sample = _mm256_add_ps(top, _mm256_mul_ps(_mm256_sub_ps(bottom, top), fy));
        const __m128 c = _mm256_castps256_ps128(sample);
        const float radius = _mm_cvtss_f32(_mm256_extractf128_ps(sample, 1));
        const float cover = clampf(radius - t.rho * r + 1.f, 0.f, 1.f);
        // highlightWeight in every lane.
        const __m128 l = _mm_dp_ps(c, luma, 0x7f);
        const __m128 tl = _mm_min_ps(_mm_max_ps(_mm_mul_ps(_mm_sub_ps(l, half), two), zero), one);
        const __m128 weight = _mm_add_ps(one, _mm_mul_ps(_mm_mul_ps(boost, tl), tl));
        const __m128 w = _mm_mul_ps(_mm_mul_ps(_mm_set1_ps(cover), weight), _mm_loadu_ps(t.w));
        acc = _mm_add_ps(acc, _mm_mul_ps(w, c));
        sum = _mm_add_ps(sum, w);
    }
    alignas(16) float a[4], s[4];
    _mm_store_ps(a, acc);
    _mm_store_ps(s, sum);
    for (int k = 0; k < 4; ++k)
        out[k] = s[k] > 0.f ? a[k] / s[k] : 0.f;
}

// The same near the copy's edges: every tap clamped into it.
void gatherRecordsClamped(const float* records, int width, int height, float cx, float cy, float r,
                          const LensTap* taps, int count, float highlights, float out[4])
{
    float acc[4] = {0, 0, 0, 0}, sum[4] = {0, 0, 0, 0};
    for (int i = 0; i < count; ++i) {
        const LensTap& t = taps[i];
        const float x = clampf(cx + t.dx * r, 0.f, float(width - 1)), y = clampf(cy + t.dy * r, 0.f, float(height - 1));
        const int x0 = int(x), y0 = int(y);
        const int x1 = std::min(x0 + 1, width - 1), y1 = std::min(y0 + 1, height - 1);
        const float fx = x - float(x0), fy = y - float(y0);
        const float* a = records + (qsizetype(y0) * width + x0) * kRecordFloats;
        const float* b = records + (qsizetype(y0) * width + x1) * kRecordFloats;
        const float* c = records + (qsizetype(y1) * width + x0) * kRecordFloats;
        const float* d = records + (qsizetype(y1) * width + x1) * kRecordFloats;
        float s[kRecordFloats];
        for (int k = 0; k < kRecordFloats; ++k) {
            const float top = a[k] + (b[k] - a[k]) * fx;
            const float bottom = c[k] + (d[k] - c[k]) * fx;
            s[k] = top + (bottom - top) * fy;
        }
        const float cover = clampf(s[4] - t.rho * r + 1.f, 0.f, 1.f);
        const float weight = cover * highlightWeight(s, highlights);
        for (int k = 0; k < 4; ++k) {
            const float w = weight * t.w[k];
            acc[k] += w * s[k];
            sum[k] += w;
        }
    }
    for (int k = 0; k < 4; ++k)
        out[k] = sum[k] > 0.f ? acc[k] / sum[k] : 0.f;
}

// The 2 x 2 highlight-weighted averages of Levels::reduce for pixels
// [0, count) of a reduced copy's row, two pixels at a time (one in each
// half of the vectors): the same operations in the same order per channel.
// `row0` and `row1` are the source rows, pixels `step` floats apart; every
// pixel's block must lie inside them. Writes the colours of the records
// in `out` (their radius is left to the caller) and returns the number of
// pixels done, the rest (at most one) being the caller's.
__attribute__((target("avx2"))) int reduceColoursAvx2(const float* row0, const float* row1, int step, int count,
                                                      float highlights, float* out)
{
    const __m256 luma = _mm256_setr_ps(0.2126f, 0.7152f, 0.0722f, 0.f, 0.2126f, 0.7152f, 0.0722f, 0.f);
    const __m256 half = _mm256_set1_ps(0.5f), two = _mm256_set1_ps(2.f), one = _mm256_set1_ps(1.f);
    const __m256 zero = _mm256_setzero_ps(), boost = _mm256_set1_ps(highlights * 12.f);
    int x = 0;
    for (; x + 2 <= count; x += 2) {
        const qsizetype a = qsizetype(2 * x) * step, b = a + step, c = b + step, d = c + step;
        // The block's four pixels, in Levels::reduce's order, for pixels x and x + 1.
        const __m256 p[4] = {_mm256_loadu2_m128(row0 + c, row0 + a), _mm256_loadu2_m128(row0 + d, row0 + b),
                             _mm256_loadu2_m128(row1 + c, row1 + a), _mm256_loadu2_m128(row1 + d, row1 + b)};
        __m256 acc = zero, sum = zero;
        for (const __m256 v : p) {
            // highlightWeight in every lane of each half: the luma summed in
            // the order a dot-product instruction sums it, (r + g) + (b + 0),
            // with cheaper instructions.
            const __m256 products = _mm256_mul_ps(v, luma);
            const __m256 pairs = _mm256_add_ps(products, _mm256_permute_ps(products, _MM_SHUFFLE(2, 3, 0, 1)));
            const __m256 l = _mm256_add_ps(pairs, _mm256_permute_ps(pairs, _MM_SHUFFLE(1, 0, 3, 2)));
            const __m256 t = _mm256_min_ps(_mm256_max_ps(_mm256_mul_ps(_mm256_sub_ps(l, half), two), zero), one);
            const __m256 w = _mm256_add_ps(one, _mm256_mul_ps(_mm256_mul_ps(boost, t), t));
            sum = _mm256_add_ps(sum, w);
            acc = _mm256_add_ps(acc, _mm256_mul_ps(w, v));
        }
        const __m256 result = _mm256_mul_ps(acc, _mm256_div_ps(one, sum));
        _mm256_storeu2_m128(out + qsizetype(x + 1) * kRecordFloats, out + qsizetype(x) * kRecordFloats, result);
    }
    return x;
}


// ---- Block gathers: eight neighbouring pixels at one radius ----
//
// Neighbouring pixels have nearly the same blur radius (it is interpolated
// from a grid of every fourth pixel), so eight of them in a row can share
// one set of tap offsets: each tap then reads eight consecutive pixels of
// a planar copy (red, green, blue, alpha and radius each in a run of their
// own), which vectorises without gathers. The gathers read planar rows.

constexpr int kBlock = 8;
constexpr int kPlanes = 5; // red, green, blue, alpha, blur radius

// Rows of a planar copy: row yy starts at row[yy - first] and holds the
// five planes one after another, `width` floats each.
struct PlanarRows {
    const float* const* row = nullptr;
    int first = 0, width = 0;
    const float* at(int yy) const { return row[yy - first]; }
};

// The colour and radius of `count` pixels, `step` floats apart (colour
// first, radius at `radius` floats apart when given, else at float 4 of
// each pixel), as planes.
// Returns whether every alpha is 1 to within 1e-5 (an opaque photograph's,
// and its reduced copies', whose averages may round a last bit off).
// toPlanar for colours four floats apart with their radii apart, pixels
// [0, count) eight at a time (an 8 x 4 transpose); returns the pixels done
// (a multiple of eight) and clears `opaque` when an alpha is not 1.
__attribute__((target("avx2"))) int toPlanarAvx2(const float* colour, const float* radius, int count, float* out,
                                                 qsizetype planeStride, bool& opaque)
{
    const __m256 sign = _mm256_set1_ps(-0.f), one = _mm256_set1_ps(1.f), near = _mm256_set1_ps(1e-5f);
    __m256 allOpaque = _mm256_castsi256_ps(_mm256_set1_epi32(-1));
    int x = 0;
    for (; x + 8 <= count; x += 8) {
        __m256 plane[5];
        const float* c = colour + qsizetype(x) * 4;
        const __m256 a = _mm256_loadu_ps(c), b = _mm256_loadu_ps(c + 8);
        const __m256 d = _mm256_loadu_ps(c + 16), e = _mm256_loadu_ps(c + 24);
        const __m256 u0 = _mm256_permute2f128_ps(a, d, 0x20), u1 = _mm256_permute2f128_ps(a, d, 0x31);
        const __m256 u2 = _mm256_permute2f128_ps(b, e, 0x20), u3 = _mm256_permute2f128_ps(b, e, 0x31);
        const __m256 t0 = _mm256_unpacklo_ps(u0, u1), t1 = _mm256_unpacklo_ps(u2, u3);
        const __m256 t2 = _mm256_unpackhi_ps(u0, u1), t3 = _mm256_unpackhi_ps(u2, u3);
        plane[0] = _mm256_shuffle_ps(t0, t1, _MM_SHUFFLE(1, 0, 1, 0));
        plane[1] = _mm256_shuffle_ps(t0, t1, _MM_SHUFFLE(3, 2, 3, 2));
        plane[2] = _mm256_shuffle_ps(t2, t3, _MM_SHUFFLE(1, 0, 1, 0));
        plane[3] = _mm256_shuffle_ps(t2, t3, _MM_SHUFFLE(3, 2, 3, 2));
        plane[4] = _mm256_loadu_ps(radius + x);
        for (int k = 0; k < 5; ++k)
            _mm256_storeu_ps(out + qsizetype(k) * planeStride + x, plane[k]);
        const __m256 off = _mm256_andnot_ps(sign, _mm256_sub_ps(plane[3], one));
        allOpaque = _mm256_and_ps(allOpaque, _mm256_cmp_ps(off, near, _CMP_LE_OQ));
    }
    opaque = opaque && _mm256_movemask_ps(allOpaque) == 0xff;
    return x;
}

// The planes are `planeStride` floats apart (count when not given).
bool toPlanar(const float* colour, int step, const float* radius, int count, float* out, bool vector,
              qsizetype planeStride = -1)
{
    bool opaque = true;
    if (planeStride < 0)
        planeStride = count;
    // Records (step 5) carry their radius; colours alone (step 4) come with it apart.
    const int done = vector && step == 4 && radius ? toPlanarAvx2(colour, radius, count, out, planeStride, opaque) : 0;
    for (int x = done; x < count; ++x) {
        const float* c = colour + qsizetype(x) * step;
        for (int k = 0; k < 4; ++k)
            out[qsizetype(k) * planeStride + x] = c[k];
        out[qsizetype(4) * planeStride + x] = radius ? radius[x] : c[4];
        opaque = opaque && std::abs(c[3] - 1.f) <= 1e-5f;
    }
    return opaque;
}

// The aperture gather at radius r of pixels (x0 .. x0 + 7, y): the
// operations of gatherRecordsInside, lane by lane. Every tap's bilinear
// footprint must lie inside the rows (whose edges may be repeated beyond
// the picture's).
void gatherBlock(const PlanarRows& rows, int x0, int y, float r, const LensTap* taps, int count,
                 float highlights, float out[kBlock][4])
{
    float acc[4][kBlock] = {}, sum[4][kBlock] = {};
    const qsizetype w = rows.width;
    for (int i = 0; i < count; ++i) {
        const LensTap& t = taps[i];
        const float x = float(x0) + t.dx * r, yy = float(y) + t.dy * r;
        // Rounded down: taps may lie left of or above a copy's edge.
        const int xa = int(std::floor(x)), ya = int(std::floor(yy));
        const float fx = x - float(xa), fy = yy - float(ya);
        const float* a = rows.at(ya) + xa;
        const float* b = rows.at(ya + 1) + xa;
        const float reachCut = t.rho * r;
        for (int lane = 0; lane < kBlock; ++lane) {
            float s[kPlanes];
            for (int k = 0; k < kPlanes; ++k) {
                const float* pa = a + k * w + lane;
                const float* pb = b + k * w + lane;
                const float top = pa[0] + (pa[1] - pa[0]) * fx;
                const float bottom = pb[0] + (pb[1] - pb[0]) * fx;
                s[k] = top + (bottom - top) * fy;
            }
            const float cover = clampf(s[4] - reachCut + 1.f, 0.f, 1.f);
            const float weight = cover * highlightWeight(s, highlights);
            for (int k = 0; k < 4; ++k) {
                const float wk = weight * t.w[k];
                acc[k][lane] += wk * s[k];
                sum[k][lane] += wk;
            }
        }
    }
    for (int lane = 0; lane < kBlock; ++lane)
        for (int k = 0; k < 4; ++k)
            out[lane][k] = sum[k][lane] > 0.f ? acc[k][lane] / sum[k][lane] : 0.f;
}

// Eight bilinear samples from rows a and b: corner weights wa0, wa1 (row
// a, columns x and x + 1) and wb0, wb1 (row b).
__attribute__((target("avx2,fma"), always_inline)) inline __m256 bilinearAvx2(const float* a, const float* b,
                                                                             __m256 wa0, __m256 wa1, __m256 wb0,
                                                                             __m256 wb1)
{
    // Two short chains rather than one long one: the gathers wait on this.
    const __m256 upper = _mm256_fmadd_ps(_mm256_loadu_ps(a + 1), wa1, _mm256_mul_ps(_mm256_loadu_ps(a), wa0));
    const __m256 lower = _mm256_fmadd_ps(_mm256_loadu_ps(b + 1), wb1, _mm256_mul_ps(_mm256_loadu_ps(b), wb0));
    return _mm256_add_ps(upper, lower);
}

// A tap set's offsets and reach as columns (dx, dy, rho; each padded with
// zeros to a multiple of eight taps), for the block gathers to read eight
// taps at a time.
qsizetype tapColumnsStride(int count) { return (qsizetype(count) + 7) / 8 * 8; }

std::vector<float> tapColumns(const std::vector<LensTap>& taps)
{
    const qsizetype stride = tapColumnsStride(int(taps.size()));
    std::vector<float> columns(size_t(3 * stride), 0.f);
    for (size_t i = 0; i < taps.size(); ++i) {
        columns[i] = taps[i].dx;
        columns[size_t(stride) + i] = taps[i].dy;
        columns[size_t(2 * stride) + i] = taps[i].rho;
    }
    return columns;
}

// How the taps of a lens weigh the channels: each its own, all alike, or
// red, blue and alpha alike (green apart, the usual colour shift).
enum TapChannels { ownWeights = 0, sharedWeights = 1, greenApart = 2 };

// One tap of gatherBlockAvx2 over eight lanes: the bilinear sample from
// rows a and b (row a at columns x and x + 1, then row b) with the corner
// weights `corner`, its highlight weight, its cover when `Cover` (else 1),
// and the tap's channel weights, added into acc and sum (sum[0] only when
// the channels share their weights; sum[0] for red, blue and alpha and
// sum[1] for green when green is apart).
template <bool Opaque, int Shared, bool Cover>
__attribute__((target("avx2,fma"), always_inline)) inline void blockTapAvx2(const float* a, const float* b,
                                                                           qsizetype w, const float* corner,
                                                                           qsizetype cornerStride, float cut,
                                                                           const float* weights, __m256 boost,
                                                                           __m256* acc, __m256* sum)
{
    constexpr int channels = Opaque ? 3 : 4;
    const __m256 zero = _mm256_setzero_ps(), one = _mm256_set1_ps(1.f);
    const __m256 wa0 = _mm256_broadcast_ss(corner), wa1 = _mm256_broadcast_ss(corner + cornerStride);
    const __m256 wb0 = _mm256_broadcast_ss(corner + 2 * cornerStride);
    const __m256 wb1 = _mm256_broadcast_ss(corner + 3 * cornerStride);
    __m256 s[4];
    for (int k = 0; k < channels; ++k)
        s[k] = bilinearAvx2(a + k * w, b + k * w, wa0, wa1, wb0, wb1);
    // highlightWeight, lane by lane: (luma - 0.5) x 2 as one sum.
    const __m256 lifted = _mm256_add_ps(_mm256_fmadd_ps(_mm256_set1_ps(2.f * 0.2126f), s[0], _mm256_set1_ps(-1.f)),
                                        _mm256_fmadd_ps(_mm256_set1_ps(2.f * 0.0722f), s[2],
                                                        _mm256_mul_ps(_mm256_set1_ps(2.f * 0.7152f), s[1])));
    const __m256 tl = _mm256_min_ps(_mm256_max_ps(lifted, zero), one);
    __m256 weight = _mm256_fmadd_ps(_mm256_mul_ps(boost, tl), tl, one);
    if constexpr (Cover) {
        const __m256 radius = bilinearAvx2(a + 4 * w, b + 4 * w, wa0, wa1, wb0, wb1);
        const __m256 cover
            = _mm256_min_ps(_mm256_max_ps(_mm256_add_ps(_mm256_sub_ps(radius, _mm256_set1_ps(cut)), one), zero), one);
        weight = _mm256_mul_ps(cover, weight);
    }
    // The colours times their tap weights are ready before the weight is.
    for (int k = 0; k < channels; ++k)
        acc[k] = _mm256_fmadd_ps(weight, _mm256_mul_ps(s[k], _mm256_broadcast_ss(weights + k)), acc[k]);
    if constexpr (Shared == sharedWeights) {
        sum[0] = _mm256_fmadd_ps(weight, _mm256_broadcast_ss(weights), sum[0]);
    } else if constexpr (Shared == greenApart) {
        sum[0] = _mm256_fmadd_ps(weight, _mm256_broadcast_ss(weights), sum[0]);
        sum[1] = _mm256_fmadd_ps(weight, _mm256_broadcast_ss(weights + 1), sum[1]);
    } else {
        for (int k = 0; k < channels; ++k)
            sum[k] = _mm256_fmadd_ps(weight, _mm256_broadcast_ss(weights + k), sum[k]);
    }
}

// gatherBlock with the eight lanes in one vector: the same sums per lane,
// each tap's bilinear sample taken as a weighted sum of its four corners
// and multiply-adds fused (so results differ from the plain loop's by float
// rounding). The taps' places and corner weights are worked out first,
// eight taps at a time. Over opaque rows (`Opaque`: every alpha 1 to within
// 1e-5) alpha is not gathered: its weighted mean is 1. A tap whose reach
// (rho x r) is at most `coveredReach`, the least radius the caller found
// under the block's taps, has a cover of exactly 1: those taps are summed
// first without reading the radius plane. Channels that the taps weigh
// alike (`Shared`, a TapChannels) share one sum of weights.
template <bool Opaque, int Shared>
__attribute__((target("avx2,fma"))) void gatherBlockAvx2(const PlanarRows& rows, int x0, int y, float r,
                                                         const LensTap* taps, const float* columns, int count,
                                                         float highlights, float coveredReach,
                                                         float out[kBlock][4])
{
    constexpr int most = 512 + kBlock; // lensApertureTaps makes at most 512
    count = std::min(count, 512);
    alignas(32) int column[most], row[most], order[most];
    alignas(32) float corner[4][most], cut[most];
    {
        const __m256 radius = _mm256_set1_ps(r), one = _mm256_set1_ps(1.f);
        const __m256 cx = _mm256_set1_ps(float(x0)), cy = _mm256_set1_ps(float(y));
        const qsizetype padded = tapColumnsStride(count);
        for (int i = 0; i < count; i += kBlock) {
            const __m256 dx = _mm256_loadu_ps(columns + i), dy = _mm256_loadu_ps(columns + padded + i);
            const __m256 rho = _mm256_loadu_ps(columns + 2 * padded + i);
            const __m256 x = _mm256_fmadd_ps(dx, radius, cx), yy = _mm256_fmadd_ps(dy, radius, cy);
            // Rounded down: taps may lie left of or above a copy's edge.
            const __m256 xf = _mm256_floor_ps(x), yf = _mm256_floor_ps(yy);
            const __m256i xa = _mm256_cvttps_epi32(xf), ya = _mm256_cvttps_epi32(yf);
            const __m256 fx = _mm256_sub_ps(x, xf), fy = _mm256_sub_ps(yy, yf);
            const __m256 gx = _mm256_sub_ps(one, fx), gy = _mm256_sub_ps(one, fy);
            _mm256_store_si256(reinterpret_cast<__m256i*>(column + i), xa);
            _mm256_store_si256(reinterpret_cast<__m256i*>(row + i), ya);
            _mm256_store_ps(corner[0] + i, _mm256_mul_ps(gx, gy));
            _mm256_store_ps(corner[1] + i, _mm256_mul_ps(fx, gy));
            _mm256_store_ps(corner[2] + i, _mm256_mul_ps(gx, fy));
            _mm256_store_ps(corner[3] + i, _mm256_mul_ps(fx, fy));
            _mm256_store_ps(cut + i, _mm256_mul_ps(rho, radius));
        }
    }
    // Taps of cover 1 first, then the rest.
    int covered = 0, uncovered = count;
    for (int i = 0; i < count; ++i) {
        // Written at both ends, kept at one: no branch to mispredict.
        const bool full = cut[i] <= coveredReach;
        order[covered] = i;
        order[uncovered - 1] = i;
        covered += full ? 1 : 0;
        uncovered -= full ? 0 : 1;
    }
    const __m256 zero = _mm256_setzero_ps(), one = _mm256_set1_ps(1.f);
    const __m256 boost = _mm256_set1_ps(highlights * 12.f);
    __m256 acc[4] = {zero, zero, zero, zero}, sum[4] = {zero, zero, zero, zero};
    const qsizetype w = rows.width;
    for (int j = 0; j < covered; ++j) {
        const int i = order[j];
        blockTapAvx2<Opaque, Shared, false>(rows.at(row[i]) + column[i], rows.at(row[i] + 1) + column[i], w,
                                          corner[0] + i, most, cut[i], taps[i].w, boost, acc, sum);
    }
    for (int j = uncovered; j < count; ++j) {
        const int i = order[j];
        blockTapAvx2<Opaque, Shared, true>(rows.at(row[i]) + column[i], rows.at(row[i] + 1) + column[i], w,
                                         corner[0] + i, most, cut[i], taps[i].w, boost, acc, sum);
    }
    if constexpr (Shared == sharedWeights) {
        sum[1] = sum[0];
        sum[2] = sum[0];
        sum[3] = sum[0];
    } else if constexpr (Shared == greenApart) {
        sum[2] = sum[0];
        sum[3] = sum[0];
    }
    if (Opaque) {
        acc[3] = one;
        sum[3] = one;
    }
    alignas(32) float a[4][kBlock], s[4][kBlock];
    for (int k = 0; k < 4; ++k) {
        _mm256_store_ps(a[k], acc[k]);
        _mm256_store_ps(s[k], sum[k]);
    }
    for (int lane = 0; lane < kBlock; ++lane)
        for (int k = 0; k < 4; ++k)
            out[lane][k] = s[k][lane] > 0.f ? a[k][lane] / s[k][lane] : 0.f;
}

// How every tap of every set weighs the channels (TapChannels).
int tapChannels(const LensParameters& p)
{
    auto all = [&](auto alike) {
        auto set = [&](const std::vector<LensTap>& taps) { return std::all_of(taps.begin(), taps.end(), alike); };
        return set(p.taps) && std::all_of(p.smallerTaps.begin(), p.smallerTaps.end(), set);
    };
    if (all([](const LensTap& t) { return t.w[1] == t.w[0] && t.w[2] == t.w[0] && t.w[3] == t.w[0]; }))
        return sharedWeights;
    if (all([](const LensTap& t) { return t.w[2] == t.w[0] && t.w[3] == t.w[0]; }))
        return greenApart;
    return ownWeights;
}

// The least radius in the rows' radius plane under the taps of radius r
// around pixels (x0 .. x0 + 7, y), less a margin for the rounding of the
// taps' bilinear samples: a tap that reaches no further than it has a
// cover of exactly 1 (its radius less its reach, plus one, clamped to 1).
__attribute__((target("avx2"))) float blockLeastRadius(const PlanarRows& rows, int x0, int y, float r)
{
    const int left = int(std::floor(float(x0) - r)), right = int(std::floor(float(x0) + r)) + kBlock;
    const int top = int(std::floor(float(y) - r)), bottom = int(std::floor(float(y) + r)) + 1;
    __m256 low = _mm256_set1_ps(1e30f);
    const qsizetype radiusPlane = qsizetype(4) * rows.width;
    for (int yy = top; yy <= bottom; ++yy) {
        const float* row = rows.at(yy) + radiusPlane;
        int x = left;
        for (; x + 8 <= right + 1; x += 8)
            low = _mm256_min_ps(low, _mm256_loadu_ps(row + x));
        // The last few columns: one more vector ending at the last column.
        if (x <= right)
            low = _mm256_min_ps(low, _mm256_loadu_ps(row + right - 7));
    }
    alignas(32) float lanes[8];
    _mm256_store_ps(lanes, low);
    const float least = *std::min_element(lanes, lanes + 8);
    return least * 0.9999f - 1e-4f;
}

// Largest spread of a block's radii that one gather at their middle
// stands for: at most 8% of the least radius and 0.35 of a pixel of the
// plane gathered, so that each pixel's taps lie within 0.175 of a pixel
// and its disc within 4% of where its own radius puts them (well inside
// the tolerance the block gathers are held to). Wider spreads
// are gathered at both ends and blended by each pixel's radius (the gather
// changes smoothly with the radius, so the blend is close to the gather at
// the pixel's own).
constexpr float kSharedSpread = 0.08f;
constexpr float kSharedPixels = 0.35f;

// The wanted pixels of a block (x0 .. x0 + 7, y), all with the tap set
// `taps`, gathered at their own radii into out[lane] (gatherBlockAt).
bool gatherBlockWithTaps(const PlanarRows& rows, bool opaque, int channels, int x0, int y,
                         const float radius[kBlock], const unsigned char wanted[kBlock], const LensParameters& p,
                         const std::vector<LensTap>& taps, const std::vector<std::vector<float>>& columns,
                         float out[kBlock][4])
{
    float low = 1e30f, high = 0.f;
    for (int lane = 0; lane < kBlock; ++lane)
        if (wanted[lane]) {
            low = std::min(low, radius[lane]);
            high = std::max(high, radius[lane]);
        }
    if (high <= 0.f || high - low > 0.25f * low)
        return false;
    using Gather = void (*)(const PlanarRows&, int, int, float, const LensTap*, const float*, int, float, float,
                            float[kBlock][4]);
    Gather gatherAt = [](const PlanarRows& rows, int x0, int y, float r, const LensTap* taps, const float*, int count,
                         float highlights, float, float out[kBlock][4]) {
        gatherBlock(rows, x0, y, r, taps, count, highlights, out);
    };
    float coveredReach = -1.f;
    if (vectorForms(p) && cpuFeatures::avx2Fma()) {
        // Opaque, and how the taps weigh the channels: one form for each.
        static constexpr Gather forms[2][3] = {
            {gatherBlockAvx2<false, ownWeights>, gatherBlockAvx2<false, sharedWeights>,
             gatherBlockAvx2<false, greenApart>},
            {gatherBlockAvx2<true, ownWeights>, gatherBlockAvx2<true, sharedWeights>,
             gatherBlockAvx2<true, greenApart>},
        };
        gatherAt = forms[opaque ? 1 : 0][channels];
        coveredReach = blockLeastRadius(rows, x0, y, high);
    }
    const int count = int(taps.size());
    // The set's columns: the smaller sets' first, then the full set's.
    const size_t set = &taps == &p.taps ? p.smallerTaps.size() : size_t(&taps - p.smallerTaps.data());
    const float* column = columns[set].data();
    if (high - low <= std::min(kSharedSpread * low, kSharedPixels)) {
        gatherAt(rows, x0, y, 0.5f * (low + high), taps.data(), column, count, p.highlights, coveredReach, out);
        return true;
    }
    float upper[kBlock][4];
    gatherAt(rows, x0, y, low, taps.data(), column, count, p.highlights, coveredReach, out);
    gatherAt(rows, x0, y, high, taps.data(), column, count, p.highlights, coveredReach, upper);
    const float inverse = 1.f / (high - low);
    for (int lane = 0; lane < kBlock; ++lane) {
        const float f = (radius[lane] - low) * inverse;
        for (int k = 0; k < 4; ++k)
            out[lane][k] += (upper[lane][k] - out[lane][k]) * f;
    }
    return true;
}

// The wanted pixels of a block (x0 .. x0 + 7, y) gathered at their own
// radii into out[lane], with the taps of their radius: the pixels of each
// tap set together (a block where the radius crosses from one set to the
// next is gathered once for each). False, with the wanted lanes perhaps
// written, when the pixels of one set spread more than a quarter of their
// least radius: the caller then gathers them one by one. The caller has
// checked that taps of the greatest radius stay inside the rows.
bool gatherBlockAt(const PlanarRows& rows, bool opaque, int channels, int x0, int y, const float radius[kBlock],
                   const unsigned char wanted[kBlock], const LensParameters& p,
                   const std::vector<std::vector<float>>& columns, float out[kBlock][4])
{
    // The set grows with the radius: the least and greatest radius sharing
    // one set is the usual case, and then every lane has it.
    float low = 1e30f, high = 0.f;
    for (int lane = 0; lane < kBlock; ++lane)
        if (wanted[lane]) {
            low = std::min(low, radius[lane]);
            high = std::max(high, radius[lane]);
        }
    if (!(high >= low))
        return false;
    if (&tapsFor(p, low) == &tapsFor(p, high))
        return gatherBlockWithTaps(rows, opaque, channels, x0, y, radius, wanted, p, tapsFor(p, high), columns, out);
    const std::vector<LensTap>* set[kBlock] = {};
    for (int lane = 0; lane < kBlock; ++lane)
        if (wanted[lane])
            set[lane] = &tapsFor(p, radius[lane]);
    const std::vector<LensTap>* first = nullptr;
    bool several = false;
    for (const auto* s : set)
        if (s) {
            several = several || (first && s != first);
            first = first ? first : s;
        }
    if (!first)
        return false;
    if (!several)
        return gatherBlockWithTaps(rows, opaque, channels, x0, y, radius, wanted, p, *first, columns, out);
    bool done[kBlock] = {};
    for (int lane = 0; lane < kBlock; ++lane) {
        if (!set[lane] || done[lane])
            continue;
        unsigned char group[kBlock];
        for (int other = 0; other < kBlock; ++other) {
            group[other] = set[other] == set[lane];
            done[other] = done[other] || group[other];
        }
        float part[kBlock][4];
        if (!gatherBlockWithTaps(rows, opaque, channels, x0, y, radius, group, p, *set[lane], columns, part))
            return false;
        for (int other = 0; other < kBlock; ++other)
            if (group[other])
                std::copy(part[other], part[other] + 4, out[other]);
    }
    return true;
}

} // namespace

int lensBlur::tapBudget(int quality, bool draft)
{
    static constexpr int budget[4] = {16, 32, 56, 96};
    const int n = budget[std::clamp(quality, 0, 3)];
    return draft ? std::min(n, 24) : n;
}

float lensBlur::maximumRadius(float blur, int width, int height)
{
    return clampf(blur, 0.f, 2.f) * 0.03f * float(std::max(width, height));
}

std::vector<LensTap> lensApertureTaps(int count, int sides, float aspect, float rim, const float shift[3])
{
    count = std::clamp(count, 4, 512);
    sides = sides >= 3 ? std::min(sides, 16) : 0;
    aspect = clampf(aspect, 0.02f, 50.f);
    rim = clampf(rim, 0.f, 25.f);
    const float sx = std::min(1.f, aspect), sy = std::min(1.f, 1.f / aspect);
    // Concentric rings with taps in proportion to their circumference, so
    // the taps cover the aperture evenly; each tap weighs its share of area.
    const int rings = std::max(1, int(std::lround(std::sqrt(double(count - 1) / kPi))));
    const float perRingUnit = float(count - 1) / (float(rings) * float(rings + 1) / 2.f);
    std::vector<LensTap> taps;
    auto add = [&](float rho, float angle, float area) {
        float scale = 1.f;
        if (sides) {
            const float sector = 2.f * kPi / float(sides);
            float a = std::fmod(angle - kPi / 2.f, sector);
            if (a < 0.f)
                a += sector;
            scale = std::cos(kPi / float(sides)) / std::cos(a - sector / 2.f);
        }
        LensTap t;
        t.dx = rho * scale * std::cos(angle) * sx;
        t.dy = rho * scale * std::sin(angle) * sy;
        t.rho = rho * scale * std::max(sx * std::abs(std::cos(angle)), sy * std::abs(std::sin(angle)));
        const float rimWeight = 1.f + (rim - 1.f) * std::pow(rho * scale, 4.f);
        for (int k = 0; k < 3; ++k) {
            const float s = clampf(shift[k], -40.f, 40.f);
            t.w[k] = area * std::max(0.f, rimWeight * (1.f + 0.02f * s * (2.f * rho * rho - 1.f)));
        }
        t.w[3] = area * std::max(0.f, rimWeight);
        taps.push_back(t);
    };
    const float ringStep = 1.f / float(rings);
    add(0.f, 0.f, 0.25f * ringStep * ringStep);
    for (int k = 1; k <= rings; ++k) {
        const int n = std::max(3, int(std::lround(perRingUnit * float(k))));
        const float rho = float(k) * ringStep;
        const float area = 2.f * float(k) * ringStep * ringStep / float(n);
        const float offset = float(k) * 2.39996323f; // golden angle: rings do not line up
        for (int i = 0; i < n; ++i)
            add(rho, offset + 2.f * kPi * float(i) / float(n), area);
    }
    return taps;
}

void LensParameters::setBaseRadius(float radius)
{
    baseRadius = radius * slitScale;
    levels = 1;
    if (maximumRadius > 2.f * baseRadius)
        levels = std::min(10, int(std::ceil(std::log2(maximumRadius / baseRadius))) + 1);
}

float LensParameters::strengthAt(float u, float v) const
{
    float s;
    if (depthMode) {
        float d = clampf((depth.sample(u, v) - depthMin) / depthRange, 0.f, 1.f);
        if (invertDepth)
            d = 1.f - d;
        s = clampf(std::abs(d - focusDepth) * 2.5f, 0.f, 1.f);
    } else {
        // Place the mask: move, turn (in square units) and scale it.
        const float aspect = float(width) / float(std::max(1, height));
        const float x = (u - 0.5f - maskShift[0]) * aspect, y = v - 0.5f - maskShift[1];
        const float xr = (maskCos * x + maskSin * y) / (maskScale * aspect);
        const float yr = (-maskSin * x + maskCos * y) / maskScale;
        s = depth.sample(xr + 0.5f, yr + 0.5f);
    }
    if (edgeBlur != 0.f) {
        const float du = u - 0.5f, dv = v - 0.5f;
        s += edgeBlur * 2.f * (du * du + dv * dv);
    }
    if (hasFocus)
        s *= 1.f - focus.sample(u, v);
    if (hasFace) {
        const float dx = std::max({faceRect[0] - u, u - (faceRect[0] + faceRect[2]), 0.f});
        const float dy = std::max({faceRect[1] - v, v - (faceRect[1] + faceRect[3]), 0.f});
        s *= smoothstep(0.f, 0.08f, std::sqrt(dx * dx + dy * dy));
    }
    for (int e = 0; e < 2; ++e) {
        if (!hasEye[e])
            continue;
        const float dx = u - eyes[e][0], dy = v - eyes[e][1];
        s *= smoothstep(0.02f, 0.06f, std::sqrt(dx * dx + dy * dy));
    }
    return clampf(s, 0.f, 1.f);
}

// Float buffers of the reduced copies, kept between renders: a render
// takes blocks of the sizes it needs and gives them back when its kernel is
// dropped, so repeated renders of one size touch no new pages. At most the
// blocks of a few renders are kept.
class PooledFloats {
public:
    PooledFloats() = default;
    // `count` floats at `borrowed` when given (memory lent by the executor,
    // neither owned nor pooled), otherwise a block from the pool.
    explicit PooledFloats(size_t count, float* borrowed = nullptr) : count_(count)
    {
        if (borrowed) {
            data_ = borrowed;
            return;
        }
        std::lock_guard lock(poolMutex());
        auto& pool = freeBlocks();
        for (auto it = pool.begin(); it != pool.end(); ++it)
            if (it->first == count) {
                owned_ = std::move(it->second);
                pool.erase(it);
                data_ = owned_.get();
                return;
            }
        owned_ = std::make_unique_for_overwrite<float[]>(count);
        data_ = owned_.get();
    }
    PooledFloats(PooledFloats&& other) noexcept { *this = std::move(other); }
    PooledFloats& operator=(PooledFloats&& other) noexcept
    {
        if (this != &other) {
            giveBack();
            owned_ = std::move(other.owned_);
            data_ = std::exchange(other.data_, nullptr);
            count_ = other.count_;
        }
        return *this;
    }
    ~PooledFloats() { giveBack(); }
    float* get() const { return data_; }

private:
    void giveBack()
    {
        data_ = nullptr;
        if (!owned_)
            return;
        std::lock_guard lock(poolMutex());
        auto& pool = freeBlocks();
        pool.emplace_back(count_, std::move(owned_));
        if (pool.size() > 48)
            pool.erase(pool.begin());
    }
    static std::mutex& poolMutex()
    {
        static std::mutex mutex;
        return mutex;
    }
    static std::vector<std::pair<size_t, std::unique_ptr<float[]>>>& freeBlocks()
    {
        static std::vector<std::pair<size_t, std::unique_ptr<float[]>>> blocks;
        return blocks;
    }

    std::unique_ptr<float[]> owned_;
    float* data_ = nullptr;
    size_t count_ = 0;
};

// The reduced copies' sizes for an input of width x height: level l
// (1 .. levels) is (w + 1) / 2 x (h + 1) / 2 of level l - 1.
static QSize lensLevelSize(int width, int height, int level)
{
    for (int l = 1; l <= level; ++l) {
        width = std::max(1, (width + 1) / 2);
        height = std::max(1, (height + 1) / 2);
    }
    return {width, height};
}

// Floats of a block carved from lent memory, rounded up to keep every
// block 64-byte aligned.
static size_t lensAlignedFloats(size_t floats) { return (floats + 15) / 16 * 16; }

// The blur strength of one render on a coarse grid, the reduced copies of
// its input and their gathered results, built cooperatively: every band
// thread that arrives takes tiles of the current phase until none are
// left, then waits for the tiles others hold. Nobody waits for work that no
// running thread holds, so this never stalls whatever the number of
// threads (the single-threaded reference does not use it).
class LensBlurKernel::Levels {
public:
    // The strength is worked out every gridStep pixels and interpolated
    // between: the guides are smooth at that scale (a 512-pixel mask over a
    // 4032-pixel photo changes in 8-pixel steps), and the mask placement,
    // face and eye terms leave the per-pixel work. A pixel whose four grid
    // points are all 0 stays exactly sharp.
    static constexpr int gridStep = 4;

    struct Level {
        int width = 0, height = 0;
        PooledFloats records, result;
        Plane resultPlane() const { return {result.get(), qsizetype(width) * 4, width, height}; }
    };

    // Floats of the reduced copies (records and results) of an input of
    // width x height, as carved from lent memory.
    static size_t floatsFor(int width, int height, const LensParameters& p)
    {
        size_t floats = 0;
        for (int l = 1; l <= p.levels; ++l) {
            const QSize size = lensLevelSize(width, height, l);
            const size_t n = size_t(size.width()) * size_t(size.height());
            floats += lensAlignedFloats(n * kRecordFloats) + lensAlignedFloats(n * 4);
        }
        return floats;
    }

    // The copies live in `lent` when it holds floatsFor(...) floats,
    // otherwise in pooled blocks.
    Levels(const FloatImage& in, const LensParameters& p, const std::vector<std::vector<float>>& columns, float* lent,
           size_t lentFloats)
        : in_(&in), p_(p), columns_(&columns), channels_(tapChannels(p))
    {
        gridWidth_ = (in.width() - 1) / gridStep + 2;
        gridHeight_ = (in.height() - 1) / gridStep + 2;
        grid_ = PooledFloats(size_t(gridWidth_) * size_t(gridHeight_));
        levels_.resize(size_t(p.levels) + 1);
        float* next = lent && lentFloats >= floatsFor(in.width(), in.height(), p) ? lent : nullptr;
        auto block = [&next](size_t floats) {
            PooledFloats b(floats, next);
            if (next)
                next += lensAlignedFloats(floats);
            return b;
        };
        for (int l = 1; l <= p.levels; ++l) {
            const QSize size = lensLevelSize(in.width(), in.height(), l);
            Level& level = levels_[size_t(l)];
            level.width = size.width();
            level.height = size.height();
            const size_t n = size_t(level.width) * size_t(level.height);
            level.records = block(n * kRecordFloats);
            level.result = block(n * 4);
        }
        constexpr int tileRows = 16;
        addPhase((gridHeight_ + tileRows - 1) / tileRows, [this](int t) { fillGrid(t * tileRows, tileRows); });
        for (int l = 1; l <= p.levels; ++l) {
            const int tiles = (levels_[size_t(l)].height + tileRows - 1) / tileRows;
            addPhase(tiles, [this, l](int t) { reduce(l, t * tileRows, tileRows); });
        }
        std::vector<std::pair<int, int>> gatherTiles;
        for (int l = 1; l <= p.levels; ++l)
            for (int y = 0; y < levels_[size_t(l)].height; y += tileRows)
                gatherTiles.emplace_back(l, y);
        addPhase(int(gatherTiles.size()), [this, gatherTiles](int t) {
            gatherLevel(gatherTiles[size_t(t)].first, gatherTiles[size_t(t)].second, tileRows);
        });
    }

    bool isFor(const FloatImage& in) const { return in_ == &in; }
    const Level& level(int l) const { return levels_[size_t(l)]; }

    // Blur radii in pixels of full-size row y.
    void radiusRow(int y, float* out) const
    {
        const int j = y / gridStep;
        const float fy = float(y - j * gridStep) * (1.f / gridStep);
        const float* g0 = grid_.get() + qsizetype(j) * gridWidth_;
        const float* g1 = g0 + gridWidth_;
        const float scale = p_.maximumRadius;
        const int width = in_->width();
        // A grid cell at a time: its corners read once, its four pixels
        // blended in one vector.
        static_assert(gridStep == 4, "a cell's pixels fill one vector");
        const __m128 steps = _mm_setr_ps(0.f, 0.25f, 0.5f, 0.75f);
        const __m128 down = _mm_set1_ps(fy), radius = _mm_set1_ps(scale);
        const int cells = width / gridStep;
        for (int i = 0; i < cells; ++i) {
            const __m128 top = _mm_add_ps(_mm_set1_ps(g0[i]), _mm_mul_ps(_mm_set1_ps(g0[i + 1] - g0[i]), steps));
            const __m128 bottom = _mm_add_ps(_mm_set1_ps(g1[i]), _mm_mul_ps(_mm_set1_ps(g1[i + 1] - g1[i]), steps));
            _mm_storeu_ps(out + i * gridStep,
                          _mm_mul_ps(_mm_add_ps(top, _mm_mul_ps(_mm_sub_ps(bottom, top), down)), radius));
        }
        for (int x = cells * gridStep; x < width; ++x) {
            const int i = x / gridStep;
            const float fx = float(x - i * gridStep) * (1.f / gridStep);
            const float top = g0[i] + (g0[i + 1] - g0[i]) * fx;
            const float bottom = g1[i] + (g1[i + 1] - g1[i]) * fx;
            out[x] = (top + (bottom - top) * fy) * scale;
        }
    }

    // Blur radius in pixels at full-size pixel coordinates (x, y).
    float radiusAt(float x, float y) const
    {
        x = clampf(x * (1.f / gridStep), 0.f, float(gridWidth_ - 1));
        y = clampf(y * (1.f / gridStep), 0.f, float(gridHeight_ - 1));
        const int i = std::min(int(x), gridWidth_ - 2), j = std::min(int(y), gridHeight_ - 2);
        const float fx = x - float(i), fy = y - float(j);
        const float* g0 = grid_.get() + qsizetype(j) * gridWidth_ + i;
        const float* g1 = g0 + gridWidth_;
        const float top = g0[0] + (g0[1] - g0[0]) * fx;
        const float bottom = g1[0] + (g1[1] - g1[0]) * fx;
        return (top + (bottom - top) * fy) * p_.maximumRadius;
    }

    void takePart()
    {
        for (auto& phase : phases_) {
            for (int t = phase->next.fetch_add(1); t < phase->tiles; t = phase->next.fetch_add(1)) {
                phase->run(t);
                std::lock_guard lock(mutex_);
                if (++phase->done == phase->tiles)
                    finished_.notify_all();
            }
            std::unique_lock lock(mutex_);
            finished_.wait(lock, [&] { return phase->done == phase->tiles; });
        }
    }

private:
    struct Phase {
        int tiles = 0;
        std::function<void(int)> run;
        std::atomic<int> next{0};
        int done = 0; // guarded by mutex_
    };

    void addPhase(int tiles, std::function<void(int)> run)
    {
        auto phase = std::make_unique<Phase>();
        phase->tiles = tiles;
        phase->run = std::move(run);
        phases_.push_back(std::move(phase));
    }

    void fillGrid(int first, int rows)
    {
        const float invW = 1.f / float(p_.width), invH = 1.f / float(p_.height);
        const int last = std::min(gridHeight_, first + rows);
        for (int j = first; j < last; ++j) {
            float* g = grid_.get() + qsizetype(j) * gridWidth_;
            const float v = (float(j * gridStep) + 0.5f) * invH;
            for (int i = 0; i < gridWidth_; ++i)
                g[i] = p_.strengthAt((float(i * gridStep) + 0.5f) * invW, v);
        }
    }

    // Level l from level l - 1 (the input for l = 1): 2 x 2 averages
    // weighted towards highlights, so small lights survive the reduction.
    void reduce(int l, int first, int rows)
    {
        Level& dst = levels_[size_t(l)];
        const bool fromInput = l == 1;
        const Level& src = levels_[size_t(l - 1)];
        const int srcWidth = fromInput ? in_->width() : src.width;
        const int srcHeight = fromInput ? in_->height() : src.height;
        // Source pixels are 4 floats apart on the input, a record apart on a level.
        const int step = fromInput ? 4 : kRecordFloats;
        const float scale = float(1 << l), invScale = 1.f / scale;
        const float highlights = p_.highlights;
        const int last = std::min(dst.height, first + rows);
        for (int y = first; y < last; ++y) {
            const int sy0 = std::min(2 * y, srcHeight - 1), sy1 = std::min(2 * y + 1, srcHeight - 1);
            const float* row0 = fromInput ? in_->row(sy0) : src.records.get() + qsizetype(sy0) * srcWidth * step;
            const float* row1 = fromInput ? in_->row(sy1) : src.records.get() + qsizetype(sy1) * srcWidth * step;
            float* out = dst.records.get() + qsizetype(y) * dst.width * kRecordFloats;
            const float fy = (float(y) + 0.5f) * scale - 0.5f;
            // Pixels whose 2 x 2 block lies inside the source row, two at a time.
            const int done = vectorForms(p_)
                ? reduceColoursAvx2(row0, row1, step, std::min(dst.width, srcWidth / 2), highlights, out)
                : 0;
            for (int x = done; x < dst.width; ++x) {
                const int sx0 = std::min(2 * x, srcWidth - 1), sx1 = std::min(2 * x + 1, srcWidth - 1);
                const float* px[4] = {row0 + sx0 * step, row0 + sx1 * step, row1 + sx0 * step, row1 + sx1 * step};
                float acc[4] = {0, 0, 0, 0}, sum = 0.f;
                for (const float* c : px) {
                    const float w = highlightWeight(c, highlights);
                    sum += w;
                    for (int k = 0; k < 4; ++k)
                        acc[k] += w * c[k];
                }
                float* rec = out + qsizetype(x) * kRecordFloats;
                const float inv = 1.f / sum;
                for (int k = 0; k < 4; ++k)
                    rec[k] = acc[k] * inv;
            }
            for (int x = 0; x < dst.width; ++x)
                out[qsizetype(x) * kRecordFloats + 4] = radiusAt((float(x) + 0.5f) * scale - 0.5f, fy) * invScale;
        }
    }

    // The aperture gather of level l where the composite may read it. The
    // composite reads level l for radii of R/2 to 2R of its pixels (level
    // 1 from R/sqrt 2: below that the full-size gather alone is used); a
    // pixel is gathered when its radius or a neighbour's lies within a
    // factor 1.1 of that range, since the picture's radius between pixels
    // lies between theirs. Elsewhere the level keeps its colour, which is
    // never read.
    void gatherLevel(int l, int first, int rows)
    {
        Level& level = levels_[size_t(l)];
        const float R = p_.baseRadius;
        const float lowest = (l == 1 ? R / std::sqrt(2.f) : 0.5f * R) / 1.1f, highest = 2.f * R * 1.1f;
        const int width = level.width, height = level.height;
        const int last = std::min(height, first + rows);
        // The least and greatest radius of each column of the rows above, at
        // and below y; a pixel's 3 x 3 neighbourhood then spans three columns.
        std::vector<float> columnLow(static_cast<size_t>(width)), columnHigh(static_cast<size_t>(width));
        // A block's worth more than the width: the blocks run past the last
        // column, whose lanes are never wanted.
        std::vector<float> gatherRadius(static_cast<size_t>(width + kBlock));
        // 0 copied, 1 gathered, 2 gathered in a block
        std::vector<unsigned char> wanted(static_cast<size_t>(width + kBlock));
        // The tile's rows and those its taps reach (radii up to 4R, and the
        // bilinear footprint), as planes for the block gathers. Rows beyond
        // the copy's are its first or last again, and `pad` columns each
        // side repeat its first or last column: a block there then reads
        // what the clamped gather reads (the copy's edge), so it is gathered
        // like any other.
        const int reachRows = int(std::ceil(4.f * R)) + 2;
        const int pad = reachRows + 1;
        const int top = first - reachRows, bottom = last + reachRows;
        // The columns that may be gathered (all, unless narrowed below).
        int leftmost = 0, rightmost = width - 1;
        PooledFloats planarFloats; // one size for every tile, so the pool serves them all
        bool opaque = true;
        std::vector<const float*> planarRow;
        PlanarRows planar;
        if (!p_.pixelGathers) {
            // Only the columns that the tile's blocks may read: those of
            // pixels whose 3 x 3 neighbourhood of radii, over all the
            // tile's rows, meets the level's range (a superset of the
            // pixels gathered below), widened by the taps' reach.
            std::fill(columnLow.begin(), columnLow.end(), 1e30f);
            std::fill(columnHigh.begin(), columnHigh.end(), 0.f);
            for (int yy = std::max(0, first - 1); yy <= std::min(height - 1, last); ++yy) {
                const float* rec = level.records.get() + qsizetype(yy) * width * kRecordFloats + 4;
                for (int x = 0; x < width; ++x) {
                    columnLow[size_t(x)] = std::min(columnLow[size_t(x)], rec[qsizetype(x) * kRecordFloats]);
                    columnHigh[size_t(x)] = std::max(columnHigh[size_t(x)], rec[qsizetype(x) * kRecordFloats]);
                }
            }
            leftmost = width;
            rightmost = -1;
            for (int x = 0; x < width; ++x) {
                const size_t left = size_t(std::max(x - 1, 0)), right = size_t(std::min(x + 1, width - 1));
                const float lo = std::min({columnLow[left], columnLow[size_t(x)], columnLow[right]});
                const float hi = std::max({columnHigh[left], columnHigh[size_t(x)], columnHigh[right]});
                if (hi >= lowest && lo < highest) {
                    leftmost = std::min(leftmost, x);
                    rightmost = x;
                }
            }
            const int c0 = std::max(0, leftmost - kBlock - reachRows);
            const int c1 = std::min(width, rightmost + kBlock + reachRows + 1);
            const qsizetype planeFloats = qsizetype(width) + 2 * pad;
            const qsizetype rowFloats = planeFloats * kPlanes;
            planarFloats = PooledFloats(size_t(rows + 2 * reachRows) * size_t(rowFloats));
            planarRow.resize(size_t(bottom - top));
            const int made0 = std::max(0, top), made1 = std::min(height, bottom);
            for (int yy = made0; yy < made1; ++yy) {
                float* row = planarFloats.get() + qsizetype(yy - top) * rowFloats + pad; // column 0
                const float* rec = level.records.get() + qsizetype(yy) * width * kRecordFloats;
                for (int x = c0; x < c1; ++x) {
                    const float* c = rec + qsizetype(x) * kRecordFloats;
                    for (int k = 0; k < kPlanes; ++k)
                        row[qsizetype(k) * planeFloats + x] = c[k];
                    opaque = opaque && std::abs(c[3] - 1.f) <= 1e-5f;
                }
                for (int k = 0; k < kPlanes && c1 > c0; ++k) {
                    float* plane = row + qsizetype(k) * planeFloats;
                    if (c0 == 0)
                        std::fill(plane - pad, plane, plane[0]);
                    if (c1 == width)
                        std::fill(plane + width, plane + width + pad, plane[width - 1]);
                }
                planarRow[size_t(yy - top)] = row;
            }
            for (int yy = top; yy < bottom; ++yy)
                planarRow[size_t(yy - top)] = planarRow[size_t(std::clamp(yy, made0, made1 - 1) - top)];
            planar = PlanarRows{planarRow.data(), top, int(planeFloats)};
        }
        for (int y = first; y < last; ++y) {
            // The radius lanes of the rows above, at and below y.
            const float* radius[3];
            for (int dy = -1; dy <= 1; ++dy)
                radius[dy + 1] = level.records.get() + qsizetype(std::clamp(y + dy, 0, height - 1)) * width * kRecordFloats + 4;
            // Outside leftmost .. rightmost nothing is gathered.
            const int from = std::max(0, leftmost - 1), to = std::min(width, rightmost + 2);
            std::fill(wanted.begin(), wanted.end(), 0);
            for (int x = from; x < to; ++x) {
                const float above = radius[0][x * kRecordFloats], at = radius[1][x * kRecordFloats];
                const float below = radius[2][x * kRecordFloats];
                columnLow[size_t(x)] = std::min(std::min(above, at), below);
                columnHigh[size_t(x)] = std::max(std::max(above, at), below);
            }
            // Which pixels are gathered, and at what radius.
            for (int x = std::max(0, leftmost); x <= rightmost; ++x) {
                const size_t left = size_t(std::max(x - 1, 0)), right = size_t(std::min(x + 1, width - 1));
                const float lo = std::min({1e30f, columnLow[left], columnLow[size_t(x)], columnLow[right]});
                const float hi = std::max({0.f, columnHigh[left], columnHigh[size_t(x)], columnHigh[right]});
                const float* own = level.records.get() + (qsizetype(y) * width + x) * kRecordFloats;
                const float r = std::min(own[4], 4.f * R);
                wanted[size_t(x)] = !(r < 0.5f || hi < lowest || lo >= highest);
                gatherRadius[size_t(x)] = r;
            }
            // Blocks of eight at once: with the repeated edges, every tap
            // (radius at most 4R) lies inside the planar rows.
            if (!p_.pixelGathers) {
                for (int x0 = std::max(0, leftmost) / kBlock * kBlock; x0 < width && x0 <= rightmost;
                     x0 += kBlock) {
                    bool any = false;
                    for (int lane = 0; lane < kBlock; ++lane)
                        any = any || wanted[size_t(x0 + lane)];
                    if (!any)
                        continue;
                    float block[kBlock][4];
                    if (!gatherBlockAt(planar, opaque, channels_, x0, y, gatherRadius.data() + x0,
                                       wanted.data() + x0, p_, *columns_, block))
                        continue;
                    for (int lane = 0; lane < kBlock && x0 + lane < width; ++lane)
                        if (wanted[size_t(x0 + lane)]) {
                            std::copy(block[lane], block[lane] + 4,
                                      level.result.get() + (qsizetype(y) * width + x0 + lane) * 4);
                            wanted[size_t(x0 + lane)] = 2; // done
                        }
                }
            }
            for (int x = 0; x < width; ++x) {
                float* out = level.result.get() + (qsizetype(y) * width + x) * 4;
                const float* own = level.records.get() + (qsizetype(y) * width + x) * kRecordFloats;
                if (wanted[size_t(x)] == 2)
                    continue;
                const float r = gatherRadius[size_t(x)];
                if (!wanted[size_t(x)]) {
                    std::copy(own, own + 4, out);
                    continue;
                }
                const std::vector<LensTap>& taps = tapsFor(p_, r);
                const float cx = float(x), cy = float(y), reach = r + 1.f;
                if (cx - reach >= 0.f && cy - reach >= 0.f && cx + reach < float(width - 1)
                    && cy + reach < float(height - 1))
                    (vectorForms(p_) ? gatherRecordsInsideAvx2 : gatherRecordsInside)(
                        level.records.get(), width, cx, cy, r, taps.data(), int(taps.size()), p_.highlights, out);
                else
                    gatherRecordsClamped(level.records.get(), width, height, cx, cy, r, taps.data(),
                                         int(taps.size()), p_.highlights, out);
            }
        }
    }

    const FloatImage* in_;
    const LensParameters& p_;
    const std::vector<std::vector<float>>* columns_; // the tap sets as columns
    int channels_ = ownWeights; // how the taps weigh the channels
    PooledFloats grid_;
    int gridWidth_ = 0, gridHeight_ = 0;
    std::vector<Level> levels_;
    std::vector<std::unique_ptr<Phase>> phases_;
    std::mutex mutex_;
    std::condition_variable finished_;
};

LensBlurKernel::LensBlurKernel(LensParameters parameters) : p_(std::move(parameters))
{
    for (const std::vector<LensTap>& set : p_.smallerTaps)
        tapColumns_.push_back(tapColumns(set));
    tapColumns_.push_back(tapColumns(p_.taps));
    // Fringes move a colour by at most rgbSplit / 2 of the largest radius;
    // sampled from blurred rows up to 2R away (wider ones are gathered
    // where they land, as the reference does).
    const bool distorts = p_.distortionType != 0 && p_.distortion != 0.f;
    const float reach = 0.5f * std::abs(p_.rgbSplit) * p_.maximumRadius;
    if (p_.rgbSplit != 0.f && !distorts && reach < 2.f * p_.baseRadius)
        fringeRows_ = int(std::ceil(reach)) + 1;
}

LensBlurKernel::~LensBlurKernel() = default;

bool LensBlurKernel::isIdentity() const
{
    return p_.maximumRadius < 0.5f && (p_.distortionType == 0 || p_.distortion == 0.f) && !p_.maskVisible;
}

// Full-size gathers reach 2R, and the colour fringes move them by up to
// rgbSplit / 2 of the radius more.
int LensBlurKernel::border() const
{
    // With fringes sampled from blurred rows: those rows, and the reach of
    // their gathers (2R and the bilinear footprint).
    if (fringeRows_ > 0)
        return int(std::ceil(2.f * p_.baseRadius)) + 2 + fringeRows_;
    return int(std::ceil(2.f * p_.baseRadius * (1.f + 0.5f * std::abs(p_.rgbSplit)))) + 1;
}

const LensBlurKernel::Levels& LensBlurKernel::levelsFor(const FloatImage& in) const
{
    std::shared_ptr<Levels> levels;
    {
        std::lock_guard lock(mutex_);
        // One prepared kernel serves one render; a different input (a test
        // reusing the kernel) gets its own copies.
        if (!levels_ || !levels_->isFor(in))
            levels_ = std::make_shared<Levels>(in, p_, tapColumns_, workspace_, workspaceFloats_);
        levels = levels_;
    }
    levels->takePart();
    return *levels;
}

void LensBlurKernel::processBand(const FloatImage& in, float* out, qsizetype outStride, int y0, int y1,
                                 std::vector<float>& scratch) const
{
    run<false>(in, out, outStride, y0, y1, scratch);
}

void LensBlurKernel::processReferenceBand(const FloatImage& in, float* out, qsizetype outStride, int y0, int y1,
                                          std::vector<float>& scratch) const
{
    run<true>(in, out, outStride, y0, y1, scratch);
}

void LensBlurKernel::beginRender() const
{
    std::lock_guard lock(mutex_);
    levels_.reset();
    workspace_ = nullptr; // lent for one pass only
    workspaceFloats_ = 0;
}

std::size_t LensBlurKernel::workspaceFloats(int width, int height) const
{
    if (p_.maximumRadius < 0.5f)
        return 0;
    return Levels::floatsFor(width, height, p_);
}

void LensBlurKernel::lendWorkspace(float* data, std::size_t floats) const
{
    std::lock_guard lock(mutex_);
    // Copies built in memory that is taken back are let go with it.
    if (!data && workspace_)
        levels_.reset();
    workspace_ = data;
    workspaceFloats_ = data ? floats : 0;
}

bool LensBlurKernel::readsOnlyBorderRows() const
{
    return p_.distortionType == 0 || p_.distortion == 0.f;
}

int LensBlurKernel::rowsReadBehind() const
{
    if (!readsOnlyBorderRows())
        return -1;
    // The planar rows of the full-size gathers reach 2R + 2 rows and are
    // made when first read, which may be a row that far above.
    return std::max(border(), int(std::ceil(2.f * p_.baseRadius)) + 2);
}

void LensBlurKernel::processBandRows(const FloatImage& in, BandRows& rows, int y0, int y1,
                                     std::vector<float>& scratch) const
{
    run<false>(in, nullptr, 0, y0, y1, scratch, &rows);
}

template <bool Reference>
void LensBlurKernel::run(const FloatImage& in, float* out, qsizetype outStride, int y0, int y1,
                         std::vector<float>& scratch, BandRows* rows) const
{
    // Row y of the result: in `out`, or where `rows` wants it.
    auto outRow = [&](int y) { return rows ? rows->row(y) : out + qsizetype(y - y0) * outStride; };
    auto rowDone = [&](int y) {
        if (rows)
            rows->finished(y);
    };
    const int width = in.width(), height = in.height();
    const bool blurs = p_.maximumRadius >= 0.5f;
    const Levels* levels = blurs && !Reference ? &levelsFor(in) : nullptr;
    const bool distorts = p_.distortionType != 0 && p_.distortion != 0.f;

    // Full-size radii of the band's rows and the rows its small gathers read
    // (the reference gathers every radius at full size: all rows).
    const int border = Reference ? height : this->border();
    const int first = std::max(0, y0 - border), last = std::min(height, y1 + border);
    // Colour fringes from one gather per pixel: the blurred rows of the
    // fringes' reach, kept in a ring after the radius rows.
    const int fringeRows = Reference || !blurs ? 0 : fringeRows_;
    const size_t radiusFloats = size_t(width) * size_t(last - first);
    const int ringRows = 2 * fringeRows + 1;
    const size_t ringFloats = fringeRows > 0 ? size_t(ringRows) * size_t(width) * 4 : 0;
    // Each reduced copy's result at one full-size row, blended between its
    // two nearest rows once per row, so that a pixel's composite is only
    // the blend along the row.
    size_t levelRowFloats = 0;
    std::array<size_t, 12> levelRowOffset{};
    std::array<int, 12> levelRowOf;
    levelRowOf.fill(-1);
    for (int l = 1; levels && l <= p_.levels; ++l) {
        levelRowOffset[size_t(l)] = levelRowFloats;
        levelRowFloats += size_t(levels->level(l).width + 1) * 4; // and a copy of the last pixel
    }
    // Each pixel's way through the row composite and its blend factor.
    const size_t wayFloats = Reference || p_.plainLoops ? 0 : 2 * size_t(width);
    // Full-size gathers eight pixels at a time: the rows their taps reach
    // as planes (a ring of rows around the row being made), and each row's
    // gathered pixels.
    const bool fullSizeBlocks = !Reference && !p_.pixelGathers && levels;
    const int channels = fullSizeBlocks ? tapChannels(p_) : int(ownWeights);
    const int planarReach = int(std::ceil(2.f * p_.baseRadius)) + 2;
    const int planarRows = fullSizeBlocks ? 2 * planarReach + 2 : 0;
    const size_t planarFloats = size_t(planarRows) * size_t(width) * kPlanes;
    const size_t gatheredFloats = fullSizeBlocks ? 5 * size_t(width) : 0;
    scratch.resize(radiusFloats + ringFloats + levelRowFloats + wayFloats + planarFloats + gatheredFloats);
    const float invW = 1.f / float(width), invH = 1.f / float(height);
    for (int y = first; y < last; ++y) {
        float* r = scratch.data() + qsizetype(y - first) * width;
        if (levels) {
            levels->radiusRow(y, r);
            continue;
        }
        const float v = (float(y) + 0.5f) * invH;
        for (int x = 0; x < width; ++x)
            r[x] = p_.strengthAt((float(x) + 0.5f) * invW, v) * p_.maximumRadius;
    }
    const RadiusRows radii{scratch.data(), width, first, last};
    // The columns the full-size block gathers may read: around the pixels
    // gathered at full size (radius 0.5 to 2R) in any of the rows, widened
    // by the taps' reach; the planar rows are made over these alone.
    int planarFrom = 0, planarTo = 0;
    if (!Reference && !p_.pixelGathers && levels) {
        int leftmost = width, rightmost = -1;
        for (int y = first; y < last; ++y)
            gatheredSpan(scratch.data() + qsizetype(y - first) * width, width, 0.5f, 2.f * p_.baseRadius, leftmost,
                         rightmost);
        const int margin = kBlock + int(std::ceil(2.f * p_.baseRadius)) + 3;
        planarFrom = std::max(0, leftmost - margin);
        planarTo = std::min(width, rightmost + margin + 1);
        planarTo = std::max(planarTo, planarFrom);
    }
    const Plane input{in.row(0), in.stride(), width, height};
    const float R = p_.baseRadius;
    const float cx = 0.5f * float(width) - 0.5f, cy = 0.5f * float(height) - 0.5f;
    const float halfDiagonal = std::sqrt(cx * cx + cy * cy) + 1e-6f;

    auto sampleLevels = [&](float x, float y, float lambda, float* c) {
        int l = std::clamp(int(std::floor(lambda)), 1, p_.levels - 1);
        float f = clampf(lambda - float(l), 0.f, 1.f);
        if (p_.levels == 1) {
            l = 1;
            f = 0.f;
        }
        float a[4], b[4] = {0, 0, 0, 0};
        const float s0 = 1.f / float(1 << l);
        levels->level(l).resultPlane().sample((x + 0.5f) * s0 - 0.5f, (y + 0.5f) * s0 - 0.5f, a);
        if (f > 0.f)
            levels->level(l + 1).resultPlane().sample((x + 0.5f) * s0 * 0.5f - 0.5f, (y + 0.5f) * s0 * 0.5f - 0.5f,
                                                      b);
        for (int k = 0; k < 4; ++k)
            c[k] = a[k] + (b[k] - a[k]) * f;
    };
    float* const levelRows = scratch.data() + radiusFloats + ringFloats;
    std::array<float, 12> inverseScale{};
    for (int l = 0; l < 12; ++l)
        inverseScale[size_t(l)] = 1.f / float(1 << l);
    auto levelRow = [&](int l, int y) -> const float* {
        float* row = levelRows + levelRowOffset[size_t(l)];
        if (levelRowOf[size_t(l)] == y)
            return row;
        levelRowOf[size_t(l)] = y;
        const auto& level = levels->level(l);
        const float ys = clampf((float(y) + 0.5f) / float(1 << l) - 0.5f, 0.f, float(level.height - 1));
        const int ya = int(ys), yb = std::min(ya + 1, level.height - 1);
        const float fy = ys - float(ya);
        const float* a = level.result.get() + qsizetype(ya) * level.width * 4;
        const float* b = level.result.get() + qsizetype(yb) * level.width * 4;
        const qsizetype floats = qsizetype(level.width) * 4;
        for (qsizetype i = vectorForms(p_) ? blendRowsAvx2(a, b, fy, floats, row) : 0; i < floats; ++i)
            row[i] = a[i] + (b[i] - a[i]) * fy;
        std::copy(row + 4 * (level.width - 1), row + 4 * level.width, row + 4 * level.width);
        return row;
    };
    // Level l's result at full-size pixel (x, y), bilinear.
    auto levelAt = [&](int l, int x, int y, float* c) {
        const float* row = levelRow(l, y);
        const int w = levels->level(l).width;
        const float xs = clampf((float(x) + 0.5f) * inverseScale[size_t(l)] - 0.5f, 0.f, float(w - 1));
        const int xa = int(xs), xb = std::min(xa + 1, w - 1);
        const float fx = xs - float(xa);
        for (int k = 0; k < 4; ++k)
            c[k] = row[4 * xa + k] + (row[4 * xb + k] - row[4 * xa + k]) * fx;
    };
    auto sampleLevelsAt = [&](int x, int y, float lambda, float* c) {
        int l = std::clamp(int(std::floor(lambda)), 1, p_.levels - 1);
        float f = clampf(lambda - float(l), 0.f, 1.f);
        if (p_.levels == 1) {
            l = 1;
            f = 0.f;
        }
        levelAt(l, x, y, c);
        if (f > 0.f) {
            float b[4];
            levelAt(l + 1, x, y, b);
            for (int k = 0; k < 4; ++k)
                c[k] += (b[k] - c[k]) * f;
        }
    };
    // Row y's full-size gathers made eight pixels at a time (where the
    // block's taps stay inside the radius rows), and which pixels they are.
    float* const planar = scratch.data() + radiusFloats + ringFloats + levelRowFloats + wayFloats;
    float* const gathered = planar + planarFloats;
    float* const gatheredFlag = gathered + 4 * size_t(fullSizeBlocks ? width : 0);
    int gatheredRow = -1;
    std::vector<int> planarRowOf(static_cast<size_t>(planarRows), -1);
    std::vector<char> planarOpaque(static_cast<size_t>(planarRows), 0);
    std::vector<const float*> planarRow(static_cast<size_t>(planarRows));
    auto gatherFullSizeBlocks = [&](int y, const float* rrow) {
        if (!fullSizeBlocks)
            return;
        gatheredRow = y;
        // Only pixels within planarFrom .. planarTo are gathered at full
        // size; the flags beyond are never read.
        std::fill(gatheredFlag + planarFrom, gatheredFlag + planarTo, 0.f);
        if (y - planarReach < first || y + planarReach >= last)
            return;
        // The planar rows y - planarReach .. y + planarReach, made when first read.
        bool rowsReady = false, opaque = true;
        auto readyRows = [&] {
            for (int yy = y - planarReach; yy <= y + planarReach; ++yy) {
                const size_t slot = size_t(yy % planarRows);
                float* row = planar + slot * size_t(width) * kPlanes;
                if (planarRowOf[slot] != yy) {
                    planarOpaque[slot] = toPlanar(in.row(yy) + 4 * planarFrom, 4,
                                                  scratch.data() + qsizetype(yy - first) * width + planarFrom,
                                                  planarTo - planarFrom, row + planarFrom, vectorForms(p_), width);
                    planarRowOf[slot] = yy;
                }
                opaque = opaque && planarOpaque[slot];
                planarRow[size_t(yy - (y - planarReach))] = row;
            }
            rowsReady = true;
        };
        const PlanarRows rows{planarRow.data(), y - planarReach, width};
        unsigned char wanted[kBlock];
        float radius[kBlock];
        for (int x0 = planarFrom / kBlock * kBlock; x0 + kBlock <= width && x0 < planarTo; x0 += kBlock) {
            bool any = false, inside = true;
            for (int lane = 0; lane < kBlock; ++lane) {
                const float r = rrow[x0 + lane];
                // The pixels the composite gathers at full size (its way 0).
                const float q = r / R;
                wanted[lane] = r >= 0.5f && q < 2.f; // log2 q < 1
                radius[lane] = r;
                if (wanted[lane]) {
                    any = true;
                    const float reach = r + 1.f;
                    inside = inside && float(x0) - reach >= 0.f && float(x0 + kBlock - 1) + reach < float(width - 1);
                }
            }
            if (!any || !inside)
                continue;
            if (!rowsReady)
                readyRows();
            float block[kBlock][4];
            if (!gatherBlockAt(rows, opaque, channels, x0, y, radius, wanted, p_, tapColumns_, block))
                continue;
            for (int lane = 0; lane < kBlock; ++lane)
                if (wanted[lane]) {
                    std::copy(block[lane], block[lane] + 4, gathered + 4 * (x0 + lane));
                    gatheredFlag[x0 + lane] = 1.f;
                }
        }
    };
    // The full-size gather of pixel (x, y): from the row's blocks when made there.
    auto fullSizeGather = [&](int x, int y, float r, float* c) {
        if (gatheredRow == y && gatheredFlag[x] != 0.f)
            std::copy(gathered + 4 * x, gathered + 4 * x + 4, c);
        else
            fastGather(input, radii, float(x), float(y), r, p_, c);
    };
    // The blurred picture at pixel (x, y) for radius r (at least 0.5 pixels).
    auto blurredAt = [&](int x, int y, float r, float* c) {
        if constexpr (Reference) {
            gather(input, radii, float(x), float(y), r, p_, c);
            return;
        }
        const float lambda = std::log2(r / R);
        if (lambda < 1.f) {
            fullSizeGather(x, y, r, c);
            if (lambda > 0.5f) {
                float l1[4];
                sampleLevelsAt(x, y, 1.f, l1);
                const float t = smoothstep(0.5f, 1.f, lambda);
                for (int k = 0; k < 4; ++k)
                    c[k] += (l1[k] - c[k]) * t;
            }
        } else {
            sampleLevelsAt(x, y, lambda, c);
        }
    };
    // The same anywhere (distorted or shifted positions).
    auto blurred = [&](float x, float y, float r, float* c) {
        if constexpr (Reference) {
            gather(input, radii, x, y, r, p_, c);
            return;
        }
        const float lambda = std::log2(r / R);
        if (lambda < 1.f) {
            fastGather(input, radii, x, y, r, p_, c);
            if (lambda > 0.5f) {
                float l1[4];
                sampleLevels(x, y, 1.f, l1);
                const float t = smoothstep(0.5f, 1.f, lambda);
                for (int k = 0; k < 4; ++k)
                    c[k] += (l1[k] - c[k]) * t;
            }
        } else {
            sampleLevels(x, y, lambda, c);
        }
    };

    auto showMask = [&](float r, float* c) {
        const float t = 0.45f * r / std::max(p_.maximumRadius, 1e-6f);
        c[0] += (c[3] - c[0]) * t;
        c[1] *= 1.f - t;
        c[2] *= 1.f - t;
    };

    // Row y of the blurred picture (without fringes or distortion): what
    // blurredAt gives each pixel, its scalar work done for the whole row
    // first. A first pass sorts the pixels into copied (radius under half a
    // pixel), gathered at full size (under 2R) and composited from reduced
    // copies l and l + 1 (the level and blend factor from log2 of the
    // radius); the level rows the row reads are made once; the composite
    // is then a blend of two bilinear samples, four channels at a time.
    float* const way = scratch.data() + radiusFloats + ringFloats + levelRowFloats;
    float* const blend = way + width;
    // Each pixel's places on the copies the composite reads, and its shares.
    std::vector<int> placeFirst, placeSecond;
    std::vector<float> shareFirst, shareSecond;
    if (wayFloats > 0 && vectorForms(p_)) {
        placeFirst.resize(size_t(width));
        placeSecond.resize(size_t(width));
        shareFirst.resize(size_t(width));
        shareSecond.resize(size_t(width));
    }
    auto blurredRow = [&](int y, const float* rrow, const float* src, float* dst) {
        gatherFullSizeBlocks(y, rrow);
        if (Reference || p_.plainLoops) {
            for (int x = 0; x < width; ++x) {
                if (rrow[x] < 0.5f)
                    std::copy(src + 4 * x, src + 4 * x + 4, dst + 4 * x);
                else
                    blurredAt(x, y, rrow[x], dst + 4 * x);
            }
            return;
        }
        // way: -1 copied, 0 gathered (and perhaps blended into level 1),
        // l >= 1 from levels l and l + 1. The levels read: lowest .. highest.
        int lowest = p_.levels + 1, highest = 0;
        const float topLevel = float(std::max(1, p_.levels - 1));
        const int classified = vectorForms(p_)
            ? classifyRowAvx2(rrow, width, R, topLevel, p_.levels == 1, way, blend, lowest, highest, p_.levels)
            : 0;
        for (int x = classified; x < width; ++x) {
            const float r = rrow[x];
            float w = -1.f, f = 0.f;
            if (r >= 0.5f) {
                const float q = r / R;
                if (q < 2.f) { // log2 q < 1 (the float below 2 has log2 below 1 too)
                    w = 0.f;
                } else {
                    const float lambda = log2Positive(q);
                    w = std::min(std::max(std::floor(lambda), 1.f), topLevel);
                    f = p_.levels == 1 ? 0.f : clampf(lambda - w, 0.f, 1.f);
                }
                const int l = std::max(1, int(w));
                lowest = std::min(lowest, l);
                highest = std::max(highest, std::min(l + 1, p_.levels));
            }
            way[x] = w;
            blend[x] = f;
        }
        std::array<const float*, 12> rows{};
        std::array<float, 12> lastColumn{};
        for (int l = lowest; l <= highest; ++l) {
            rows[size_t(l)] = levelRow(l, y);
            lastColumn[size_t(l)] = float(levels->level(l).width - 1);
        }
        // Level l's result at column x (levelAt), as a vector of its channels.
        auto levelPixel = [&](int l, int x) {
            const float* row = rows[size_t(l)];
            const float xs = clampf((float(x) + 0.5f) * inverseScale[size_t(l)] - 0.5f, 0.f, lastColumn[size_t(l)]);
            const int xa = int(xs), xb = std::min(xa + 1, int(lastColumn[size_t(l)]));
            const __m128 fx = _mm_set1_ps(xs - float(xa));
            const __m128 a = _mm_loadu_ps(row + 4 * xa), b = _mm_loadu_ps(row + 4 * xb);
            return _mm_add_ps(a, _mm_mul_ps(_mm_sub_ps(b, a), fx));
        };
        int placed = 0;
        if (classified > 0) {
            std::array<int, 12> rowStart{};
            for (int l = lowest; l <= highest; ++l)
                rowStart[size_t(l)] = int(rows[size_t(l)] - levelRows);
            placed = placeRowAvx2(rrow, way, classified, R, p_.levels, rowStart.data(), lastColumn.data(), blend,
                                  placeFirst.data(), shareFirst.data(), placeSecond.data(), shareSecond.data());
        }
        // Copy l (and l + 1) at column x from the places found above.
        auto placedPixel = [&](const int* at, const float* share, int x) {
            const float* p = levelRows + at[x];
            const __m128 a = _mm_loadu_ps(p), b = _mm_loadu_ps(p + 4);
            return _mm_add_ps(a, _mm_mul_ps(_mm_sub_ps(b, a), _mm_set1_ps(share[x])));
        };
        for (int x = 0; x < placed; ++x) {
            float* c = dst + 4 * x;
            const float w = way[x];
            // Eight pixels all from the reduced copies: two at a time.
            if (x % 8 == 0 && x + 8 <= placed && compositeLevelsAvx2(levelRows, way + x, placeFirst.data() + x,
                                                                   shareFirst.data() + x, placeSecond.data() + x,
                                                                   shareSecond.data() + x, blend + x, c)) {
                x += 7;
                continue;
            }
            if (w > 0.f) {
                const float f = blend[x];
                __m128 v = placedPixel(placeFirst.data(), shareFirst.data(), x);
                if (f > 0.f)
                    v = _mm_add_ps(v, _mm_mul_ps(_mm_sub_ps(placedPixel(placeSecond.data(), shareSecond.data(), x), v),
                                                 _mm_set1_ps(f)));
                _mm_storeu_ps(c, v);
            } else if (w == 0.f) {
                fullSizeGather(x, y, rrow[x], c);
                const float t = blend[x];
                if (t > 0.f) {
                    const __m128 l1 = placedPixel(placeFirst.data(), shareFirst.data(), x), v = _mm_loadu_ps(c);
                    _mm_storeu_ps(c, _mm_add_ps(v, _mm_mul_ps(_mm_sub_ps(l1, v), _mm_set1_ps(t))));
                }
            } else {
                std::copy(src + 4 * x, src + 4 * x + 4, c);
            }
        }
        for (int x = placed; x < width; ++x) {
            float* c = dst + 4 * x;
            const float w = way[x];
            if (w > 0.f) {
                const int l = int(w);
                const float f = blend[x];
                __m128 v = levelPixel(l, x);
                if (f > 0.f)
                    v = _mm_add_ps(v, _mm_mul_ps(_mm_sub_ps(levelPixel(l + 1, x), v), _mm_set1_ps(f)));
                _mm_storeu_ps(c, v);
            } else if (w == 0.f) {
                const float r = rrow[x];
                fullSizeGather(x, y, r, c);
                // Only radii over R sqrt 2 blend towards level 1 (lambda > 0.5).
                const float q = r / R;
                const float lambda = q > 1.4142f ? log2Positive(q) : 0.f;
                if (lambda > 0.5f) {
                    const __m128 l1 = levelPixel(1, x), v = _mm_loadu_ps(c);
                    const float t = smoothstep(0.5f, 1.f, lambda);
                    _mm_storeu_ps(c, _mm_add_ps(v, _mm_mul_ps(_mm_sub_ps(l1, v), _mm_set1_ps(t))));
                }
            } else {
                std::copy(src + 4 * x, src + 4 * x + 4, c);
            }
        }
    };

    if (fringeRows > 0) {
        // The fringes move red out and blue in along the radius by at most
        // fringeRows - 1 pixels: the blurred picture of rows y - fringeRows
        // to y + fringeRows is enough to finish row y, so each pixel is
        // gathered once and its red and blue are sampled from the blurred
        // neighbourhood, not gathered twice more.
        float* ring = scratch.data() + radiusFloats;
        const qsizetype rowFloats = qsizetype(width) * 4;
        auto ringRow = [&](int y) { return ring + qsizetype(y % ringRows) * rowFloats; };
        int next = std::max(0, y0 - fringeRows); // the next blurred row to make
        std::vector<const float*> neighbourhood(static_cast<size_t>(ringRows));
        std::vector<int> ringOffset(static_cast<size_t>(ringRows)), planeOffset(static_cast<size_t>(ringRows));
        // The ring's red and blue as planes (each row red then blue), for
        // the fringes' vector form.
        std::vector<float> ringPlanes(vectorForms(p_) ? size_t(ringRows) * 2 * size_t(width) : 0);
        auto ringPlaneRow = [&](int y) { return ringPlanes.data() + qsizetype(y % ringRows) * 2 * width; };
        for (int y = y0; y < y1; ++y) {
            for (const int upTo = std::min(height - 1, y + fringeRows); next <= upTo; ++next) {
                blurredRow(next, scratch.data() + qsizetype(next - first) * width, in.row(next), ringRow(next));
                if (!ringPlanes.empty()) {
                    const float* row = ringRow(next);
                    float* red = ringPlaneRow(next);
                    float* blue = red + width;
                    for (int x = 0; x < width; ++x) {
                        red[x] = row[4 * x];
                        blue[x] = row[4 * x + 2];
                    }
                }
            }
            const int top = std::max(0, y - fringeRows), bottom = std::min(height - 1, y + fringeRows);
            // The ring's rows top .. bottom, looked up once per row.
            for (int yy = top; yy <= bottom; ++yy)
                neighbourhood[size_t(yy - top)] = ringRow(yy);
            // One channel of the blurred neighbourhood, bilinear, clamped to it.
            auto sampleChannel = [&](float x, float yy, int k) {
                x = clampf(x, 0.f, float(width - 1));
                yy = clampf(yy, float(top), float(bottom));
                const int xa = int(x), ya = int(yy);
                const int xb = std::min(xa + 1, width - 1), yb = std::min(ya + 1, bottom);
                const float fx = x - float(xa), fy = yy - float(ya);
                const float* ra = neighbourhood[size_t(ya - top)];
                const float* rb = neighbourhood[size_t(yb - top)];
                const float upper = ra[4 * xa + k] + (ra[4 * xb + k] - ra[4 * xa + k]) * fx;
                const float lower = rb[4 * xa + k] + (rb[4 * xb + k] - rb[4 * xa + k]) * fx;
                return upper + (lower - upper) * fy;
            };
            float* o = outRow(y);
            const float* b = ringRow(y);
            const float* rrow = scratch.data() + qsizetype(y - first) * width;
            const float dy = float(y) - cy;
            int done = 0;
            if (vectorForms(p_)) {
                for (int yy = top; yy <= bottom; ++yy) {
                    ringOffset[size_t(yy - top)] = int(ringRow(yy) - ring);
                    planeOffset[size_t(yy - top)] = int(ringPlaneRow(yy) - ringPlanes.data());
                }
                done = fringeRowAvx2(ring, ringOffset.data(), top, bottom, width, y, cx, cy, p_.rgbSplit * 0.5f,
                                     halfDiagonal, rrow, b, o, ringPlanes.data(), planeOffset.data());
            }
            for (int x = done; x < width; ++x) {
                float c[4] = {b[4 * x], b[4 * x + 1], b[4 * x + 2], b[4 * x + 3]};
                const float r = rrow[x];
                if (r >= 0.5f) {
                    const float k = p_.rgbSplit * 0.5f * r / halfDiagonal;
                    const float dx = float(x) - cx;
                    c[0] = sampleChannel(float(x) + dx * k, float(y) + dy * k, 0);
                    c[2] = sampleChannel(float(x) - dx * k, float(y) - dy * k, 2);
                }
                std::copy(c, c + 4, o + 4 * x);
            }
            if (p_.maskVisible)
                for (int x = 0; x < width; ++x)
                    if (rrow[x] >= 0.5f)
                        showMask(rrow[x], o + 4 * x);
            rowDone(y);
        }
        return;
    }

    if (blurs && !distorts && p_.rgbSplit == 0.f) {
        for (int y = y0; y < y1; ++y) {
            float* o = outRow(y);
            const float* rrow = scratch.data() + qsizetype(y - first) * width;
            blurredRow(y, rrow, in.row(y), o);
            if (p_.maskVisible)
                for (int x = 0; x < width; ++x)
                    showMask(rrow[x], o + 4 * x);
            rowDone(y);
        }
        return;
    }

    for (int y = y0; y < y1; ++y) {
        float* o = outRow(y);
        const float* src = in.row(y);
        const float* rrow = scratch.data() + qsizetype(y - first) * width;
        for (int x = 0; x < width; ++x) {
            float qx = float(x), qy = float(y);
            float r = rrow[x];
            if (distorts) {
                const float dx = qx - cx, dy = qy - cy;
                const float rho2 = (dx * dx + dy * dy) / (halfDiagonal * halfDiagonal);
                const float s = r / std::max(p_.maximumRadius, 1e-6f);
                if (p_.distortionType == 3) {
                    const float angle = 0.8f * p_.distortion * s * std::sqrt(rho2);
                    const float ca = std::cos(angle), sa = std::sin(angle);
                    qx = cx + ca * dx - sa * dy;
                    qy = cy + sa * dx + ca * dy;
                } else {
                    const float k = 0.25f * p_.distortion * (p_.distortionType == 2 ? s : 1.f);
                    qx = cx + dx * (1.f + k * rho2);
                    qy = cy + dy * (1.f + k * rho2);
                }
                r = p_.strengthAt((qx + 0.5f) * invW, (qy + 0.5f) * invH) * p_.maximumRadius;
            }
            float c[4];
            if (r < 0.5f || !blurs) {
                if (distorts)
                    input.sample(qx, qy, c);
                else
                    std::copy(src + 4 * x, src + 4 * x + 4, c);
            } else if (p_.rgbSplit != 0.f) {
                // Colour fringes that grow with the blur, along the radius.
                const float dx = qx - cx, dy = qy - cy;
                const float k = p_.rgbSplit * 0.5f * r / halfDiagonal;
                float red[4], blue[4];
                blurred(qx, qy, r, c);
                blurred(qx + dx * k, qy + dy * k, r, red);
                blurred(qx - dx * k, qy - dy * k, r, blue);
                c[0] = red[0];
                c[2] = blue[2];
            } else if (!distorts) {
                blurredAt(x, y, r, c);
            } else {
                blurred(qx, qy, r, c);
            }
            if (p_.maskVisible)
                showMask(r, c);
            std::copy(c, c + 4, o + 4 * x);
        }
        rowDone(y);
    }
}

KernelEntry lensBlur::kernelEntry()
{
    KernelEntry e;
    e.name = QString::fromLatin1(LensFilter::functionName);
    e.kind = KernelKind::neighbourhood;
    e.maximumBorder = 20;
    e.prepare = [](const KernelArguments& a, const QRect& extent) -> std::unique_ptr<PreparedKernel> {
        if (a.size() != LensFilter::argumentCount || extent.isEmpty())
            return nullptr;
        LensParameters p;
        p.width = extent.width();
        p.height = extent.height();
        if (!p.depth.prepare(a[1].image().bitmap()) || !p.focus.prepare(a[2].image().bitmap()))
            return nullptr;
        const auto finite = [](float v, float fallback) { return std::isfinite(v) ? v : fallback; };
        p.quality = std::clamp(int(finite(a[3].number(), 1.f)), 0, 3);
        p.hasFocus = a[4].number() != 0.f;
        const float blur = finite(a[5].number(), 0.f);
        p.edgeBlur = clampf(a[6].number(), 0.f, 4.f);
        p.rgbSplit = clampf(a[8].number(), -2.f, 2.f);
        const float angle = finite(a[9].number(), 0.f);
        p.maskCos = std::cos(angle);
        p.maskSin = std::sin(angle);
        const KernelVector offset = a[10].vector(), tilt = a[16].vector();
        p.maskShift[0] = clampf(offset.v[0], -4.f, 4.f) + clampf(tilt.v[0] - 0.5f, -4.f, 4.f);
        p.maskShift[1] = clampf(offset.v[1], -4.f, 4.f) + clampf(tilt.v[1] - 0.5f, -4.f, 4.f);
        p.maskScale = clampf(a[11].number(), 0.05f, 20.f);
        p.highlights = clampf(a[12].number(), 0.f, 4.f);
        p.distortion = clampf(a[13].number(), -2.f, 2.f);
        const float type = finite(a[14].number(), 0.f);
        p.distortionType = type < 0.5f ? 0 : (type < 1.5f ? 1 : (type < 2.5f ? 2 : (type < 3.5f ? 3 : 1)));
        const float rim = a[15].number();
        const KernelVector shift = a[17].vector();
        const float aspect = finite(a[18].number(), 1.f);
        const float maskType = finite(a[19].number(), 1.f);
        const float sides = clampf(a[20].number(), 0.f, 64.f);
        const KernelVector focusPoint = a[21].vector();
        const float focusDepth = a[22].number();
        const float depthMin = finite(a[23].number(), 0.f), depthMax = finite(a[24].number(), 1.f);
        const bool hasDepthData = a[25].number() != 0.f;
        p.invertDepth = a[26].number() != 0.f;
        p.draft = a[27].number() != 0.f;
        p.maskVisible = a[28].number() != 0.f;
        const KernelVector left = a[30].vector(), right = a[31].vector(), face = a[32].vector();

        p.depthMode = hasDepthData || maskType >= 7.5f;
        p.depthMin = depthMin;
        p.depthRange = std::abs(depthMax - depthMin) > 1e-4f ? depthMax - depthMin : 1.f;
        if (p.depthMode) {
            // Focus on the given depth, or on what lies under the focus point.
            float fd = finite(focusDepth, 0.f);
            if (!(fd > 0.f)) {
                fd = clampf((p.depth.sample(clampf(focusPoint.v[0], 0.f, 1.f), clampf(focusPoint.v[1], 0.f, 1.f))
                             - p.depthMin) / p.depthRange, 0.f, 1.f);
                if (p.invertDepth)
                    fd = 1.f - fd;
            }
            p.focusDepth = clampf(fd, 0.f, 1.f);
        }
        if (face.v[2] > 0.f && face.v[3] > 0.f && std::isfinite(face.v[0] + face.v[1] + face.v[2] + face.v[3])) {
            p.hasFace = true;
            std::copy(face.v.begin(), face.v.end(), p.faceRect);
        }
        const KernelVector* eyes[2] = {&left, &right};
        for (int e = 0; e < 2; ++e) {
            const float ex = eyes[e]->v[0], ey = eyes[e]->v[1];
            p.hasEye[e] = (ex != 0.f || ey != 0.f) && std::isfinite(ex + ey);
            p.eyes[e][0] = ex;
            p.eyes[e][1] = ey;
        }

        p.maximumRadius = maximumRadius(blur, p.width, p.height);
        // A slit narrower than a quarter of its length would be thinner than
        // a pixel on the reduced copies: gather it at larger radii instead.
        const float thin = std::min(std::min(1.f, clampf(aspect, 0.02f, 50.f)), std::min(1.f, 1.f / clampf(aspect, 0.02f, 50.f)));
        p.slitScale = std::max(1.f, 0.25f / thin);
        p.setBaseRadius(p.draft ? LensParameters::draftBaseRadius : LensParameters::finalBaseRadius);
        const float shiftValues[3] = {finite(shift.v[0], 0.f), finite(shift.v[1], 0.f), finite(shift.v[2], 0.f)};
        const int budget = tapBudget(p.quality, p.draft);
        p.taps = lensApertureTaps(budget, int(sides), aspect, finite(rim, 1.f), shiftValues);
        for (const int smaller : {16, 32, 56})
            if (smaller < budget)
                p.smallerTaps.push_back(lensApertureTaps(smaller, int(sides), aspect, finite(rim, 1.f), shiftValues));
        return std::make_unique<LensBlurKernel>(std::move(p));
    };
    return e;
}
