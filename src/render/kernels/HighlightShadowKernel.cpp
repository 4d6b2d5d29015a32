#include "render/kernels/HighlightShadowKernel.h"

#include "render/kernels/ColourSpace.h"
#include "render/kernels/KernelRegistry.h"
#include "render/kernels/PreparedKernel.h"

void highlightShadowRow(const float* __restrict in, float* __restrict out, int width, int,
                        const HighlightShadowPrepared& p)
{
    const float lift = 1.5f * p.shadows, pull = 1.5f * (1.f - p.highlights);
    for (int x = 0; x < width; ++x) {
        const float* px = in + 4 * x;
        float* o = out + 4 * x;
        const float a = px[3];
        o[3] = a;
        if (!(a > 0.f)) {
            o[0] = o[1] = o[2] = 0.f;
            continue;
        }
        const float luma = (colour::lumaR * px[0] + colour::lumaG * px[1] + colour::lumaB * px[2]) / a;
        // Perceptual lightness ~ sqrt of linear luminance.
        const float l = std::sqrt(std::clamp(luma, 0.f, 1.f));
        float m = l + lift * l * (1.f - l) * (1.f - l);
        m = m - pull * m * m * (1.f - m);
        const float factor = l > 0.f ? (m * m) / (l * l) : 1.f;
        o[0] = px[0] * factor;
        o[1] = px[1] * factor;
        o[2] = px[2] * factor;
    }
}

KernelEntry highlightShadow::kernelEntry()
{
    KernelEntry e;
    e.name = QString::fromLatin1(functionName);
    e.kind = KernelKind::perPixel;
    e.prepare = [](const KernelArguments& args, const QRect&) -> std::unique_ptr<PreparedKernel> {
        if (args.size() != 3)
            return nullptr;
        HighlightShadowPrepared p{args[1].number(), args[2].number()};
        const bool identity = p.highlights == 1.f && p.shadows == 0.f;
        return std::make_unique<PreparedRowKernel<HighlightShadowPrepared, highlightShadowRow>>(p, identity);
    };
    return e;
}
