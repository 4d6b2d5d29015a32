#include "render/kernels/StylizeEffects.h"

#include "render/kernels/ColourSpace.h"
#include "render/kernels/EffectSupport.h"
#include "render/kernels/FilmGrainFilter.h"
#include "render/kernels/FilterResources.h"
#include "render/kernels/FloatImage.h"
#include "render/kernels/KernelArguments.h"
#include "render/kernels/TextureBitmap.h"

#include <cmath>

using namespace effects;

PixelSort::PixelSort(const KernelRegistry& library) : EffectFilter(QStringLiteral("pixelSort"), library) {}

EdgeGlow::EdgeGlow(const KernelRegistry& library) : EffectFilter(QStringLiteral("EdgeGlow"), library) {}

BloomTV::BloomTV(const KernelRegistry& library) : EffectFilter(QStringLiteral("BloomTV"), library)
{
    publish(QStringLiteral("eyeStripe"), &eyeStripe);
}

ColorNoise::ColorNoise(const KernelRegistry& library) : EffectFilter(QStringLiteral("ColorNoise"), library)
{
    publish(QStringLiteral("eyeStripe"), &eyeStripe);
}

Dither::Dither(const KernelRegistry& library) : EffectFilter(QStringLiteral("DitherDots"), library)
{
    publish(QStringLiteral("eyeStripe"), &eyeStripe);
}

ColorOverlay::ColorOverlay(const KernelRegistry& library) : EffectFilter(QStringLiteral("ColorOverlay"), library)
{
    publish(QStringLiteral("eyeStripe"), &eyeStripe);
    overlayImage = KernelImage::fromImage(requiredFilterImage(QStringLiteral("hotColdColors.png")));
}

namespace {

struct Sort {
    float threshold = 0.5f;
    bool descending = false;
    void row(const FloatImage& in, float* out, int y) const
    {
        const float* src = in.row(y);
        std::copy(src, src + 4 * in.width(), out);
        std::vector<int> order;
        int x = 0;
        const int W = in.width();
        while (x < W) {
            if (luma(src + 4 * x) < threshold) {
                ++x;
                continue;
            }
            int end = x;
            while (end < W && luma(src + 4 * end) >= threshold)
                ++end;
            order.resize(size_t(end - x));
            for (int i = x; i < end; ++i)
                order[size_t(i - x)] = i;
            std::stable_sort(order.begin(), order.end(), [&](int l, int r) {
                return descending ? luma(src + 4 * l) > luma(src + 4 * r) : luma(src + 4 * l) < luma(src + 4 * r);
            });
            for (int i = x; i < end; ++i)
                std::copy(src + 4 * order[size_t(i - x)], src + 4 * order[size_t(i - x)] + 4, out + 4 * i);
            x = end;
        }
    }
};

struct Glow {
    float intensity = 0;
    void row(const FloatImage& in, float* out, int y) const
    {
        const int W = in.width(), H = in.height();
        const auto at = [&](int x, int yy) {
            return luma(in.row(std::clamp(yy, 0, H - 1)) + 4 * std::clamp(x, 0, W - 1));
        };
        for (int x = 0; x < W; ++x) {
            const float gx = at(x + 1, y - 1) + 2 * at(x + 1, y) + at(x + 1, y + 1) - at(x - 1, y - 1)
                - 2 * at(x - 1, y) - at(x - 1, y + 1);
            const float gy = at(x - 1, y + 1) + 2 * at(x, y + 1) + at(x + 1, y + 1) - at(x - 1, y - 1)
                - 2 * at(x, y - 1) - at(x + 1, y - 1);
            const float edge = std::min(1.f, std::sqrt(gx * gx + gy * gy));
            const float* s = in.row(y) + 4 * x;
            float* o = out + 4 * x;
            const float l = std::max(luma(s), 1e-3f);
            for (int k = 0; k < 3; ++k)
                o[k] = s[k] + intensity * edge * std::min(4.f, s[k] / l) * s[3];
            o[3] = s[3];
        }
    }
};

struct Television {
    float intensity = 0;
    void row(const FloatImage& in, float* out, int y) const
    {
        const int W = in.width(), H = in.height();
        const float scan = (y % 2) ? 1.f - 0.35f * intensity : 1.f;
        for (int x = 0; x < W; ++x) {
            float glow[3] = {0, 0, 0};
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx) {
                    const float* s = in.row(std::clamp(y + dy, 0, H - 1)) + 4 * std::clamp(x + dx, 0, W - 1);
                    const float bright = std::max(0.f, luma(s) - 0.6f);
                    for (int k = 0; k < 3; ++k)
                        glow[k] += s[k] * bright / 25.f;
                }
            const float* s = in.row(y) + 4 * x;
            float* o = out + 4 * x;
            for (int k = 0; k < 3; ++k) {
                const float mask = (x % 3 == k) ? 1.f : 1.f - 0.25f * intensity;
                o[k] = (s[k] * mask + glow[k] * 3.f * intensity) * scan;
            }
            o[3] = s[3];
        }
    }
};

