#include "render/kernels/ReflectionFilter.h"

#include "render/RenderChain.h"
#include "render/kernels/EffectSupport.h"
#include "render/kernels/BuiltinFilter.h"
#include "render/kernels/ColourSpace.h"
#include "render/kernels/FloatImage.h"
#include "render/kernels/KernelArguments.h"
#include "render/kernels/KernelRegistry.h"
#include "render/kernels/PreparedKernel.h"
#include "render/kernels/TemperatureAndTintKernel.h"
#include "render/kernels/TextureBitmap.h"

#include "model/OEImage.h"
#include "model/RenderCoreInterface.h"
#include "platform/Services.h"
#include "platform/resources/Resources.h"

#include <algorithm>
#include <cmath>

ReflectionFilter::ReflectionFilter(const KernelRegistry& library)
    : KernelFilter(QString::fromLatin1(functionName), library), library_(library)
{
}

KernelImage reflectionTexture(const QString& name)
{
    if (name.isEmpty() || !platform::Resources::isPlainName(name))
        return {};
    return KernelImage::fromImage(platform::Services::current().resources().image(name));
}

KernelImage ReflectionFilter::outputImage()
{
    if (inputImage.isNull())
        return {};
    const platform::Resources& resources = platform::Services::current().resources();
    if (normalImage.isNull())
        normalImage = KernelImage::fromImage(resources.image(QStringLiteral("smoothNormal3.png")));
    if (overlayImage.isNull())
        overlayImage = KernelImage::fromImage(resources.image(QStringLiteral("oceanSurface5.png")));
    if (normalImage.isNull() || overlayImage.isNull())
        return {};

    KernelImage overlay = overlayImage;
    if (differs(ip.temperature, 0.f) || differs(ip.tint, 0.f)) {
        // The tint comes from the base photograph's live record (the one the
        // editor also hands in as ip). Without a base photograph there is
        // nothing to tint by: no image rather than a failure.
        const RenderCoreInterface* core = RenderCoreInterface::shared();
        const std::shared_ptr<OEImage> photo = core ? core->image() : nullptr;
        if (!photo || !photo->ip)
            return {};
        const OEImageProperties& base = *photo->ip;
        BuiltinFilter tint(QString::fromLatin1(temperatureAndTint::functionName),
                           {{QStringLiteral("inputImage"), overlayImage},
                            {QStringLiteral("inputNeutral"), KernelVector(6500.f, 0.f)},
                            {QStringLiteral("inputTargetNeutral"),
                             KernelVector(6500.f + 3500.f * base.temperature, 100.f * base.tint)}},
                           library_);
        const KernelImage tinted = tint.outputImage();
        if (!tinted.isNull())
            overlay = tinted;
    }

    const QRect normalExtent = normalImage.extent(), overlayExtent = overlay.extent(), extent = inputImage.extent();
    auto roi = [normalExtent, overlayExtent, extent](int index, const QRect&) {
        // The mirror reads rows far from the ones it writes: the whole input.
        return index == 1 ? normalExtent : (index == 2 ? overlayExtent : extent);
    };
    return KernelImage::applied(kernel, extent, roi,
                                {{QStringLiteral("inputImage"), inputImage},
                                 {QStringLiteral("normalImage"), normalImage},
                                 {QStringLiteral("overlayImage"), overlay},
                                 {QStringLiteral("ip.reflectionHorizon"), ip.reflectionHorizon},
                                 {QStringLiteral("ip.reflectionFrame"), ip.reflectionFrame},
                                 {QStringLiteral("ip.reflectionOverlayOpacity"), ip.reflectionOverlayOpacity},
                                 {QStringLiteral("ip.reflectionDisplacement"), ip.reflectionDisplacement},
                                 {QStringLiteral("ip.reflectionBlendMode"), ip.reflectionBlendMode},
                                 {QStringLiteral("ip.reflectionID"), ip.reflectionID},
                                 {QStringLiteral("ip.reflectionWaveBoost"), ip.reflectionWaveBoost},
                                 {QStringLiteral("ip.reflectionStretch"), ip.reflectionStretch},
                                 {QStringLiteral("ip.reflectionShiftY"), ip.reflectionShiftY},
                                 {QStringLiteral("ip.reflectionExposure"), ip.reflectionExposure},
                                 {QStringLiteral("ip.reflectionGamma"), ip.reflectionGamma},
                                 {QStringLiteral("ip.reflectionSaturation"), ip.reflectionSaturation},
                                 {QStringLiteral("renderMode"), qint64(renderMode)}});
}

