#include "render/kernels/ToneCurveKernel.h"

#include "render/kernels/CpuFeatures.h"
#include "render/kernels/KernelArguments.h"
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

// curvePixel on eight pixels at a time. Returns the pixels done. Photos
// are opaque almost everywhere, and there unpremultiplying and
// premultiplying again are multiplications by 1, so eight opaque pixels
// leave them out (the floats are the same).
__attribute__((target("avx2"))) int curveRowAvx2(const float* __restrict in, float* __restrict out, int width,
                                                 const CurvePrepared& p)
{
    const __m256 zero = _mm256_setzero_ps(), one = _mm256_set1_ps(1.f);
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        __m256 r, g, b, a;
        toneAvx2::loadPlanes(in + 4 * x, r, g, b, a);
        if (_mm256_movemask_ps(_mm256_cmp_ps(a, one, _CMP_EQ_OQ)) == 0xff) {
            r = toneAvx2::curve(r, p.curve);
            g = toneAvx2::curve(g, p.curve);
            b = toneAvx2::curve(b, p.curve);
        } else {
            const __m256 covered = _mm256_cmp_ps(a, zero, _CMP_GT_OQ);
            const __m256 inv = _mm256_div_ps(one, a);
            r = _mm256_and_ps(_mm256_mul_ps(toneAvx2::curve(_mm256_mul_ps(r, inv), p.curve), a), covered);
            g = _mm256_and_ps(_mm256_mul_ps(toneAvx2::curve(_mm256_mul_ps(g, inv), p.curve), a), covered);
            b = _mm256_and_ps(_mm256_mul_ps(toneAvx2::curve(_mm256_mul_ps(b, inv), p.curve), a), covered);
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
    int x = cpuFeatures::avx2() ? curveRowAvx2(in, out, width, p) : 0;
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
        const ArgumentsByName a(args);
        const KernelVector points[5] = {a.vector("inputPoint0"), a.vector("inputPoint1"), a.vector("inputPoint2"),
                                        a.vector("inputPoint3"), a.vector("inputPoint4")};
        if (!a.complete())
            return nullptr;
        float xs[5], ys[5];
        bool identity = true;
        for (int i = 0; i < 5; ++i) {
            const KernelVector& v = points[i];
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