struct Noise {
    float amount = 0;
    quint32 seed = 0;
    void row(const FloatImage& in, float* out, int y) const
    {
        for (int x = 0; x < in.width(); ++x) {
            const float* s = in.row(y) + 4 * x;
            float* o = out + 4 * x;
            for (int k = 0; k < 3; ++k) {
                const float n = float(grainHash(quint32(x), quint32(y), seed * 3u + quint32(k)) & 0xffffu) / 65535.f;
                o[k] = std::max(0.f, s[k] + (n - 0.5f) * amount * s[3]);
            }
            o[3] = s[3];
        }
    }
};

struct Dots {
    int cell = 1;
    void row(const FloatImage& in, float* out, int y) const
    {
        static constexpr int bayer[16] = {0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5};
        for (int x = 0; x < in.width(); ++x) {
            const float* s = in.row(y) + 4 * x;
            float* o = out + 4 * x;
            const float threshold = (float(bayer[(y / cell % 4) * 4 + x / cell % 4]) + 0.5f) / 16.f;
            for (int k = 0; k < 3; ++k)
                o[k] = s[3] > 0.f && colour::linearToSrgb(std::min(1.f, s[k] / s[3])) > threshold ? s[3] : 0.f;
            o[3] = s[3];
        }
    }
};

struct GradientMap {
    Texture ramp;
    int mode = 0;
    float amount = 1;
    void row(const FloatImage& in, float* out, int y) const
    {
        for (int x = 0; x < in.width(); ++x) {
            const float* s = in.row(y) + 4 * x;
            float* o = out + 4 * x;
            const float a = s[3];
            if (!(a > 0.f)) {
                o[0] = o[1] = o[2] = o[3] = 0.f;
                continue;
            }
            const float c[3] = {s[0] / a, s[1] / a, s[2] / a};
            float m[4];
            ramp.sample(colour::linearToSrgb(clampf(luma(c), 0.f, 1.f)), 0.5f, false, m);
            for (int k = 0; k < 3; ++k) {
                float b;
                switch (mode) {
                case 1: b = c[k] * m[k]; break;
                case 2: b = c[k] + m[k] - c[k] * m[k]; break;
                case 3: b = c[k] < 0.5f ? 2 * c[k] * m[k] : 1 - 2 * (1 - c[k]) * (1 - m[k]); break;
                default: b = m[k];
                }
                o[k] = (c[k] + (b - c[k]) * amount) * a;
            }
            o[3] = a;
        }
    }
};

} // namespace

void registerStylizeEffectKernels(KernelRegistry& registry)
{
    registry.add(bandEntry<Sort>("pixelSort", 0, 3, [](const ArgumentsByName& a, const QRect&) {
        auto k = std::make_unique<Sort>();
        k->threshold = clampf(a.number("threshold"), 0.f, 1.f);
        k->descending = a.number("descending") != 0.f;
        return k;
    }));
    registry.add(bandEntry<Glow>("EdgeGlow", 1, 2, [](const ArgumentsByName& a, const QRect&) {
        auto k = std::make_unique<Glow>();
        k->intensity = clampf(a.number("intensity"), 0.f, 8.f);
        return k;
    }));
    registry.add(bandEntry<Television>("BloomTV", 2, 2, [](const ArgumentsByName& a, const QRect&) {
        auto k = std::make_unique<Television>();
        k->intensity = clampf(a.number("intensity"), 0.f, 1.f);
        return k;
    }));
    registry.add(bandEntry<Noise>("ColorNoise", 0, 3, [](const ArgumentsByName& a, const QRect&) {
        auto k = std::make_unique<Noise>();
        k->amount = clampf(a.number("amount"), 0.f, 1.f);
        k->seed = quint32(clampf(a.number("seed"), 0.f, 65535.f));
        return k;
    }));
    registry.add(bandEntry<Dots>("DitherDots", 0, 2, [](const ArgumentsByName& a, const QRect&) {
        auto k = std::make_unique<Dots>();
        k->cell = int(clampf(a.number("cell"), 1.f, 8.f));
        return k;
    }));
    registry.add(bandEntry<GradientMap>("ColorOverlay", 0, 4, [](const ArgumentsByName& a, const QRect&) {
        auto k = std::make_unique<GradientMap>();
        if (!k->ramp.prepare(textureBitmap(a.image("overlayImage"))))
            return std::unique_ptr<GradientMap>();
        k->mode = int(clampf(a.number("blendMode"), 0.f, 3.f));
        k->amount = clampf(a.number("amount"), 0.f, 1.f);
        return k;
    }));
}
