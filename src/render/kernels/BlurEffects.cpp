#include "render/kernels/BlurEffects.h"

#include "render/kernels/EffectSupport.h"
#include "render/kernels/FilterResources.h"
#include "render/kernels/FloatImage.h"
#include "render/kernels/KernelArguments.h"

#include <cmath>

using namespace effects;

RadialBlur::RadialBlur(const KernelRegistry& library) : EffectFilter(QStringLiteral("RadialBlur"), library)
{
    publish(QStringLiteral("inputRadius"), &inputRadius);
    publish(QStringLiteral("inputAngle"), &inputAngle);
}

EdgeBlurFilter::EdgeBlurFilter(const KernelRegistry& library)
    : EffectFilter(QStringLiteral("EdgeBlurFilter"), library)
{
    focusImage = KernelImage::fromImage(requiredFilterImage(QStringLiteral("blankMask.png")));
}

PrismBlur::PrismBlur(const KernelRegistry& library) : EffectFilter(QStringLiteral("PrismBlur"), library)
{
    publish(QStringLiteral("inputAngle"), &inputAngle);
}

SpinBlur::SpinBlur(const KernelRegistry& library) : EffectFilter(QStringLiteral("SpinBlur"), library)
{
    publish(QStringLiteral("inputRadius"), &inputRadius);
    publish(QStringLiteral("inputAngle"), &inputAngle);
}

MotionBlur::MotionBlur(const KernelRegistry& library) : EffectFilter(QStringLiteral("MotionBlur"), library)
{
    publish(QStringLiteral("inputRadius"), &inputRadius);
    publish(QStringLiteral("inputAngle"), &inputAngle);
}

namespace {

constexpr int kSamples = 24;
constexpr float kMaximumRadius = 256.f;

// A blur along a path: each sample's position comes from `Path::at(x, y, t)`
// with t spread over [-0.5, 0.5]; `channelThirds` smears red, green and blue
// over successive thirds of the path.
template <typename Path, bool channelThirds = false>
struct PathBlur {
    Path path;
    void row(const FloatImage& in, float* out, int y) const
    {
        for (int x = 0; x < in.width(); ++x) {
            float acc[4] = {0, 0, 0, 0}, c[4];
            for (int i = 0; i < kSamples; ++i) {
                const float t = (float(i) + 0.5f) / float(kSamples) - 0.5f;
                float sx, sy;
                path.at(float(x), float(y), t, sx, sy);
                sample(in, sx, sy, c);
                if (channelThirds) {
                    const int third = std::min(2, i * 3 / kSamples);
                    acc[third] += 3.f * c[third];
                    acc[3] += c[3];
                } else {
                    for (int k = 0; k < 4; ++k)
                        acc[k] += c[k];
                }
            }
            for (int k = 0; k < 4; ++k)
                out[4 * x + k] = acc[k] / float(kSamples);
        }
    }
};

struct Line {
    float dx = 0, dy = 0; // the whole stroke
    void at(float x, float y, float t, float& sx, float& sy) const
    {
        sx = x + dx * t;
        sy = y + dy * t;
    }
};

struct Zoom {
    float cx = 0, cy = 0, perPixel = 0; // stroke length per pixel from the centre
    void at(float x, float y, float t, float& sx, float& sy) const
    {
        const float k = 1.f + perPixel * (t - 0.5f);
        sx = cx + (x - cx) * k;
        sy = cy + (y - cy) * k;
    }
};

struct Spin {
    float cx = 0, cy = 0, arc = 0; // radians of the whole stroke
    void at(float x, float y, float t, float& sx, float& sy) const
    {
        const float a = arc * t, c = std::cos(a), s = std::sin(a);
        sx = cx + c * (x - cx) - s * (y - cy);
        sy = cy + s * (x - cx) + c * (y - cy);
    }
};

struct EdgeBlur {
    float strength = 0; // radius at the corners, px
    void row(const FloatImage& in, float* out, int y) const
    {
        const float cx = 0.5f * float(in.width()), cy = 0.5f * float(in.height());
        const float norm = 1.f / (cx * cx + cy * cy);
        for (int x = 0; x < in.width(); ++x) {
            const float dx = float(x) + 0.5f - cx, dy = float(y) + 0.5f - cy;
            const float r = strength * (dx * dx + dy * dy) * norm;
            float acc[4] = {0, 0, 0, 0}, c[4];
            for (int i = 0; i < kSamples; ++i) {
                // Golden-angle spiral over the disc.
                const float rho = r * std::sqrt((float(i) + 0.5f) / float(kSamples));
                const float a = float(i) * 2.39996323f;
                sample(in, float(x) + rho * std::cos(a), float(y) + rho * std::sin(a), c);
                for (int k = 0; k < 4; ++k)
                    acc[k] += c[k];
            }
            for (int k = 0; k < 4; ++k)
                out[4 * x + k] = acc[k] / float(kSamples);
        }
    }
};

float radiusArgument(const ArgumentsByName& a)
{
    return clampf(a.number("inputRadius"), 0.f, kMaximumRadius);
}

float halfDiagonal(const QRect& extent)
{
    return 0.5f * std::hypot(float(extent.width()), float(extent.height())) + 1e-3f;
}

} // namespace

void registerBlurEffectKernels(KernelRegistry& registry)
{
    const int border = int(kMaximumRadius);
    registry.add(bandEntry<PathBlur<Zoom>>("RadialBlur", border, 3, [](const ArgumentsByName& a, const QRect& e) {
        auto k = std::make_unique<PathBlur<Zoom>>();
        const KernelVector c = a.vector("centre");
        k->path.cx = clampf(c.v[0], -1.f, 2.f) * float(e.width());
        k->path.cy = clampf(c.v[1], -1.f, 2.f) * float(e.height());
        k->path.perPixel = radiusArgument(a) / halfDiagonal(e);
        return k;
    }));
    registry.add(bandEntry<PathBlur<Spin>>("SpinBlur", border, 3, [](const ArgumentsByName& a, const QRect& e) {
        auto k = std::make_unique<PathBlur<Spin>>();
        const KernelVector c = a.vector("centre");
        k->path.cx = clampf(c.v[0], -1.f, 2.f) * float(e.width());
        k->path.cy = clampf(c.v[1], -1.f, 2.f) * float(e.height());
        k->path.arc = radiusArgument(a) / halfDiagonal(e);
        return k;
    }));
    const auto line = [](const ArgumentsByName& a, Line& l) {
        const float r = radiusArgument(a), given = a.number("inputAngle");
        const float angle = std::isfinite(given) ? given : 0.f;
        l.dx = r * std::cos(angle);
        l.dy = r * std::sin(angle);
    };
    registry.add(bandEntry<PathBlur<Line>>("MotionBlur", border, 3, [line](const ArgumentsByName& a, const QRect&) {
        auto k = std::make_unique<PathBlur<Line>>();
        line(a, k->path);
        return k;
    }));
    registry.add(
        bandEntry<PathBlur<Line, true>>("PrismBlur", border, 3, [line](const ArgumentsByName& a, const QRect&) {
            auto k = std::make_unique<PathBlur<Line, true>>();
            line(a, k->path);
            return k;
        }));
    registry.add(bandEntry<EdgeBlur>("EdgeBlurFilter", border, 2, [](const ArgumentsByName& a, const QRect& e) {
        auto k = std::make_unique<EdgeBlur>();
        k->strength = std::min(kMaximumRadius,
                               clampf(a.number("blurIntensity"), 0.f, 4.f) * 0.03f
                                   * float(std::max(e.width(), e.height())));
        return k;
    }));
}
