// The lens blur's block gathers: eight neighbouring pixels of a row at
// once. Their radii differ little (the strength grid is smooth), so they
// share one set of tap offsets and each tap reads eight consecutive pixels
// of a planar copy of the rows; the AVX2 form fuses its multiply-adds, so
// its sums differ from the plain loop's by float rounding. A block whose
// radii spread too far is left to the caller's pixel gathers.
#include "render/kernels/lens/LensBlockGathers.h"

#include "render/kernels/lens/LensPixelGathers.h"

#include <array>
#include <cmath>

#include <immintrin.h>

namespace lensBlur {

namespace {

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

} // namespace

// The planes are `planeStride` floats apart (count when not given).
bool toPlanar(const float* colour, int step, const float* radius, int count, float* out, bool vector,
              qsizetype planeStride)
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

namespace {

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

} // namespace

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

namespace {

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

} // namespace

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

namespace {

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

} // namespace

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

} // namespace lensBlur
