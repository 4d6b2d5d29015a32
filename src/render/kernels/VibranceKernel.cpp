#include "render/kernels/VibranceKernel.h"

#include "render/kernels/ColourSpace.h"
#include "render/kernels/KernelRegistry.h"
#include "render/kernels/PreparedKernel.h"

void vibranceRow(const float* __restrict in, float* __restrict out, int width, int, const VibrancePrepared& p)
{
    for (int x = 0; x < width; ++x) {
        const float* px = in + 4 * x;
        float* o = out + 4 * x;
        const float a = px[3];
        o[3] = a;
        if (!(a > 0.f)) {
            o[0] = o[1] = o[2] = 0.f;
            continue;
        }
        // Premultiplied channels share the alpha factor, so the saturation
        // ratio (max - min) / max is the same as for straight colour.
        const float mx = std::max({px[0], px[1], px[2]}), mn = std::min({px[0], px[1], px[2]});
        const float sat = mx > 0.f ? (mx - mn) / mx : 0.f;
        const float factor = 1.f + p.amount * (1.f - sat);
        const float luma = colour::lumaR * px[0] + colour::lumaG * px[1] + colour::lumaB * px[2];
        for (int k = 0; k < 3; ++k)
            o[k] = std::max(0.f, luma + (px[k] - luma) * factor);
    }
}

KernelEntry vibrance::kernelEntry()
{
    KernelEntry e;
    e.name = QString::fromLatin1(functionName);
    e.kind = KernelKind::perPixel;
    e.prepare = [](const KernelArguments& args, const QRect&) -> std::unique_ptr<PreparedKernel> {
        if (args.size() != 2)
            return nullptr;
        VibrancePrepared p{args[1].number()};
        return std::make_unique<PreparedRowKernel<VibrancePrepared, vibranceRow>>(p, p.amount == 0.f);
    };
    return e;
}
