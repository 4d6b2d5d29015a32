#include "render/kernels/LUTFilter.h"

#include "render/kernels/ColourSpace.h"
#include "render/kernels/FiniteProperties.h"
#include "render/kernels/KernelArguments.h"
#include "render/kernels/KernelRegistry.h"
#include "render/kernels/PreparedKernel.h"

#include <QMutex>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cmath>
#include <list>

LUTFilter::LUTFilter(const KernelRegistry& library) : KernelFilter(QString::fromLatin1(functionName), library) {}

KernelImage LUTFilter::outputImage() const
{
    if (inputImage.isNull())
        return {};
    const QRect lutExtent = LUTImage.extent();
    auto roi = [lutExtent](int index, const QRect& requested) { return index == 0 ? requested : lutExtent; };
    return KernelImage::applied(kernel, inputImage.extent(), roi,
                                {{QStringLiteral("inputImage"), inputImage},
                                 {QStringLiteral("LUTImage"), LUTImage},
                                 {QStringLiteral("filterIntensity"), finiteOr(filterIntensity, 0.f)},
                                 {QStringLiteral("multiplyMode"), qint64(multiplyMode ? 1 : 0)}});
}

namespace {

struct CachedTable {
    qint64 key;
    int levels;
    std::shared_ptr<const std::vector<quint64>> table;
};

} // namespace

std::shared_ptr<const std::vector<quint64>> lutTableFromImage(const QImage& image, int* levels)
{
    if (image.isNull())
        return nullptr;
    static QMutex mutex;
    static std::list<CachedTable> cache; // most recent first, a few entries
    {
        QMutexLocker lock(&mutex);
        for (auto it = cache.begin(); it != cache.end(); ++it) {
            if (it->key == image.cacheKey()) {
                cache.splice(cache.begin(), cache, it);
                *levels = cache.front().levels;
                return cache.front().table;
            }
        }
    }
    const qint64 cells = qint64(image.width()) * image.height();
    const int n = int(std::lround(std::cbrt(double(cells))));
    if (n < 2 || qint64(n) * n * n != cells || image.width() % n != 0 || image.height() % n != 0)
        return nullptr;
    const int tilesPerRow = image.width() / n;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    // Each 8-bit value's linear light in 16-bit fixed point.
    std::array<quint64, 256> fixed{};
    for (int i = 0; i < 256; ++i)
        fixed[size_t(i)] = quint64(std::lround(double(colour::decodeTable()[size_t(i)]) * 65535.0));
    auto table = std::make_shared<std::vector<quint64>>(size_t(cells));
    quint64* t = table->data();
    for (int b = 0; b < n; ++b) {
        const int tx = (b % tilesPerRow) * n, ty = (b / tilesPerRow) * n;
        for (int g = 0; g < n; ++g) {
            const QRgb* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(ty + g)) + tx;
            for (int r = 0; r < n; ++r) {
                t[size_t(b) * n * n + size_t(g) * n + size_t(r)] = fixed[size_t(qRed(line[r]))]
                                                                   | fixed[size_t(qGreen(line[r]))] << 16
                                                                   | fixed[size_t(qBlue(line[r]))] << 32;
            }
        }
    }
    QMutexLocker lock(&mutex);
    cache.push_front({image.cacheKey(), n, table});
    if (cache.size() > 24)
        cache.pop_back();
    *levels = n;
    return table;
}

namespace {

// Four floats: red, green, blue and a fourth lane. SSE2 is part of every
// x86-64 processor; elsewhere a plain array stands in. Both paths of the
// stage (from the 8-bit photo and from float rows) go through these, so
// they give the very same floats.
#if defined(__SSE2__)
using Quad = __m128;
inline Quad quad(float r, float g, float b, float a) { return _mm_setr_ps(r, g, b, a); }
inline Quad splat(float v) { return _mm_set1_ps(v); }
// (+, - and * on __m128 are the compiler's own lane-wise operators.)
inline void store(float* o, Quad v) { _mm_storeu_ps(o, v); }
// A cell's three 16-bit values as floats (the fourth lane 0).
inline Quad cellValues(const quint64* cell)
{
    const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(cell));
    return _mm_cvtepi32_ps(_mm_unpacklo_epi16(v, _mm_setzero_si128()));
}
#else
struct Quad {
    float v[4];
};
inline Quad quad(float r, float g, float b, float a) { return {{r, g, b, a}}; }
inline Quad splat(float v) { return {{v, v, v, v}}; }
template <typename Op>
inline Quad lanes(Quad a, Quad b, Op op)
{
    return {{op(a.v[0], b.v[0]), op(a.v[1], b.v[1]), op(a.v[2], b.v[2]), op(a.v[3], b.v[3])}};
}
inline Quad operator+(Quad a, Quad b) { return lanes(a, b, [](float x, float y) { return x + y; }); }
inline Quad operator-(Quad a, Quad b) { return lanes(a, b, [](float x, float y) { return x - y; }); }
inline Quad operator*(Quad a, Quad b) { return lanes(a, b, [](float x, float y) { return x * y; }); }
inline void store(float* o, Quad v) { std::copy(v.v, v.v + 4, o); }
inline Quad cellValues(const quint64* cell)
{
    const quint64 c = *cell;
    return {{float(c & 0xffff), float((c >> 16) & 0xffff), float((c >> 32) & 0xffff), 0.f}};
}
#endif

