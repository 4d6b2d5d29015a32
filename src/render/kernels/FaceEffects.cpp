#include "render/kernels/FaceEffects.h"

#include "render/kernels/EffectSupport.h"
#include "render/kernels/FilterResources.h"
#include "render/kernels/FloatImage.h"
#include "render/kernels/KernelArguments.h"
#include "render/kernels/LensFilter.h"
#include "render/kernels/TextureBitmap.h"

#include <cmath>
#include <initializer_list>
#include <iterator>

using namespace effects;

namespace {
KernelImage resourceImage(const char* name)
{
    return KernelImage::fromImage(requiredFilterImage(QString::fromLatin1(name)));
}
} // namespace

FaceMelt::FaceMelt(const KernelRegistry& library) : EffectFilter(QString::fromLatin1(LensFilter::functionName), library)
{
    depthImage = resourceImage("faceMeltMask.png");
}

EyePixelSort::EyePixelSort(const KernelRegistry& library) : EffectFilter(QStringLiteral("EyePixelSort"), library)
{
    eyeMask = resourceImage("blankMask.png");
}

EyeBulge::EyeBulge(const KernelRegistry& library) : EffectFilter(QStringLiteral("EyeBulge"), library) {}

MouthBarf::MouthBarf(const KernelRegistry& library) : EffectFilter(QStringLiteral("MouthBarf"), library)
{
    barfTexture = resourceImage("rainbowGlitch.png");
}

EyeShift::EyeShift(const KernelRegistry& library) : EffectFilter(QStringLiteral("EyeShift"), library)
{
    publish(QStringLiteral("eyeStripe"), &eyeStripe);
    eyeShiftMask = resourceImage("tornPaper1.png");
}

EyeClamp::EyeClamp(const KernelRegistry& library) : EffectFilter(QStringLiteral("EyeClamp"), library) {}

EyeTexture::EyeTexture(const KernelRegistry& library) : EffectFilter(QStringLiteral("EyeTexture"), library)
{
    eyeImageL = resourceImage("glowPurple.png");
    // Its own copy of the pixels, so the two eye images are separate images.
    eyeImageR = KernelImage::fromImage(requiredFilterImage(QStringLiteral("glowPurple.png")).copy());
    eyeMask = resourceImage("blankMask.png");
}

EyeBarf::EyeBarf(const KernelRegistry& library) : EffectFilter(QStringLiteral("EyeBarf"), library)
{
    barfTexture = resourceImage("rainbowGlitch.png");
}

