// The lens blur's row composite in AVX2: sorting a row's pixels by way
// (copied, gathered at full size, or blended from two reduced copies),
// placing them on the copies, the blend itself, and the colour fringes.
// Each form does the plain per-pixel loop's operations in the same order,
// so it gives the same values; the composite (LensComposite.cpp) does the
// pixels these leave.
#include "render/kernels/lens/LensCompositeRows.h"

#include <immintrin.h>

namespace lensBlur {

namespace {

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
} // namespace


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
namespace {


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
} // namespace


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
namespace {


// a in the lower half, b in the upper.
__attribute__((target("avx2"), always_inline)) inline __m256 sharesOfPairAvx2(float a, float b)
{
    return _mm256_set_m128(_mm_set1_ps(b), _mm_set1_ps(a));
}
} // namespace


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
namespace {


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
} // namespace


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

} // namespace lensBlur
