#include "render/kernels/ToneCurveKernel.h"

#include "render/kernels/KernelRegistry.h"
#include "render/kernels/PreparedKernel.h"
#include "render/kernels/ToneRowsAvx2.h"

#include <algorithm>
#include <cmath>

float toneCurve::evaluate(const float xs[5], const float ys[5], float x)
{
    float slope[4], tangent[5];
    for (int i = 0; i < 4; ++i)
        slope[i] = xs[i + 1] > xs[i] ? (ys[i + 1] - ys[i]) / (xs[i + 1] - xs[i]) : 0.f;
    tangent[0] = slope[0];
    tangent[4] = slope[3];
    for (int i = 1; i < 4; ++i)
        tangent[i] = slope[i - 1] * slope[i] <= 0.f ? 0.f : (slope[i - 1] + slope[i]) / 2.f;
    for (int i = 0; i < 4; ++i) {
        if (slope[i] == 0.f) {
            tangent[i] = tangent[i + 1] = 0.f;
            continue;
        }
        const float a = tangent[i] / slope[i], b = tangent[i + 1] / slope[i];
        const float h = a * a + b * b;
        if (h > 9.f) {
            const float t = 3.f / std::sqrt(h);
            tangent[i] = t * a * slope[i];
            tangent[i + 1] = t * b * slope[i];
        }
    }
    if (x <= xs[0])
        return ys[0];
    if (x >= xs[4])
        return ys[4];
    int i = 0;
    while (i < 3 && x > xs[i + 1])
        ++i;
    const float h = xs[i + 1] - xs[i];
    const float t = (x - xs[i]) / h, t2 = t * t, t3 = t2 * t;
    return (2 * t3 - 3 * t2 + 1) * ys[i] + (t3 - 2 * t2 + t) * h * tangent[i] + (-2 * t3 + 3 * t2) * ys[i + 1]
           + (t3 - t2) * h * tangent[i + 1];
}

