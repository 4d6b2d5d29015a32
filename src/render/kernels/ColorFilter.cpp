#include "render/kernels/ColorFilter.h"

#include "render/kernels/FilterResources.h"
#include "render/kernels/FiniteProperties.h"
#include "render/kernels/KernelArguments.h"
#include "render/kernels/KernelRegistry.h"
#include "render/kernels/PreparedKernel.h"

#include <cmath>
#include <numbers>

ColorFilter::ColorFilter(const KernelRegistry& library) : KernelFilter(QString::fromLatin1(functionName), library)
{
    grainImage = KernelImage::fromImage(requiredFilterImage(QStringLiteral("filmGrain4.png")));
}

KernelImage ColorFilter::outputImage() const
{
    if (inputImage.isNull())
        return {};
    auto roi = [](int, const QRect& requested) { return requested; };
    // A NaN or infinity never reaches the kernel: such a value takes its field's default.
    const OEImageProperties ip = finiteRenderProperties(this->ip);
    return KernelImage::applied(kernel, inputImage.extent(), roi,
                                {{QStringLiteral("inputImage"), inputImage},
                                 {QStringLiteral("depthImage"), depthImage},
                                 {QStringLiteral("grainImage"), grainImage},
                                 {QStringLiteral("filterIntensity"), finiteOr(filterIntensity, 0.f)},
                                 {QStringLiteral("intensity"), ip.intensity},
                                 {QStringLiteral("gamma"), ip.gamma},
                                 {QStringLiteral("saturation"), ip.saturation},
                                 {QStringLiteral("exposure"), ip.exposure},
                                 {QStringLiteral("brightness"), ip.brightness},
                                 {QStringLiteral("contrast"), ip.contrast},
                                 {QStringLiteral("hueShift"), ip.hueShift},
                                 {QStringLiteral("scanLines"), ip.scanLines},
                                 {QStringLiteral("rgbSplit"), ip.rgbSplit},
                                 {QStringLiteral("rgbSplitType"), finiteOr(rgbSplitType, 0.f)},
                                 {QStringLiteral("filmGrain"), finiteOr(filmGrain, 0.f)},
                                 {QStringLiteral("edgeGlare"), ip.edgeGlare},
                                 {QStringLiteral("edgeGlareColor"), finiteOr(edgeGlareColor, 0.f)},
                                 {QStringLiteral("backgroundIntensity"), ip.backgroundIntensity},
                                 {QStringLiteral("negative"), ip.negative},
                                 {QStringLiteral("vignette"), ip.vignette},
                                 {QStringLiteral("topGradient"), finiteOr(topGradient, 1.f)}});
}

