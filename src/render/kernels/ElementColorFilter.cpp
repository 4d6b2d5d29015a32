#include "render/kernels/ElementColorFilter.h"

#include "render/kernels/ColourSpace.h"
#include "render/kernels/FilmGrainFilter.h"
#include "render/kernels/KernelArguments.h"
#include "render/kernels/KernelRegistry.h"
#include "render/kernels/PreparedKernel.h"

#include <cmath>

ElementColorFilter::ElementColorFilter(const KernelRegistry& library)
    : KernelFilter(QString::fromLatin1(functionName), library)
{
}

KernelImage ElementColorFilter::outputImage() const
{
    if (inputImage.isNull())
        return {};
    return KernelImage::applied(kernel, inputImage.extent(), {},
                                {{QStringLiteral("inputImage"), inputImage},
                                 {QStringLiteral("ep.gamma"), ep.gamma},
                                 {QStringLiteral("ep.saturation"), ep.saturation},
                                 {QStringLiteral("ep.exposure"), ep.exposure},
                                 {QStringLiteral("ep.brightness"), ep.brightness},
                                 {QStringLiteral("ep.contrast"), ep.contrast},
                                 {QStringLiteral("ep.hueShift"), ep.hueShift},
                                 {QStringLiteral("ep.bottomFade"), ep.bottomFade},
                                 {QStringLiteral("ep.starFade"), ep.starFade},
                                 {QStringLiteral("ep.starDust"), ep.starDust}});
}

namespace {
float clampf(float v, float lo, float hi) { return v >= lo ? (v <= hi ? v : hi) : lo; }
} // namespace

void elementColorRow(const float* __restrict in, float* __restrict out, int width, int y,
                     const ElementColorPrepared& p)
{
    const colour::Curve& enc = colour::encodeCurve();
    const colour::Curve& dec = colour::decodeCurve();
    const float v = (float(y) + 0.5f) / float(p.height);
    const float fade = p.bottomFade > 0.f ? clampf((1.f - v) / p.bottomFade, 0.f, 1.f) : 1.f;
    const float invGamma = 1.f / p.gamma;
    for (int x = 0; x < width; ++x) {
        const float* px = in + 4 * x;
        float* o = out + 4 * x;
        float a = px[3];
        if (!(a > 0.f)) {
            o[0] = o[1] = o[2] = o[3] = 0.f;
            continue;
        }
        float c[3];
        for (int k = 0; k < 3; ++k) {
            float e = enc(px[k] / a * p.exposureGain) + p.brightness;
            e = (e - 0.5f) * p.contrast + 0.5f;
            e = std::max(e, 0.f);
            c[k] = dec(p.gamma == 1.f ? e : std::pow(e, invGamma));
        }
        float luma = colour::lumaR * c[0] + colour::lumaG * c[1] + colour::lumaB * c[2];
        for (float& ch : c)
            ch = std::max(0.f, luma + (ch - luma) * p.saturation);
        if (p.turnsHue) {
            const float r = c[0], g = c[1], b = c[2];
            for (int k = 0; k < 3; ++k)
                c[k] = std::max(0.f, p.hue[3 * k] * r + p.hue[3 * k + 1] * g + p.hue[3 * k + 2] * b);
        }
        if (p.starFade > 0.f) {
            luma = colour::lumaR * c[0] + colour::lumaG * c[1] + colour::lumaB * c[2];
            const float t = clampf((colour::linearToSrgb(std::min(luma, 1.f)) - 0.02f) / 0.38f, 0.f, 1.f);
            a *= 1.f - p.starFade + p.starFade * t * t * (3.f - 2.f * t);
        }
        if (p.starDust > 0.f) {
            // About starDust x 2% of the pixels sparkle, each with its own strength.
            const quint32 h = grainHash(quint32(x), quint32(y), 0x5eedu);
            const float roll = float(h & 0xffffu) / 65535.f;
            if (roll < p.starDust * 0.02f) {
                const float s = 0.5f + 0.5f * float(h >> 16) / 65535.f;
                for (float& ch : c)
                    ch += (1.f - ch) * s;
            }
        }
        a *= fade;
        for (int k = 0; k < 3; ++k)
            o[k] = c[k] * a;
        o[3] = a;
    }
}

KernelEntry ElementColorFilter::kernelEntry()
{
    KernelEntry e;
    e.name = QString::fromLatin1(functionName);
    e.kind = KernelKind::perPixel;
    e.prepare = [](const KernelArguments& a, const QRect& extent) -> std::unique_ptr<PreparedKernel> {
        if (a.size() != 10 || extent.isEmpty())
            return nullptr;
        const ArgumentsByName named(a);
        const float gamma = named.number("ep.gamma"), saturation = named.number("ep.saturation"),
                    exposure = named.number("ep.exposure"), brightness = named.number("ep.brightness"),
                    contrast = named.number("ep.contrast"), hueShift = named.number("ep.hueShift"),
                    bottomFade = named.number("ep.bottomFade"), starFade = named.number("ep.starFade"),
                    starDust = named.number("ep.starDust");
        if (!named.complete())
            return nullptr;
        ElementColorPrepared p;
        p.gamma = std::isfinite(gamma) ? clampf(gamma, 0.05f, 20.f) : 1.f;
        p.saturation = clampf(saturation, 0.f, 4.f);
        p.exposureGain = std::exp2(clampf(exposure, -10.f, 10.f));
        p.brightness = clampf(brightness, -2.f, 2.f);
        p.contrast = clampf(contrast, 0.f, 8.f);
        const float turns = std::isfinite(hueShift) ? hueShift : 0.f;
        p.turnsHue = turns != 0.f;
        if (p.turnsHue) {
            // Rotation about the grey axis (keeps greys grey).
            const float angle = 2.f * 3.14159265f * turns, c = std::cos(angle), s = std::sin(angle);
            const float k = (1.f - c) / 3.f, r = std::sqrt(1.f / 3.f) * s;
            const float m[9] = {c + k, k - r, k + r, k + r, c + k, k - r, k - r, k + r, c + k};
            std::copy(m, m + 9, p.hue);
        }
        p.bottomFade = clampf(bottomFade, 0.f, 1.f);
        p.starFade = clampf(starFade, 0.f, 1.f);
        p.starDust = clampf(starDust, 0.f, 10.f);
        p.height = extent.height();
        const bool identity = p.gamma == 1.f && p.saturation == 1.f && p.exposureGain == 1.f && p.brightness == 0.f
            && p.contrast == 1.f && !p.turnsHue && p.bottomFade == 0.f && p.starFade == 0.f && p.starDust == 0.f;
        return std::make_unique<PreparedRowKernel<ElementColorPrepared, elementColorRow>>(p, identity);
    };
    return e;
}