// Tetrahedral interpolation in the cell whose lowest corner is `cell`, at
// fractions (fr, fg, fb): the cell is split into six tetrahedra along its
// grey diagonal; four corners instead of eight, and exact for tables that
// are linear in the input. The path from the lowest to the highest corner
// steps along the axis of the largest fraction, then of the middle one.
// The axes are picked without branches: on a photograph the order of the
// fractions is random, and a branch on it mispredicted about every other
// pixel. The result is linear light (the fourth lane 0).
inline Quad tetrahedral(const quint64* cell, quint32 sg, quint32 sb, float fr, float fg, float fb)
{
    const quint32 all = 1 + sg + sb;
    // The largest fraction's axis (ties: red, then green) and the smallest's
    // (ties: blue, then green) differ unless all three are equal, and then
    // the middle corners weigh 0.
    // Flags as 0/1 integers and offsets as their weighted sums: written
    // with && and ?: the compiler emits branches.
    const quint32 rMax = quint32(fr >= fg) & quint32(fr >= fb);
    const quint32 gMax = (rMax ^ 1u) & quint32(fg >= fb);
    const quint32 bMax = (rMax | gMax) ^ 1u;
    const quint32 bMin = quint32(fb <= fg) & quint32(fb <= fr);
    const quint32 gMin = (bMin ^ 1u) & quint32(fg <= fr);
    const quint32 rMin = (bMin | gMin) ^ 1u;
    const quint32 o1 = rMax + gMax * sg + bMax * sb;
    const quint32 o2 = all - (rMin + gMin * sg + bMin * sb);
    const float w1 = std::max(fr, std::max(fg, fb)), w3 = std::min(fr, std::min(fg, fb));
    const float w2 = std::max(std::min(fr, fg), std::min(std::max(fr, fg), fb));
    constexpr float unit = 1.f / 65535.f;
    const float k0 = (1.f - w1) * unit, k1 = (w1 - w2) * unit, k2 = (w2 - w3) * unit, k3 = w3 * unit;
    return cellValues(cell) * splat(k0) + cellValues(cell + o1) * splat(k1) + cellValues(cell + o2) * splat(k2)
           + cellValues(cell + all) * splat(k3);
}

// Where a straight colour component lies on the table's axis, in cells: at
// code x codeScale when it is exactly an 8-bit code's linear value (as the
// per-code arrays have it), otherwise at its sRGB encoding.
inline float axisPosition(float c, const float* lin, const colour::Curve& enc, float top, float codeScale)
{
    const float s = enc(c);
    const float u = s * 255.f + 0.5f;
    const int code = u >= 0.f ? (u < 255.f ? int(u) : 255) : 0;
    if (lin[code] == c)
        return float(code) * codeScale;
    return std::clamp(s, 0.f, 1.f) * top;
}

inline float codeScaleOf(int levels) { return float(levels - 1) / 255.f; }