namespace {

void curvePixel(const float* px, float* o, const CurvePrepared& curve)
{
    const float a = px[3];
    o[3] = a;
    if (!(a > 0.f)) {
        o[0] = o[1] = o[2] = 0.f;
        return;
    }
    const float inv = 1.f / a;
    for (int k = 0; k < 3; ++k)
        o[k] = curve(px[k] * inv) * a;
}

// CurvePrepared::operator() on eight unpremultiplied values, giving the
// same floats. The index is taken from the value clamped to [0, 1]: NaN and
// values up to 0 read sample 0 with weight 0, which is the scalar form's
// table[0]; 1 reads the last sample with weight 0, and values above take
// the end slope's line.
__attribute__((target("avx2"))) inline __m256 curveAvx2(__m256 x, const float* table, __m256 top, __m256 endSlope)
{
    const __m256 zero = _mm256_setzero_ps(), one = _mm256_set1_ps(1.f);
    const __m256 u = _mm256_mul_ps(_mm256_sqrt_ps(_mm256_min_ps(_mm256_max_ps(x, zero), one)),
                                   _mm256_set1_ps(float(colour::Curve::size - 1)));
    const __m256i i = _mm256_cvttps_epi32(u);
    const __m256 t = _mm256_sub_ps(u, _mm256_cvtepi32_ps(i));
    // Each lane's two neighbouring samples come in one 64-bit load: the
    // gathers take the lanes 0 1 4 5 and 2 3 6 7, which the shuffles below
    // put back in order as they split the pairs.
    const __m256i order = _mm256_permutevar8x32_epi32(i, _mm256_setr_epi32(0, 1, 4, 5, 2, 3, 6, 7));
    const double* pairs = reinterpret_cast<const double*>(table);
    const __m256d none = _mm256_setzero_pd(), all = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
    const __m256 q0 = _mm256_castpd_ps(_mm256_mask_i32gather_pd(none, pairs, _mm256_castsi256_si128(order), all, 4));
    const __m256 q1 =
        _mm256_castpd_ps(_mm256_mask_i32gather_pd(none, pairs, _mm256_extracti128_si256(order, 1), all, 4));
    const __m256 lo = _mm256_shuffle_ps(q0, q1, _MM_SHUFFLE(2, 0, 2, 0));
    const __m256 hi = _mm256_shuffle_ps(q0, q1, _MM_SHUFFLE(3, 1, 3, 1));
    const __m256 y = _mm256_add_ps(lo, _mm256_mul_ps(_mm256_sub_ps(hi, lo), t));
    const __m256 above = _mm256_add_ps(top, _mm256_mul_ps(_mm256_sub_ps(x, one), endSlope));
    return _mm256_blendv_ps(y, above, _mm256_cmp_ps(x, one, _CMP_GT_OQ));
}

// curvePixel on eight pixels at a time. Returns the pixels done. Photos
// are opaque almost everywhere, and there unpremultiplying and
// premultiplying again are multiplications by 1, so eight opaque pixels
// leave them out (the floats are the same).
__attribute__((target("avx2"))) int curveRowAvx2(const float* __restrict in, float* __restrict out, int width,
                                                 const CurvePrepared& p)
{
    const float* table = p.curve.table();
    const __m256 top = _mm256_set1_ps(table[colour::Curve::size - 1]), endSlope = _mm256_set1_ps(p.curve.endSlope());
    const __m256 zero = _mm256_setzero_ps(), one = _mm256_set1_ps(1.f);
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        __m256 r, g, b, a;
        toneAvx2::loadPlanes(in + 4 * x, r, g, b, a);
        if (_mm256_movemask_ps(_mm256_cmp_ps(a, one, _CMP_EQ_OQ)) == 0xff) {
            r = curveAvx2(r, table, top, endSlope);
            g = curveAvx2(g, table, top, endSlope);
            b = curveAvx2(b, table, top, endSlope);
        } else {
            const __m256 covered = _mm256_cmp_ps(a, zero, _CMP_GT_OQ);
            const __m256 inv = _mm256_div_ps(one, a);
            r = _mm256_and_ps(_mm256_mul_ps(curveAvx2(_mm256_mul_ps(r, inv), table, top, endSlope), a), covered);
            g = _mm256_and_ps(_mm256_mul_ps(curveAvx2(_mm256_mul_ps(g, inv), table, top, endSlope), a), covered);
            b = _mm256_and_ps(_mm256_mul_ps(curveAvx2(_mm256_mul_ps(b, inv), table, top, endSlope), a), covered);
        }
        toneAvx2::transpose(r, g, b, a);
        _mm256_storeu_ps(out + 4 * x, r);
        _mm256_storeu_ps(out + 4 * x + 8, g);
        _mm256_storeu_ps(out + 4 * x + 16, b);
        _mm256_storeu_ps(out + 4 * x + 24, a);
    }
    return x;
}

} // namespace

void curveRow(const float* __restrict in, float* __restrict out, int width, int, const CurvePrepared& p)
{
    static const bool avx2 = __builtin_cpu_supports("avx2");
    int x = avx2 ? curveRowAvx2(in, out, width, p) : 0;
    for (; x < width; ++x)
        curvePixel(in + 4 * x, out + 4 * x, p);
}

KernelEntry toneCurve::kernelEntry()
{
    KernelEntry e;
    e.name = QString::fromLatin1(functionName);
    e.kind = KernelKind::perPixel;
    e.prepare = [](const KernelArguments& args, const QRect&) -> std::unique_ptr<PreparedKernel> {
        if (args.size() != 6)
            return nullptr;
        float xs[5], ys[5];
        bool identity = true;
        for (int i = 0; i < 5; ++i) {
            const KernelVector v = args[1 + i].vector();
            xs[i] = v.v[0];
            ys[i] = v.v[1];
            identity = identity && xs[i] == ys[i];
        }
        CurvePrepared p = identity ? CurvePrepared() : CurvePrepared([&xs, &ys](float x) {
            const float e = std::clamp(evaluate(xs, ys, colour::linearToSrgb(x)), 0.f, 1.f);
            return colour::srgbToLinear(e);
        });
        return std::make_unique<PreparedRowKernel<CurvePrepared, curveRow>>(std::move(p), identity);
    };
    return e;
}
