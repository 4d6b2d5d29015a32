#include "render/kernels/DisplacementEffects.h"

#include "render/kernels/EffectSupport.h"
#include "render/kernels/FilmGrainFilter.h"
#include "render/kernels/FilterResources.h"
#include "render/kernels/FloatImage.h"
#include "render/kernels/KernelArguments.h"
#include "render/kernels/TextureBitmap.h"

#include <cmath>

using namespace effects;

Displacement::Displacement(const KernelRegistry& library)
    : EffectFilter(QStringLiteral("Displacement"), library),
      kernelBlur(makeKernel(QStringLiteral("DisplacementBlur"), library))
{
    publish(QStringLiteral("eyeStripe"), &eyeStripe);
    publish(QStringLiteral("intensity"), &intensity);
    publish(QStringLiteral("offsetX"), &offsetX);
    displacementImage = KernelImage::fromImage(requiredFilterImage(QStringLiteral("offsetStripes.jpg")));
}

DisplacementSplit::DisplacementSplit(const KernelRegistry& library)
    : EffectFilter(QStringLiteral("DisplacementSplit"), library)
{
    publish(QStringLiteral("eyeStripe"), &eyeStripe);
    publish(QStringLiteral("intensity"), &intensity);
    publish(QStringLiteral("offsetX"), &offsetX);
    displacementImage = KernelImage::fromImage(requiredFilterImage(QStringLiteral("offsetStripes.jpg")));
    eyeMask = KernelImage::fromImage(requiredFilterImage(QStringLiteral("blankMask.png")));
}

DisplacementLines::DisplacementLines(const KernelRegistry& library)
    : EffectFilter(QStringLiteral("DisplacementLines"), library)
{
    publish(QStringLiteral("direction"), &direction);
    publish(QStringLiteral("eyeStripe"), &eyeStripe);
    publish(QStringLiteral("intensity"), &intensity);
    publish(QStringLiteral("offsetX"), &offsetX);
    QImage stripes = requiredFilterImage(QStringLiteral("linesHorizontal2.png"));
    direction = 2.f;
    if (direction == 1.f || direction == 3.f)
        stripes = requiredFilterImage(QStringLiteral("linesVertical2.png"));
    displacementImage = KernelImage::fromImage(stripes);
    eyeMask = KernelImage::fromImage(requiredFilterImage(QStringLiteral("blankMask.png")));
}

MeshFilter::MeshFilter(const KernelRegistry& library) : EffectFilter(QStringLiteral("MeshFilter"), library) {}

Glitch1::Glitch1(const KernelRegistry& library) : EffectFilter(QStringLiteral("Glitch1"), library) {}

namespace {

constexpr int kBorder = 512;

// Moves pixels along x (or y) by the map's luma; `split` moves red and blue
// opposite ways; `smear` averages along the move instead.
struct MapDisplace {
    Texture map;
    float intensity = 0, offsetX = 0;
    bool vertical = false, split = false, smear = false;