// One premultiplied pixel through the table.
inline void lutPixel(const float* px, float* o, const LutPrepared& p, const float* lin, const colour::Curve& enc)
{
    const float a = px[3];
    if (!(a > 0.f)) {
        o[0] = o[1] = o[2] = o[3] = 0.f;
        return;
    }
    const int n = p.levels;
    const float top = float(n - 1), codeScale = codeScaleOf(n);
    const quint32 sg = quint32(n), sb = quint32(n) * quint32(n);
    const float inv = a == 1.f ? 1.f : 1.f / a;
    float c[3], f[3];
    quint32 i0[3];
    for (int k = 0; k < 3; ++k) {
        c[k] = px[k] * inv;
        const float pos = axisPosition(c[k], lin, enc, top, codeScale);
        const int i = std::min(int(pos), n - 2);
        i0[k] = quint32(i);
        f[k] = pos - float(i);
    }
    const Quad graded = tetrahedral(p.table->data() + i0[2] * sb + i0[1] * sg + i0[0], sg, sb, f[0], f[1], f[2]);
    const Quad straight = quad(c[0], c[1], c[2], 0.f);
    const Quad target = p.multiply ? straight * graded : graded;
    store(o, (straight + (target - straight) * splat(p.intensity)) * splat(a));
    o[3] = a;
}

template <bool Multiply>
void lutSourceRowOf(const uchar* __restrict bgra, float* __restrict out, int width, bool opaque, const LutPrepared& p)
{
    const quint64* t = p.table->data();
    const float* lin = colour::decodeTable().data();
    const colour::Curve& enc = colour::encodeCurve();
    const quint32 sg = quint32(p.levels), sb = sg * sg;
    const quint32 *offR = p.offset[0].data(), *offG = p.offset[1].data(), *offB = p.offset[2].data();
    const float* fraction = p.fraction.data();
    const Quad intensity = splat(p.intensity);
    for (int x = 0; x < width; ++x) {
        const uchar* px = bgra + 4 * x;
        float* o = out + 4 * x;
        if (!opaque && px[3] != 255) {
            float decoded[4];
            colour::decodePixel(px, decoded, false, lin);
            lutPixel(decoded, o, p, lin, enc);
            continue;
        }
        const int r = px[2], g = px[1], b = px[0];
        const Quad graded =
            tetrahedral(t + offR[r] + offG[g] + offB[b], sg, sb, fraction[r], fraction[g], fraction[b]);
        const Quad straight = quad(lin[r], lin[g], lin[b], 0.f);
        const Quad target = Multiply ? straight * graded : graded;
        store(o, straight + (target - straight) * intensity);
        o[3] = 1.f;
    }
}

class LutKernel final : public PreparedRowKernel<LutPrepared, lutRow> {
public:
    using PreparedRowKernel::PreparedRowKernel;
    bool readsSourceRows() const override { return true; }
    void processSourceRow(const uchar* bgra, float* out, int width, int, bool opaque) const override
    {
        lutSourceRow(bgra, out, width, opaque, prepared());
    }
};

} // namespace

void LutPrepared::prepareCodes()
{
    const float codeScale = codeScaleOf(levels);
    for (int code = 0; code < 256; ++code) {
        const float pos = float(code) * codeScale;
        const int i = std::min(int(pos), levels - 2);
        offset[0][size_t(code)] = quint32(i);
        offset[1][size_t(code)] = quint32(i) * quint32(levels);
        offset[2][size_t(code)] = quint32(i) * quint32(levels) * quint32(levels);
        fraction[size_t(code)] = pos - float(i);
    }
}

void lutRow(const float* __restrict in, float* __restrict out, int width, int, const LutPrepared& p)
{
    const float* lin = colour::decodeTable().data();
    const colour::Curve& enc = colour::encodeCurve();
    for (int x = 0; x < width; ++x)
        lutPixel(in + 4 * x, out + 4 * x, p, lin, enc);
}

void lutSourceRow(const uchar* __restrict bgra, float* __restrict out, int width, bool opaque, const LutPrepared& p)
{
    if (p.multiply)
        lutSourceRowOf<true>(bgra, out, width, opaque, p);
    else
        lutSourceRowOf<false>(bgra, out, width, opaque, p);
}

KernelEntry LUTFilter::kernelEntry()
{
    KernelEntry e;
    e.name = QString::fromLatin1(functionName);
    e.kind = KernelKind::perPixel;
    e.prepare = [](const KernelArguments& args, const QRect&) -> std::unique_ptr<PreparedKernel> {
        if (args.size() != 4)
            return nullptr;
        LutPrepared p;
        p.table = lutTableFromImage(args[1].image().bitmap(), &p.levels);
        if (!p.table)
            return nullptr;
        p.intensity = args[2].number();
        p.multiply = args[3].number() != 0.f;
        p.prepareCodes();
        const bool identity = p.intensity == 0.f;
        return std::make_unique<LutKernel>(std::move(p), identity);
    };
    return e;
}
