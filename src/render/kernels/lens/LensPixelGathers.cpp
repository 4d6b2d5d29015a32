// The lens blur's gathers of one pixel at a time: the aperture's taps laid
// around a pixel at its radius, each a bilinear sample weighted by its
// cover (how far its own blur reaches the centre) and its brightness. On
// the full-size picture (the reference's and the fast path's) and on a
// reduced copy's records. The block gathers are held to these.
#include "render/kernels/lens/LensPixelGathers.h"

#include <cmath>

#include <immintrin.h>

namespace lensBlur {

namespace {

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

} // namespace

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

// The aperture gather of a reduced copy around (cx, cy) with radius r:
// bilinear samples of colour and radius, each tap counted as far as its
// own blur reaches the centre and weighted up when bright. Branch-free
// inner loop over five contiguous floats; the caller has checked that
// every tap and its bilinear footprint lie inside the copy.
void gatherRecordsInside(const float* __restrict records, int width, float cx, float cy, float r, const LensTap* taps,
                         int count, float highlights, float out[4])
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

} // namespace lensBlur
