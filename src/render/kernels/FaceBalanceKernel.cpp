#include "render/kernels/FaceBalanceKernel.h"

#include "render/kernels/KernelArguments.h"
#include "render/kernels/KernelRegistry.h"
#include "render/kernels/PixelPlanes.h"
#include "render/kernels/PreparedKernel.h"

#include <algorithm>

namespace {

// Pixels [x0, x1) one at a time.
void shiftChroma(const float* __restrict in, float* __restrict out, int x0, int x1, float dr, float dg, float db)
{
    for (int x = x0; x < x1; ++x) {
        const float* px = in + 4 * x;
        float* o = out + 4 * x;
        // Premultiplied values: luma x alpha scales the shift the same way.
        const float luma = 0.299f * px[0] + 0.587f * px[1] + 0.114f * px[2];
        o[0] = std::max(0.f, px[0] + dr * luma);
        o[1] = std::max(0.f, px[1] + dg * luma);
        o[2] = std::max(0.f, px[2] + db * luma);
        o[3] = px[3];
    }
}

#if defined(__x86_64__)
// Eight pixels at a time, the scalar loop's operations in its order (so the
// same floats); returns how many pixels it did.
__attribute__((target("avx2"))) int shiftChromaAvx2(const float* __restrict in, float* __restrict out, int width,
                                                     float dr, float dg, float db)
{
    const __m256 wr = _mm256_set1_ps(0.299f), wg = _mm256_set1_ps(0.587f), wb = _mm256_set1_ps(0.114f);
    const __m256 sr = _mm256_set1_ps(dr), sg = _mm256_set1_ps(dg), sb = _mm256_set1_ps(db);
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        __m256 c[4];
        pixelPlanes::load(in + 4 * x, c);
        const __m256 luma =
            _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(wr, c[0]), _mm256_mul_ps(wg, c[1])), _mm256_mul_ps(wb, c[2]));
        pixelPlanes::store(out + 4 * x, pixelPlanes::maxOfZeroAndValue(_mm256_add_ps(c[0], _mm256_mul_ps(sr, luma))),
                           pixelPlanes::maxOfZeroAndValue(_mm256_add_ps(c[1], _mm256_mul_ps(sg, luma))),
                           pixelPlanes::maxOfZeroAndValue(_mm256_add_ps(c[2], _mm256_mul_ps(sb, luma))), c[3]);
    }
    return x;
}
#endif

// YIQ chroma shift (dI, dQ) as RGB factors of luma.
void shiftOf(const FaceBalancePrepared& p, float& dr, float& dg, float& db)
{
    dr = 0.956f * p.dI + 0.621f * p.dQ;
    dg = -0.272f * p.dI - 0.647f * p.dQ;
    db = -1.106f * p.dI + 1.703f * p.dQ;
}

} // namespace

void faceBalanceRow(const float* __restrict in, float* __restrict out, int width, int, const FaceBalancePrepared& p)
{
    float dr, dg, db;
    shiftOf(p, dr, dg, db);
    int x = 0;
#if defined(__x86_64__)
    if (pixelPlanes::available())
        x = shiftChromaAvx2(in, out, width, dr, dg, db);
#endif
    shiftChroma(in, out, x, width, dr, dg, db);
}

void faceBalanceRowScalar(const float* __restrict in, float* __restrict out, int width, int,
                          const FaceBalancePrepared& p)
{
    float dr, dg, db;
    shiftOf(p, dr, dg, db);
    shiftChroma(in, out, 0, width, dr, dg, db);
}

KernelEntry faceBalance::kernelEntry()
{
    KernelEntry e;
    e.name = QString::fromLatin1(functionName);
    e.kind = KernelKind::perPixel;
    e.prepare = [](const KernelArguments& args, const QRect&) -> std::unique_ptr<PreparedKernel> {
        if (args.size() != 5)
            return nullptr;
        const ArgumentsByName a(args);
        const float origI = a.number("inputOrigI"), origQ = a.number("inputOrigQ"),
                    strength = a.number("inputStrength"), warmth = a.number("inputWarmth");
        if (!a.complete())
            return nullptr;
        FaceBalancePrepared p;
        p.dI = (targetI + (warmth - 0.5f) * 0.1f - origI) * strength * 2.f;
        p.dQ = (targetQ - origQ) * strength * 2.f;
        const bool identity = p.dI == 0.f && p.dQ == 0.f;
        return std::make_unique<PreparedRowKernel<FaceBalancePrepared, faceBalanceRow>>(p, identity);
    };
    return e;
}