namespace {

constexpr int kBorder = 512;

struct Point {
    float x = 0, y = 0;
    bool valid = false;
};

Point pointArgument(const ArgumentsByName& a, const char* name, const QRect& extent)
{
    const KernelVector v = a.vector(name);
    Point p;
    p.valid = (v.v[0] != 0.f || v.v[1] != 0.f) && std::isfinite(v.v[0] + v.v[1]);
    p.x = clampf(v.v[0], -1.f, 2.f) * float(extent.width());
    p.y = clampf(v.v[1], -1.f, 2.f) * float(extent.height());
    return p;
}

struct Bulge {
    Point eyes[2];
    float radius = 0, amount = 0;
    void row(const FloatImage& in, float* out, int y) const
    {
        for (int x = 0; x < in.width(); ++x) {
            float sx = float(x), sy = float(y);
            for (const Point& e : eyes) {
                if (!e.valid || radius <= 0.f)
                    continue;
                const float dx = sx - e.x, dy = sy - e.y, d = std::sqrt(dx * dx + dy * dy) / radius;
                if (d < 1.f) {
                    // Read closer to the eye: the middle swells, the rim stays put.
                    const float k = 1.f - amount * (1.f - d) * (1.f - d);
                    sx = e.x + dx * k;
                    sy = e.y + dy * k;
                }
            }
            sample(in, sx, sy, out + 4 * x);
        }
    }
};

struct Shift {
    Texture mask;
    float line = 0, half = 0, amount = 0;
    void row(const FloatImage& in, float* out, int y) const
    {
        const int W = in.width();
        for (int x = 0; x < W; ++x) {
            // The torn edge: the mask's alpha along this column sets how far
            // the stripe reaches above and below the line.
            float m[4];
            mask.sample((float(x) + 0.5f) / float(W), 0.6f, false, m);
            const float reach = half * (0.7f + 0.6f * m[3]);
            const bool inside = std::abs(float(y) - line) < reach;
            sample(in, inside ? float(x) + amount * float(W) : float(x), float(y), out + 4 * x);
        }
    }
};

struct EyeImages {
    Texture images[2];
    Point eyes[2];
    float size = 0, alpha = 1, hue[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    void row(const FloatImage& in, float* out, int y) const
    {
        for (int x = 0; x < in.width(); ++x) {
            const float* s = in.row(y) + 4 * x;
            float* o = out + 4 * x;
            std::copy(s, s + 4, o);
            for (int e = 0; e < 2; ++e) {
                if (!eyes[e].valid || size <= 0.f)
                    continue;
                const float u = (float(x) - eyes[e].x) / size + 0.5f, v = (float(y) - eyes[e].y) / size + 0.5f;
                if (u < 0.f || u > 1.f || v < 0.f || v > 1.f)
                    continue;
                float t[4];
                images[e].sample(u, v, false, t);
                const float c[3] = {hue[0] * t[0] + hue[1] * t[1] + hue[2] * t[2],
                                    hue[3] * t[0] + hue[4] * t[1] + hue[5] * t[2],
                                    hue[6] * t[0] + hue[7] * t[1] + hue[8] * t[2]};
                const float w = alpha * t[3];
                for (int k = 0; k < 3; ++k) {
                    const float top = std::max(0.f, c[k]) * w;
                    o[k] = o[k] + top - o[k] * top; // screen
                }
                o[3] = o[3] + w - o[3] * w;
            }
        }
    }
};

struct Clamp {
    Point eyes[2];
    int zigzag = 0;
    void row(const FloatImage& in, float* out, int y) const
    {
        const Point& a = eyes[0].x <= eyes[1].x ? eyes[0] : eyes[1];
        const Point& b = eyes[0].x <= eyes[1].x ? eyes[1] : eyes[0];
        const float band = 0.05f * float(in.height());
        const float centre = 0.5f * (a.y + b.y);
        const bool active = a.valid && b.valid && std::abs(float(y) - centre) < band;
        const bool flip = zigzag == 1 && (y / 8) % 2 == 1;
        for (int x = 0; x < in.width(); ++x) {
            float sx = float(x);
            if (active) {
                const float left = a.x - band, right = b.x + band;
                if (!flip)
                    sx = clampf(sx, left, right);
                else if (sx > left && sx < right)
                    sx = sx < 0.5f * (left + right) ? left : right;
            }
            sample(in, sx, float(y), out + 4 * x);
        }
    }
};

// Bright runs (luma above a threshold) of a row span sorted by luma.
void sortRuns(const float* in, float* out, int from, int to, float threshold, bool descending)
{
    std::vector<int> order;
    int x = from;
    while (x < to) {
        if (luma(in + 4 * x) < threshold) {
            ++x;
            continue;
        }
        int end = x;
        while (end < to && luma(in + 4 * end) >= threshold)
            ++end;
        order.resize(size_t(end - x));
        for (int i = x; i < end; ++i)
            order[size_t(i - x)] = i;
        std::stable_sort(order.begin(), order.end(), [&](int l, int r) {
            return descending ? luma(in + 4 * l) > luma(in + 4 * r) : luma(in + 4 * l) < luma(in + 4 * r);
        });
        for (int i = x; i < end; ++i)
            std::copy(in + 4 * order[size_t(i - x)], in + 4 * order[size_t(i - x)] + 4, out + 4 * i);
        x = end;
    }
}

struct EyeSort {
    Point eyes[2];
    bool descending = false;
    void row(const FloatImage& in, float* out, int y) const
    {
        const int W = in.width();
        std::copy(in.row(y), in.row(y) + 4 * W, out);
        const float band = 0.05f * float(in.height());
        for (const Point& e : eyes)
            if (e.valid && std::abs(float(y) - e.y) < band) {
                const int from = std::clamp(int(e.x - 2.f * band), 0, W), to = std::clamp(int(e.x + 2.f * band), 0, W);
                sortRuns(in.row(y), out, from, to, 0.25f, descending);
            }
    }
};

struct Pour {
    Texture texture;
    Point sources[2];
    float amount = 0, time = 0, width = 0;
    void row(const FloatImage& in, float* out, int y) const
    {
        const int H = in.height();
        for (int x = 0; x < in.width(); ++x) {
            const float* s = in.row(y) + 4 * x;
            float* o = out + 4 * x;
            std::copy(s, s + 4, o);
            for (const Point& p : sources) {
                if (!p.valid || float(y) < p.y)
                    continue;
                // A stream that widens as it falls and thins out at its end.
                const float fall = (float(y) - p.y) / float(H);
                const float half = width * (1.f + 2.f * fall);
                const float across = (float(x) - p.x) / half;
                if (std::abs(across) >= 1.f)
                    continue;
                float t[4];
                texture.sample(across * 0.5f + 0.5f, fall * 2.f - time, true, t);
                const float w = amount * (1.f - across * across) * clampf(1.f - fall * 1.5f, 0.f, 1.f) * t[3];
                for (int k = 0; k < 3; ++k)
                    o[k] += (t[k] - o[k]) * w;
                o[3] += (1.f - o[3]) * w;
            }
        }
    }
};

} // namespace

void registerFaceEffectKernels(KernelRegistry& registry)
{
    registry.add(bandEntry<Bulge>("EyeBulge", kBorder, 5, [](const ArgumentsByName& a, const QRect& e) {
        auto k = std::make_unique<Bulge>();
        k->eyes[0] = pointArgument(a, "left", e);
        k->eyes[1] = pointArgument(a, "right", e);
        k->radius = clampf(a.number("radius"), 0.f, 1.f) * float(e.height());
        k->amount = clampf(a.number("amount"), -1.f, 0.95f);
        return k;
    }));
    registry.add(bandEntry<Shift>("EyeShift", kBorder, 4, [](const ArgumentsByName& a, const QRect& e) {
        auto k = std::make_unique<Shift>();
        if (!k->mask.prepare(textureBitmap(a.image("eyeShiftMask"))))
            return std::unique_ptr<Shift>();
        k->line = clampf(a.number("line"), 0.f, 1.f) * float(e.height());
        k->half = 0.06f * float(e.height());
        k->amount = clampf(a.number("amount"), -1.f, 1.f);
        return k;
    }));
    registry.add(bandEntry<EyeImages>("EyeTexture", 0, 8, [](const ArgumentsByName& a, const QRect& e) {
        auto k = std::make_unique<EyeImages>();
        if (!k->images[0].prepare(textureBitmap(a.image("eyeImageL")))
            || !k->images[1].prepare(textureBitmap(a.image("eyeImageR"))))
            return std::unique_ptr<EyeImages>();
        k->eyes[0] = pointArgument(a, "left", e);
        k->eyes[1] = pointArgument(a, "right", e);
        k->size = clampf(a.number("scale"), 0.f, 10.f) * 0.12f * float(e.height());
        k->alpha = clampf(a.number("alpha"), 0.f, 1.f);
        const float hue = a.number("hue");
        const float turns = std::isfinite(hue) ? hue : 0.f;
        const float angle = 2.f * 3.14159265f * turns, c = std::cos(angle), s = std::sin(angle);
        const float q = (1.f - c) / 3.f, r = std::sqrt(1.f / 3.f) * s;
        const float m[9] = {c + q, q - r, q + r, q + r, c + q, q - r, q - r, q + r, c + q};
        std::copy(m, m + 9, k->hue);
        return k;
    }));
    registry.add(bandEntry<Clamp>("EyeClamp", kBorder, 4, [](const ArgumentsByName& a, const QRect& e) {
        auto k = std::make_unique<Clamp>();
        k->eyes[0] = pointArgument(a, "left", e);
        k->eyes[1] = pointArgument(a, "right", e);
        k->zigzag = a.number("zigzagMode") == 1.f ? 1 : 0;
        return k;
    }));
    registry.add(bandEntry<EyeSort>("EyePixelSort", 0, 5, [](const ArgumentsByName& a, const QRect& e) {
        auto k = std::make_unique<EyeSort>();
        // The eye mask belongs to the list; the sort reaches the eye band
        // from the eye positions alone.
        a.find("eyeMask");
        k->eyes[0] = pointArgument(a, "left", e);
        k->eyes[1] = pointArgument(a, "right", e);
        k->descending = a.number("type") == 1.f;
        return k;
    }));
    const auto pour = [](const ArgumentsByName& a, const QRect& e, std::initializer_list<const char*> points) {
        auto k = std::make_unique<Pour>();
        Q_ASSERT(points.size() <= std::size(k->sources));
        if (!k->texture.prepare(textureBitmap(a.image("barfTexture"))))
            return std::unique_ptr<Pour>();
        int i = 0;
        for (const char* point : points)
            k->sources[i++] = pointArgument(a, point, e);
        k->amount = clampf(a.number("amount"), 0.f, 1.f);
        const float time = a.number("time");
        k->time = std::isfinite(time) ? time - std::floor(time) : 0.f;
        k->width = 0.03f * float(e.width());
        return k;
    };
    registry.add(bandEntry<Pour>("EyeBarf", 0, 6, [pour](const ArgumentsByName& a, const QRect& e) {
        return pour(a, e, {"left", "right"});
    }));
    registry.add(bandEntry<Pour>("MouthBarf", 0, 5,
                                 [pour](const ArgumentsByName& a, const QRect& e) { return pour(a, e, {"mouth"}); }));
}
