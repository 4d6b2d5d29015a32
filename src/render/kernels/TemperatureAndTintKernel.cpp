#include "render/kernels/TemperatureAndTintKernel.h"

#include "render/kernels/ColourSpace.h"
#include "render/kernels/KernelArguments.h"
#include "render/kernels/KernelRegistry.h"
#include "render/kernels/PreparedKernel.h"

void temperatureAndTint::whitePoint(float kelvin, float tint, float rgb[3])
{
    // Planckian locus, cubic fits of chromaticity over 1667 K to 25000 K.
    const double t = std::clamp(double(std::isfinite(kelvin) ? kelvin : 6500.f), 1667.0, 25000.0);
    const double t2 = t * t, t3 = t2 * t;
    const double x = t <= 4000 ? -0.2661239e9 / t3 - 0.2343589e6 / t2 + 0.8776956e3 / t + 0.179910
                               : -3.0258469e9 / t3 + 2.1070379e6 / t2 + 0.2226347e3 / t + 0.240390;
    double y;
    if (t <= 2222)
        y = -1.1063814 * x * x * x - 1.34811020 * x * x + 2.18555832 * x - 0.20219683;
    else if (t <= 4000)
        y = -0.9549476 * x * x * x - 1.37418593 * x * x + 2.09137015 * x - 0.16748867;
    else
        y = 3.0817580 * x * x * x - 5.87338670 * x * x + 3.75112997 * x - 0.37001483;
    y += 0.0002 * double(std::isfinite(tint) ? std::clamp(tint, -1000.f, 1000.f) : 0.f);
    const double X = x / y, Y = 1.0, Z = (1.0 - x - y) / y;
    const double r = 3.2406 * X - 1.5372 * Y - 0.4986 * Z;
    const double g = -0.9689 * X + 1.8758 * Y + 0.0415 * Z;
    const double b = 0.0557 * X - 0.2040 * Y + 1.0570 * Z;
    rgb[0] = float(r / g);
    rgb[1] = 1.f;
    rgb[2] = float(b / g);
}

namespace {

// Plain per-channel products that the compiler vectorises; the AVX2 copy
// does eight pixels per step where the processor has it.
__attribute__((target_clones("avx2", "default"))) void scaleChannels(const float* __restrict in,
                                                                     float* __restrict out, int width, float g0,
                                                                     float g1, float g2)
{
    for (int x = 0; x < width; ++x) {
        out[4 * x] = in[4 * x] * g0;
        out[4 * x + 1] = in[4 * x + 1] * g1;
        out[4 * x + 2] = in[4 * x + 2] * g2;
        out[4 * x + 3] = in[4 * x + 3];
    }
}

} // namespace

void gainRow(const float* __restrict in, float* __restrict out, int width, int, const GainPrepared& p)
{
    scaleChannels(in, out, width, p.gain[0], p.gain[1], p.gain[2]);
}

KernelEntry temperatureAndTint::kernelEntry()
{
    KernelEntry e;
    e.name = QString::fromLatin1(functionName);
    e.kind = KernelKind::perPixel;
    e.prepare = [](const KernelArguments& args, const QRect&) -> std::unique_ptr<PreparedKernel> {
        if (args.size() != 3)
            return nullptr;
        const ArgumentsByName a(args);
        const KernelVector neutral = a.vector("inputNeutral"), target = a.vector("inputTargetNeutral");
        if (!a.complete())
            return nullptr;
        GainPrepared p;
        if (!(neutral == target)) {
            float from[3], to[3];
            whitePoint(neutral.v[0], neutral.v[1], from);
            whitePoint(target.v[0], target.v[1], to);
            for (int k = 0; k < 3; ++k)
                p.gain[k] = to[k] / from[k];
            const float luma = colour::lumaR * p.gain[0] + colour::lumaG * p.gain[1] + colour::lumaB * p.gain[2];
            for (float& g : p.gain)
                g /= luma;
        }
        const bool identity = p.gain[0] == 1.f && p.gain[1] == 1.f && p.gain[2] == 1.f;
        return std::make_unique<PreparedRowKernel<GainPrepared, gainRow>>(p, identity);
    };
    return e;
}