namespace {

float clampf(float v, float lo, float hi) { return v >= lo ? (v <= hi ? v : hi) : lo; }

// A texture as linear RGBA floats (not premultiplied), tiled.
struct TilePlane {
    int width = 0, height = 0;
    std::vector<float> texels;

    bool prepare(const QImage& image) { return effects::decodeLinearTexels(image, width, height, texels); }

    // Bilinear, wrapping, at texel coordinates.
    void sample(float u, float v, float out[4]) const
    {
        u = u - float(width) * std::floor(u / float(width)) - 0.5f;
        v = v - float(height) * std::floor(v / float(height)) - 0.5f;
        if (!std::isfinite(u) || !std::isfinite(v))
            u = v = 0.f;
        const float fu = std::floor(u), fv = std::floor(v);
        const float tx = u - fu, ty = v - fv;
        const int x0 = (int(fu) % width + width) % width, y0 = (int(fv) % height + height) % height;
        const int x1 = (x0 + 1) % width, y1 = (y0 + 1) % height;
        const float* a = texels.data() + (size_t(y0) * width + x0) * 4;
        const float* b = texels.data() + (size_t(y0) * width + x1) * 4;
        const float* c = texels.data() + (size_t(y1) * width + x0) * 4;
        const float* d = texels.data() + (size_t(y1) * width + x1) * 4;
        for (int k = 0; k < 4; ++k) {
            const float top = a[k] + (b[k] - a[k]) * tx, bottom = c[k] + (d[k] - c[k]) * tx;
            out[k] = top + (bottom - top) * ty;
        }
    }
};

struct ReflectionPrepared {
    int width = 0, height = 0;
    float horizon = 0.f, frame = 0.f, opacity = 1.f, displacement = 0.5f, waveBoost = 1.f;
    float stretch = 0.f, shiftY = 0.f, exposure = 1.f, gamma = 1.f, saturation = 1.f;
    int blendMode = 0, mode = 0;
    TilePlane normal, overlay;
};

float blendChannel(int mode, float base, float top)
{
    switch (mode) {
    case 1:
        return base * top;
    case 2:
        return base + top - base * top;
    case 3:
        return base < 0.5f ? 2.f * base * top : 1.f - 2.f * (1.f - base) * (1.f - top);
    case 4:
        return (1.f - 2.f * top) * base * base + 2.f * top * base;
    default:
        return top;
    }
}

class ReflectionKernel : public PreparedKernel {
public:
    explicit ReflectionKernel(ReflectionPrepared p) : p_(std::move(p)) {}