    void row(const FloatImage& in, float* out, int y) const
    {
        const int W = in.width(), H = in.height();
        const float v = (float(y) + 0.5f) / float(H);
        for (int x = 0; x < W; ++x) {
            float m[4];
            map.sample((float(x) + 0.5f) / float(W) + offsetX, v, true, m);
            const float d = (luma(m) - 0.5f) * intensity * float(vertical ? H : W);
            float* o = out + 4 * x;
            float c[4];
            if (smear) {
                float acc[4] = {0, 0, 0, 0};
                for (int i = 0; i < 16; ++i) {
                    sample(in, float(x) + d * (float(i) + 0.5f) / 16.f, float(y), c);
                    for (int k = 0; k < 4; ++k)
                        acc[k] += c[k] / 16.f;
                }
                std::copy(acc, acc + 4, o);
            } else if (split) {
                sample(in, float(x), float(y), c);
                float r[4], b[4];
                sample(in, float(x) + d, float(y), r);
                sample(in, float(x) - d, float(y), b);
                o[0] = r[0];
                o[1] = c[1];
                o[2] = b[2];
                o[3] = std::max({r[3], c[3], b[3]});
            } else {
                sample(in, vertical ? float(x) : float(x) + d, vertical ? float(y) + d : float(y), o);
            }
        }
    }
};

struct Mesh {
    int mode = 0;
    bool white = false, invert = false;
    void row(const FloatImage& in, float* out, int y) const
    {
        const float line = white ? 1.f : 0.f;
        for (int x = 0; x < in.width(); ++x) {
            const float* s = in.row(y) + 4 * x;
            float* o = out + 4 * x;
            const float a = s[3];
            for (int k = 0; k < 3; ++k)
                o[k] = invert ? std::max(0.f, a - s[k]) : s[k];
            o[3] = a;
            const bool square = x % 24 == 0 || y % 24 == 0;
            const bool diagonal = (x + y) % 24 == 0 || ((x - y) % 24 + 24) % 24 == 0;
            const bool on = mode == 0 ? square : (mode == 1 ? diagonal : square || diagonal);
            if (on) {
                o[0] = o[1] = o[2] = line;
                o[3] = 1.f;
            }
        }
    }
};

struct Glitch {
    float amount = 0;
    quint32 seed = 0;
    void row(const FloatImage& in, float* out, int y) const
    {
        const int W = in.width();
        // Bands of 2 to 24 rows (in runs of 36); about 40% of them move.
        const quint32 band = grainHash(quint32(y / (2 + int(grainHash(quint32(y / 36), 0, seed) % 23))), 1, seed);
        const bool moves = (band & 0xffu) < 102u;
        const float shift = moves ? (float(band >> 8 & 0xffffu) / 65535.f - 0.5f) * amount * 0.2f * float(W) : 0.f;
        const float split = moves ? amount * 0.01f * float(W) : 0.f;
        for (int x = 0; x < W; ++x) {
            float r[4], g[4], b[4];
            sample(in, float(x) + shift + split, float(y), r);
            sample(in, float(x) + shift, float(y), g);
            sample(in, float(x) + shift - split, float(y), b);
            float* o = out + 4 * x;
            o[0] = r[0];
            o[1] = g[1];
            o[2] = b[2];
            o[3] = g[3];
        }
    }
};

std::unique_ptr<MapDisplace> mapDisplace(const ArgumentsByName& a)
{
    auto k = std::make_unique<MapDisplace>();
    if (!k->map.prepare(textureBitmap(a.image("displacementImage"))))
        return nullptr;
    k->intensity = clampf(a.number("intensity"), -2.f, 2.f);
    return k;
}

} // namespace

void registerDisplacementEffectKernels(KernelRegistry& registry)
{
    registry.add(bandEntry<MapDisplace>("Displacement", kBorder, 4, [](const ArgumentsByName& a, const QRect&) {
        auto k = mapDisplace(a);
        if (k)
            k->offsetX = clampf(a.number("offsetX"), -1e4f, 1e4f);
        return k;
    }));
    registry.add(bandEntry<MapDisplace>("DisplacementBlur", kBorder, 3, [](const ArgumentsByName& a, const QRect&) {
        auto k = mapDisplace(a);
        if (k)
            k->smear = true;
        return k;
    }));
    registry.add(bandEntry<MapDisplace>("DisplacementSplit", kBorder, 4, [](const ArgumentsByName& a, const QRect&) {
        auto k = mapDisplace(a);
        if (k) {
            k->split = true;
            k->offsetX = clampf(a.number("offsetX"), -1e4f, 1e4f);
        }
        return k;
    }));
    registry.add(bandEntry<MapDisplace>("DisplacementLines", kBorder, 4, [](const ArgumentsByName& a, const QRect&) {
        auto k = mapDisplace(a);
        if (k) {
            const float direction = a.number("direction");
            k->vertical = direction == 1.f || direction == 3.f;
        }
        return k;
    }));
    registry.add(bandEntry<Mesh>("MeshFilter", 0, 4, [](const ArgumentsByName& a, const QRect&) {
        auto k = std::make_unique<Mesh>();
        k->mode = int(clampf(a.number("meshMode"), 0.f, 2.f));
        k->white = a.number("meshWhite") != 0.f;
        k->invert = a.number("meshInvert") != 0.f;
        return k;
    }));
    registry.add(bandEntry<Glitch>("Glitch1", kBorder, 3, [](const ArgumentsByName& a, const QRect&) {
        auto k = std::make_unique<Glitch>();
        k->amount = clampf(a.number("amount"), 0.f, 4.f);
        k->seed = quint32(clampf(a.number("seed"), 0.f, 65535.f));
        return k;
    }));
}
