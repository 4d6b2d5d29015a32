#include "render/kernels/ElementReflectionFilter.h"

#include "render/kernels/BandBlur.h"
#include "render/kernels/FilmGrainFilter.h"
#include "render/kernels/FloatImage.h"
#include "render/kernels/KernelArguments.h"
#include "render/kernels/KernelRegistry.h"
#include "render/kernels/PreparedKernel.h"

#include <cmath>

ElementReflectionFilter::ElementReflectionFilter(const KernelRegistry& library)
    : KernelFilter(QString::fromLatin1(functionName), library)
{
}

KernelImage ElementReflectionFilter::outputImage() const
{
    if (inputImage.isNull())
        return {};
    const QRect extent = inputImage.extent();
    // The mirror reads the far end of the picture: the whole input.
    auto roi = [extent](int, const QRect&) { return extent; };
    return KernelImage::applied(kernel, extent, roi,
                                {{QStringLiteral("inputImage"), inputImage},
                                 {QStringLiteral("ep.reflectionOpacity"), ep.reflectionOpacity},
                                 {QStringLiteral("ep.reflectionBlur"), ep.reflectionBlur},
                                 {QStringLiteral("ep.reflectionNoise"), ep.reflectionNoise},
                                 {QStringLiteral("ep.reflectionFade"), ep.reflectionFade}});
}

namespace {

float clampf(float v, float lo, float hi) { return v >= lo ? (v <= hi ? v : hi) : lo; }

// Smooth noise in [-1, 1] along the rows, one value per 6 rows, interpolated.
float rowNoise(int y)
{
    const float f = float(y) / 6.f;
    const int i = int(std::floor(f));
    const float t = f - float(i);
    const auto at = [](int k) { return float(grainHash(quint32(k), 17u, 0x0e1eu) & 0xffffu) / 32767.5f - 1.f; };
    const float s = t * t * (3.f - 2.f * t);
    return at(i) + (at(i + 1) - at(i)) * s;
}

class ElementReflectionKernel : public PreparedKernel {
public:
    ElementReflectionKernel(float opacity, float blurSigma, float noise, float fade, int maximumHalf)
        : opacity_(opacity), noise_(noise), fade_(fade), taps_(blurSigma, maximumHalf)
    {
    }

    int border() const override { return taps_.half(); }

    void processBand(const FloatImage& in, float* out, qsizetype outStride, int y0, int y1,
                     std::vector<float>& scratch) const override
    {
        const int W = in.width(), H = in.height();
        const auto source = [&](int y, float* row) {
            const float* src = in.row(H - 1 - y);
            const float v = (float(y) + 0.5f) / float(H);
            const float shift = noise_ * 0.02f * float(W) * v * rowNoise(y);
            for (int x = 0; x < W; ++x) {
                const float sx = clampf(float(x) + shift, 0.f, float(W - 1));
                const int x0 = int(sx), x1 = std::min(x0 + 1, W - 1);
                const float f = sx - float(x0);
                for (int k = 0; k < 4; ++k)
                    row[4 * x + k] = src[4 * x0 + k] + (src[4 * x1 + k] - src[4 * x0 + k]) * f;
            }
        };
        blurBand(source, W, H, y0, y1, taps_, out, outStride, scratch);
        for (int y = y0; y < y1; ++y) {
            const float v = (float(y) + 0.5f) / float(H);
            const float k = opacity_ * std::pow(std::max(0.f, 1.f - v), 1.f + 4.f * fade_);
            float* o = out + qsizetype(y - y0) * outStride;
            for (int i = 0; i < 4 * W; ++i)
                o[i] *= k;
        }
    }

private:
    float opacity_, noise_, fade_;
    GaussianTaps taps_;
};

} // namespace

KernelEntry ElementReflectionFilter::kernelEntry()
{
    KernelEntry e;
    e.name = QString::fromLatin1(functionName);
    e.kind = KernelKind::neighbourhood;
    e.maximumBorder = 64;
    e.prepare = [](const KernelArguments& a, const QRect& extent) -> std::unique_ptr<PreparedKernel> {
        if (a.size() != 5 || extent.isEmpty())
            return nullptr;
        const ArgumentsByName named(a);
        const float opacity = named.number("ep.reflectionOpacity"), blur = named.number("ep.reflectionBlur"),
                    noise = named.number("ep.reflectionNoise"), fade = named.number("ep.reflectionFade");
        if (!named.complete())
            return nullptr;
        const float sigma = clampf(blur, 0.f, 4.f) * 0.02f * float(extent.height());
        return std::make_unique<ElementReflectionKernel>(clampf(opacity, 0.f, 1.f), sigma, clampf(noise, 0.f, 4.f),
                                                         clampf(fade, 0.f, 10.f), 64);
    };
    return e;
}