    void processBand(const FloatImage& in, float* out, qsizetype outStride, int y0, int y1,
                     std::vector<float>&) const override
    {
        const int W = p_.width, H = p_.height;
        const float waterTop = (1.f - p_.horizon) * float(H);
        const float waterHeight = std::max(1.f, float(H) - waterTop);
        const float tile = float(W) / 3.f; // a texture tile spans a third of the width near the viewer
        for (int y = y0; y < y1; ++y) {
            float* o = out + qsizetype(y - y0) * outStride;
            const float yc = float(y) + 0.5f;
            if (yc < waterTop) {
                std::fill(o, o + 4 * W, 0.f);
                if (p_.mode == 1 && std::abs(yc - waterTop) < 1.5f)
                    for (int x = 0; x < W; ++x)
                        o[4 * x] = o[4 * x + 1] = o[4 * x + 2] = o[4 * x + 3] = 0.8f;
                continue;
            }
            const float t = clampf((yc - waterTop) / waterHeight, 0.f, 1.f);
            const float k = 0.3f + 1.2f * t; // perspective: ripples grow towards the viewer
            const float tv = (yc - waterTop) / (k * 0.35f * tile);
            const float amplitude = p_.displacement * p_.waveBoost * (0.004f + 0.03f * t) * float(H);
            const float mirrorY = waterTop - (yc - waterTop) / (1.f + p_.stretch) + p_.shiftY * float(H) - 0.5f;
            const float cover = p_.opacity * (0.25f + 0.5f * t);
            for (int x = 0; x < W; ++x) {
                const float tu = (float(x) + 0.5f) / (k * tile);
                float n[4], s[4];
                p_.normal.sample((tu + p_.frame) * float(p_.normal.width),
                                 (tv + p_.frame * 0.5f) * float(p_.normal.height), n);
                // Normal maps store (x, y) as sRGB bytes around 128; read them back linearly.
                const float nx = colour::linearToSrgb(n[0]) * 2.f - 1.f;
                const float ny = colour::linearToSrgb(n[1]) * 2.f - 1.f;
                const float sx = clampf(float(x) + nx * amplitude, 0.f, float(W - 1));
                const float sy = clampf(mirrorY + ny * amplitude, 0.f, std::max(0.f, waterTop - 1.f));
                sampleInput(in, sx, sy, s);
                const float a = s[3];
                float* px = o + 4 * x;
                if (!(a > 0.f)) {
                    px[0] = px[1] = px[2] = px[3] = 0.f;
                    continue;
                }
                float c[3];
                for (int ch = 0; ch < 3; ++ch) {
                    float v = std::max(0.f, s[ch] / a * p_.exposure);
                    c[ch] = p_.gamma == 1.f ? v : std::pow(v, 1.f / p_.gamma);
                }
                const float luma = colour::lumaR * c[0] + colour::lumaG * c[1] + colour::lumaB * c[2];
                for (float& v : c)
                    v = std::max(0.f, luma + (v - luma) * p_.saturation);
                float w[4];
                p_.overlay.sample((tu + p_.frame) * float(p_.overlay.width),
                                  (tv + p_.frame * 0.5f) * float(p_.overlay.height), w);
                const float mix = cover * w[3];
                for (int ch = 0; ch < 3; ++ch)
                    c[ch] += (blendChannel(p_.blendMode, c[ch], w[ch]) - c[ch]) * mix;
                for (int ch = 0; ch < 3; ++ch)
                    px[ch] = c[ch] * a;
                px[3] = a;
            }
        }
    }

private:
    void sampleInput(const FloatImage& in, float x, float y, float out[4]) const
    {
        if (p_.mode == 2) {
            const float* s = in.row(int(y + 0.5f)) + 4 * int(x + 0.5f);
            std::copy(s, s + 4, out);
            return;
        }
        // Bilinear; the callers keep (x, y) inside the picture.
        effects::sample(in, x, y, out);
    }

    ReflectionPrepared p_;
};

} // namespace

KernelEntry ReflectionFilter::kernelEntry()
{
    KernelEntry e;
    e.name = QString::fromLatin1(functionName);
    e.kind = KernelKind::neighbourhood;
    e.prepare = [](const KernelArguments& arguments, const QRect& extent) -> std::unique_ptr<PreparedKernel> {
        if (arguments.size() != argumentCount || extent.isEmpty())
            return nullptr;
        const ArgumentsByName a(arguments);
        ReflectionPrepared p;
        p.width = extent.width();
        p.height = extent.height();
        if (!p.normal.prepare(textureBitmap(a.image("normalImage")))
            || !p.overlay.prepare(textureBitmap(a.image("overlayImage"))))
            return nullptr;
        p.horizon = clampf(a.number("ip.reflectionHorizon"), 0.f, 1.f);
        const float frame = a.number("ip.reflectionFrame");
        p.frame = std::isfinite(frame) ? frame - std::floor(frame) : 0.f;
        p.opacity = clampf(a.number("ip.reflectionOverlayOpacity"), 0.f, 1.f);
        p.displacement = clampf(a.number("ip.reflectionDisplacement"), -4.f, 4.f);
        const float blend = a.number("ip.reflectionBlendMode");
        p.blendMode = blend >= 0.f && blend <= 4.f ? int(blend) : 0;
        // The reflection's number belongs to the list; the kernel draws
        // whichever overlay it is handed.
        a.find("ip.reflectionID");
        p.waveBoost = clampf(a.number("ip.reflectionWaveBoost"), 0.f, 10.f);
        p.stretch = clampf(a.number("ip.reflectionStretch"), -0.9f, 10.f);
        p.shiftY = clampf(a.number("ip.reflectionShiftY"), -1.f, 1.f);
        p.exposure = clampf(a.number("ip.reflectionExposure"), 0.f, 16.f);
        const float gamma = a.number("ip.reflectionGamma");
        p.gamma = std::isfinite(gamma) ? clampf(gamma, 0.05f, 20.f) : 1.f;
        p.saturation = clampf(a.number("ip.reflectionSaturation"), 0.f, 4.f);
        const float mode = a.number("renderMode");
        p.mode = mode >= 0.f && mode <= 2.f ? int(mode) : 0;
        if (!a.complete())
            return nullptr;
        return std::make_unique<ReflectionKernel>(std::move(p));
    };
    return e;
}
