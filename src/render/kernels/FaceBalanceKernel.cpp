#include "render/kernels/FaceBalanceKernel.h"

#include "render/kernels/KernelRegistry.h"
#include "render/kernels/PreparedKernel.h"

#include <algorithm>

void faceBalanceRow(const float* __restrict in, float* __restrict out, int width, int, const FaceBalancePrepared& p)
{
    // YIQ chroma shift (dI, dQ) x luma, written back in RGB.
    const float dr = 0.956f * p.dI + 0.621f * p.dQ;
    const float dg = -0.272f * p.dI - 0.647f * p.dQ;
    const float db = -1.106f * p.dI + 1.703f * p.dQ;
    for (int x = 0; x < width; ++x) {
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

KernelEntry faceBalance::kernelEntry()
{
    KernelEntry e;
    e.name = QString::fromLatin1(functionName);
    e.kind = KernelKind::perPixel;
    e.prepare = [](const KernelArguments& args, const QRect&) -> std::unique_ptr<PreparedKernel> {
        if (args.size() != 5)
            return nullptr;
        const float origI = args[1].number(), origQ = args[2].number(), strength = args[3].number(),
                    warmth = args[4].number();
        FaceBalancePrepared p;
        p.dI = (targetI + (warmth - 0.5f) * 0.1f - origI) * strength * 2.f;
        p.dQ = (targetQ - origQ) * strength * 2.f;
        const bool identity = p.dI == 0.f && p.dQ == 0.f;
        return std::make_unique<PreparedRowKernel<FaceBalancePrepared, faceBalanceRow>>(p, identity);
    };
    return e;
}