namespace {

// Unpremultiplied colour component `k` of pixel `x` of a row.
inline float straight(const float* row, int x, int k)
{
    const float a = row[4 * x + 3];
    return a > 0.f ? row[4 * x + k] / a : 0.f;
}

void multiply3(const float* a, const float* b, float* out)
{
    float r[9];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r[3 * i + j] = a[3 * i] * b[j] + a[3 * i + 1] * b[3 + j] + a[3 * i + 2] * b[6 + j];
    std::copy(r, r + 9, out);
}

std::unique_ptr<PreparedKernel> prepareColor(const KernelArguments& args, const QRect& extent)
{
    if (args.size() != 21)
        return nullptr;
    const int width = extent.width(), height = extent.height();
    auto n = [&](int i) { return args[i].number(); };
    const float filterIntensity = n(3), intensity = n(4), gamma = n(5), saturation = n(6), exposure = n(7),
                brightness = n(8), contrast = n(9), hueShift = n(10), scanLines = n(11), rgbSplit = n(12),
                splitType = n(13), grain = n(14), edgeGlare = n(15), glareColour = n(16), background = n(17),
                negative = n(18), vignette = n(19), topGradient = n(20);

    ColorPrepared p;
    // The grade (matrix and tone curve) is weighed by intensity against the
    // colour as it came in; at intensity 0 there is no grade at all.
    const bool grade = intensity != 0.f;
    // Colour matrix: scale x saturation x hue rotation about the grey axis.
    if (grade && (exposure != 0.f || brightness != 1.f || saturation != 1.f || hueShift != 0.f)) {
        const float scale = std::exp2(exposure) * brightness;
        const float s = saturation;
        const float sat[9] = {(1 - s) * colour::lumaR + s, (1 - s) * colour::lumaG, (1 - s) * colour::lumaB,
                              (1 - s) * colour::lumaR, (1 - s) * colour::lumaG + s, (1 - s) * colour::lumaB,
                              (1 - s) * colour::lumaR, (1 - s) * colour::lumaG, (1 - s) * colour::lumaB + s};
        const float angle = hueShift * 2.f * std::numbers::pi_v<float>;
        const float c = std::cos(angle), k = (1.f - c) / 3.f, q = std::sin(angle) / std::sqrt(3.f);
        const float hue[9] = {c + k, k - q, k + q, k + q, c + k, k - q, k - q, k + q, c + k};
        multiply3(sat, hue, p.m);
        for (float& v : p.m)
            v *= scale;
        p.useMatrix = true;
    }
    if (grade && (gamma != 1.f || contrast != 1.f)) {
        p.tone = colour::Curve([gamma, contrast](float x) {
            float e = std::pow(colour::linearToSrgb(x), gamma);
            e = std::max(0.f, (e - 0.5f) * contrast + 0.5f);
            return colour::srgbToLinear(e);
        });
        p.useTone = true;
    }
    p.intensity = intensity;
    if (rgbSplit != 0.f) {
        p.splitType = std::isfinite(splitType) ? int(splitType) : 0;
        const float shift = rgbSplit * 0.02f * float(width);
        p.splitDx = std::isfinite(shift) ? int(std::lround(std::clamp(shift, -float(width), float(width)))) : 0;
        p.splitGrowth = p.splitType >= 2 && width > 0 ? 2.f * float(p.splitDx) / float(width) : 0.f;
    }
    p.grain = grain;
    if (grain != 0.f && !p.grainPlane.prepare(imageArgument(args, 2).bitmap(), width, height,
                                              SampledPlane::Mapping::tile))
        return nullptr;
    p.scanLines = scanLines;
    p.scanPeriod = std::max(2, int(std::lround(height / 270.0)));
    p.negative = negative;
    p.vignette = vignette;
    if (vignette != 0.f) {
        p.vignetteDx2.resize(size_t(width));
        for (int x = 0; x < width; ++x) {
            const float dx = ((float(x) + 0.5f) / float(width) - 0.5f) * 2.f;
            p.vignetteDx2[size_t(x)] = dx * dx;
        }
    }
    p.invHeight = height > 0 ? 1.f / float(height) : 0.f;
    p.glare = edgeGlare;
    if (glareColour != 0.f) {
        // A hue in turns: a soft tint of that hue.
        for (int k = 0; k < 3; ++k) {
            const float phase = (glareColour - float(k) / 3.f) * 2.f * std::numbers::pi_v<float>;
            p.glareRGB[k] = 0.6f + 0.4f * std::cos(phase);
        }
    }
    p.background = background;
    p.useGuide = edgeGlare != 0.f || background != 1.f;
    if (p.useGuide && !p.guide.prepare(imageArgument(args, 0 + 1).bitmap(), width, height,
                                       SampledPlane::Mapping::stretch))
        return nullptr;
    p.matte = filterIntensity;
    p.topDarken = topGradient;

    const bool identity = !p.useMatrix && !p.useTone && p.splitDx == 0 && p.grain == 0.f && p.scanLines == 0.f
                          && p.negative == 0.f && p.vignette == 0.f && !p.useGuide && p.matte == 0.f
                          && p.topDarken == 0.f;
    return std::make_unique<PreparedRowKernel<ColorPrepared, colorRow>>(std::move(p), identity);
}

} // namespace

