#include "render/kernels/FilmGrainFilter.h"

#include "render/kernels/ColourSpace.h"
#include "render/kernels/FiniteProperties.h"
#include "render/kernels/KernelArguments.h"
#include "render/kernels/KernelRegistry.h"
#include "render/kernels/PreparedKernel.h"

#include <cstring>

FilmGrainFilter::FilmGrainFilter(const KernelRegistry& library)
    : KernelFilter(QString::fromLatin1(functionName), library)
{
}

KernelImage FilmGrainFilter::outputImage() const
{
    if (inputImage.isNull())
        return {};
    auto roi = [](int, const QRect& requested) { return requested; };
    return KernelImage::applied(kernel, inputImage.extent(), roi,
                                {{QStringLiteral("inputImage"), inputImage},
                                 {QStringLiteral("filmGrain"), finiteOr(ip.filmGrain, 0.f)},
                                 {QStringLiteral("time"), finiteOr(time, 0.f)}});
}

void filmGrainRow(const float* __restrict in, float* __restrict out, int width, int y, const FilmGrainPrepared& p)
{
    for (int x = 0; x < width; ++x) {
        const float* px = in + 4 * x;
        float* o = out + 4 * x;
        const quint32 h = grainHash(quint32(x), quint32(y), p.seed);
        // Sum of two uniforms in [-1, 1]: a triangular, roughly normal grain.
        const float n = (float(h & 0xffffu) + float(h >> 16)) * (1.f / 65535.f) - 1.f;
        const float a = px[3];
        const float luma = a > 0.f ? (colour::lumaR * px[0] + colour::lumaG * px[1] + colour::lumaB * px[2]) / a : 0.f;
        const float l = std::sqrt(std::clamp(luma, 0.f, 1.f));
        const float v = n * p.amount * (0.35f + 2.6f * l * (1.f - l));
        const float f = std::max(0.f, 1.f + v);
        o[0] = px[0] * f;
        o[1] = px[1] * f;
        o[2] = px[2] * f;
        o[3] = a;
    }
}

KernelEntry FilmGrainFilter::kernelEntry()
{
    KernelEntry e;
    e.name = QString::fromLatin1(functionName);
    e.kind = KernelKind::perPixel;
    e.prepare = [](const KernelArguments& args, const QRect&) -> std::unique_ptr<PreparedKernel> {
        if (args.size() != 3)
            return nullptr;
        FilmGrainPrepared p;
        p.amount = args[1].number() * 0.25f;
        const float time = args[2].number();
        std::memcpy(&p.seed, &time, sizeof p.seed);
        return std::make_unique<PreparedRowKernel<FilmGrainPrepared, filmGrainRow>>(p, p.amount == 0.f);
    };
    return e;
}