void colorRow(const float* __restrict in, float* __restrict out, int width, int y, const ColorPrepared& p)
{
    // Factors that hold for the whole row.
    float rowFactor = 1.f;
    if (p.scanLines != 0.f && ((y / std::max(1, p.scanPeriod / 2)) & 1))
        rowFactor *= 1.f - 0.5f * p.scanLines;
    const float yn = (float(y) + 0.5f) * p.invHeight;
    if (p.topDarken != 0.f && yn < 0.5f) {
        const float t = 1.f - yn * 2.f;
        rowFactor *= 1.f - 0.6f * p.topDarken * t * t;
    }
    const float dy = (yn - 0.5f) * 2.f, dy2 = dy * dy;
    const uchar* grainRow = p.grain != 0.f ? p.grainPlane.rowFor(y) : nullptr;
    const uchar* guideRow = p.useGuide ? p.guide.rowFor(y) : nullptr;
    const float m0 = p.m[0], m1 = p.m[1], m2 = p.m[2], m3 = p.m[3], m4 = p.m[4], m5 = p.m[5], m6 = p.m[6],
                m7 = p.m[7], m8 = p.m[8];
    const int last = width - 1;
    const bool partialGrade = (p.useMatrix || p.useTone) && p.intensity != 1.f;

    for (int x = 0; x < width; ++x) {
        const float a = in[4 * x + 3];
        if (!(a > 0.f)) {
            out[4 * x] = out[4 * x + 1] = out[4 * x + 2] = out[4 * x + 3] = 0.f;
            continue;
        }
        float r, g, b;
        if (p.splitDx == 0) {
            const float inv = 1.f / a;
            r = in[4 * x] * inv;
            g = in[4 * x + 1] * inv;
            b = in[4 * x + 2] * inv;
        } else {
            int d = p.splitDx;
            if (p.splitType >= 2)
                d = int(p.splitGrowth * float(x - width / 2));
            const int xa = std::clamp(x - d, 0, last), xb = std::clamp(x + d, 0, last);
            r = straight(in, xa, 0);
            if (p.splitType == 1) {
                g = straight(in, xb, 1);
                b = straight(in, x, 2);
            } else {
                g = straight(in, x, 1);
                b = straight(in, xb, 2);
            }
        }
        const float r0 = r, g0 = g, b0 = b;
        if (p.useMatrix) {
            const float nr = m0 * r + m1 * g + m2 * b;
            const float ng = m3 * r + m4 * g + m5 * b;
            const float nb = m6 * r + m7 * g + m8 * b;
            r = std::max(nr, 0.f);
            g = std::max(ng, 0.f);
            b = std::max(nb, 0.f);
        }
        if (p.useTone) {
            r = p.tone(r);
            g = p.tone(g);
            b = p.tone(b);
        }
        if (partialGrade) {
            r = std::max(0.f, r0 + (r - r0) * p.intensity);
            g = std::max(0.f, g0 + (g - g0) * p.intensity);
            b = std::max(0.f, b0 + (b - b0) * p.intensity);
        }
        if (p.negative != 0.f) {
            r += (1.f - std::clamp(r, 0.f, 1.f) - r) * p.negative;
            g += (1.f - std::clamp(g, 0.f, 1.f) - g) * p.negative;
            b += (1.f - std::clamp(b, 0.f, 1.f) - b) * p.negative;
        }
        if (grainRow) {
            const float n = (float(grainRow[p.grainPlane.columns()[x]]) * (1.f / 255.f) - 0.5f) * p.grain * 0.5f;
            r = std::max(0.f, r * (1.f + n) + 0.02f * n);
            g = std::max(0.f, g * (1.f + n) + 0.02f * n);
            b = std::max(0.f, b * (1.f + n) + 0.02f * n);
        }
        if (guideRow) {
            const float gv = float(guideRow[p.guide.columns()[x]]) * (1.f / 255.f);
            const float bg = 1.f + (p.background - 1.f) * (1.f - gv);
            const float glow = 0.5f * p.glare * gv * gv;
            r = r * bg + glow * p.glareRGB[0];
            g = g * bg + glow * p.glareRGB[1];
            b = b * bg + glow * p.glareRGB[2];
        }
        if (p.matte != 0.f) {
            const float lift = 0.08f * p.matte;
            r = lift + r * (1.f - lift);
            g = lift + g * (1.f - lift);
            b = lift + b * (1.f - lift);
        }
        float f = rowFactor;
        if (p.vignette != 0.f) {
            const float t = std::clamp((p.vignetteDx2[size_t(x)] + dy2 - 0.3f) * (1.f / 1.7f), 0.f, 1.f);
            f *= 1.f - p.vignette * t * t;
        }
        f *= a;
        out[4 * x] = r * f;
        out[4 * x + 1] = g * f;
        out[4 * x + 2] = b * f;
        out[4 * x + 3] = a;
    }
}

KernelEntry ColorFilter::kernelEntry()
{
    KernelEntry e;
    e.name = QString::fromLatin1(functionName);
    e.kind = KernelKind::perPixel;
    e.prepare = prepareColor;
    return e;
}
