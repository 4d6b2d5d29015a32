#include "render/kernels/LUTFilter.h"

#include "render/kernels/ColourSpace.h"
#include "render/kernels/CpuFeatures.h"
#include "render/kernels/FiniteProperties.h"
#include "render/kernels/KernelArguments.h"
#include "render/kernels/KernelRegistry.h"
#include "render/kernels/PreparedKernel.h"

#include <QMutex>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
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

// The graded colour weighed by the intensity against the colour as it came
// in; at full strength (the default) the graded colour itself.
inline Quad mixed(Quad straight, Quad target, float intensity)
{
    return intensity == 1.f ? target : straight + (target - straight) * splat(intensity);
}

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
    store(o, mixed(straight, target, p.intensity) * splat(a));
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
        store(o, mixed(straight, target, p.intensity));
        o[3] = 1.f;
    }
}

#if defined(__x86_64__)
// Opaque pixels eight at a time with AVX2 (where the processor has it):
// the same arithmetic as tetrahedral() and lutSourceRowOf() lane by lane,
// in the same order and without fused multiply-adds, so it gives the very
// same floats. Cell indices and corner weights are worked out for eight
// pixels at once. At full strength (the default: the incoming colour is
// not needed) each pixel's four cells are then read with plain loads and
// weighed as one red, green, blue, alpha vector, which lands in the output
// as it is; gathers of the corners, and of the incoming colour, cost more
// than these loads. Otherwise the corners are gathered into channel
// planes. Returns the pixels done (a multiple of 8); a group with a
// translucent pixel is left to the scalar loop.
// Where eight codes lie on the table's axis: the cell index, and the
// fraction in `f` (as LutPrepared::prepareCodes computes them).
__attribute__((target("avx2"))) inline __m256i axisAvx2(__m256i code, __m256 codeScale, __m256i top, __m256& f)
{
    const __m256 pos = _mm256_mul_ps(_mm256_cvtepi32_ps(code), codeScale);
    const __m256i i = _mm256_min_epi32(_mm256_cvttps_epi32(pos), top);
    f = _mm256_sub_ps(pos, _mm256_cvtepi32_ps(i));
    return i;
}

__attribute__((target("avx2"))) inline __m256i greaterOrEqualAvx2(__m256 a, __m256 b)
{
    return _mm256_castps_si256(_mm256_cmp_ps(a, b, _CMP_GE_OQ));
}

// Red, green and blue of the cells at eight indices, as floats: a cell's
// low 32 bits hold red and green, its high 32 bits blue, each gathered
// straight into pixel order (a 32-bit gather scaled by the cell's 8 bytes).
__attribute__((target("avx2"))) inline void cornerAvx2(const int* table, __m256i index, __m256 c[3])
{
    const __m256i lo = _mm256_i32gather_epi32(table, index, 8);
    const __m256i hi = _mm256_i32gather_epi32(table + 1, index, 8);
    c[0] = _mm256_cvtepi32_ps(_mm256_and_si256(lo, _mm256_set1_epi32(0xffff)));
    c[1] = _mm256_cvtepi32_ps(_mm256_srli_epi32(lo, 16));
    c[2] = _mm256_cvtepi32_ps(hi);
}

// A cell's red, green, blue and 0 as floats, times `k`.
__attribute__((target("avx2"))) inline __m128 weighedCell(const quint64* cell, float k)
{
    const __m128i c = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(cell));
    return _mm_mul_ps(_mm_cvtepi32_ps(_mm_cvtepu16_epi32(c)), _mm_set1_ps(k));
}

template <bool Multiply, bool Partial>
__attribute__((target("avx2"))) int lutSourceRowAvx2(const uchar* __restrict bgra, float* __restrict out, int width,
                                                     bool opaque, const LutPrepared& p)
{
    const int* table = reinterpret_cast<const int*>(p.table->data());
    const float* lin = colour::decodeTable().data();
    const int n = p.levels;
    const __m256 codeScale = _mm256_set1_ps(float(n - 1) / 255.f), unit = _mm256_set1_ps(1.f / 65535.f);
    const __m256 oneF = _mm256_set1_ps(1.f), intensity = _mm256_set1_ps(p.intensity);
    const __m256i top = _mm256_set1_epi32(n - 2), byte = _mm256_set1_epi32(0xff);
    const __m256i sg = _mm256_set1_epi32(n), sb = _mm256_set1_epi32(n * n), one = _mm256_set1_epi32(1);
    const __m256i all = _mm256_set1_epi32(1 + n + n * n), ones = _mm256_set1_epi32(-1);
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bgra + 4 * x));
        if (!opaque && _mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_srli_epi32(v, 24), byte)) != -1)
            break;
        const __m256i rc = _mm256_and_si256(_mm256_srli_epi32(v, 16), byte);
        const __m256i gc = _mm256_and_si256(_mm256_srli_epi32(v, 8), byte);
        const __m256i bc = _mm256_and_si256(v, byte);
        __m256 fr, fg, fb;
        const __m256i ir = axisAvx2(rc, codeScale, top, fr), ig = axisAvx2(gc, codeScale, top, fg),
                      ib = axisAvx2(bc, codeScale, top, fb);
        const __m256i base =
            _mm256_add_epi32(_mm256_add_epi32(ir, _mm256_mullo_epi32(ig, sg)), _mm256_mullo_epi32(ib, sb));
        const __m256i rMax = _mm256_and_si256(greaterOrEqualAvx2(fr, fg), greaterOrEqualAvx2(fr, fb));
        const __m256i gMax = _mm256_andnot_si256(rMax, greaterOrEqualAvx2(fg, fb));
        const __m256i bMax = _mm256_xor_si256(_mm256_or_si256(rMax, gMax), ones);
        const __m256i bMin = _mm256_and_si256(greaterOrEqualAvx2(fg, fb), greaterOrEqualAvx2(fr, fb));
        const __m256i gMin = _mm256_andnot_si256(bMin, greaterOrEqualAvx2(fr, fg));
        const __m256i rMin = _mm256_xor_si256(_mm256_or_si256(bMin, gMin), ones);
        const __m256i o1 = _mm256_add_epi32(_mm256_add_epi32(_mm256_and_si256(rMax, one), _mm256_and_si256(gMax, sg)),
                                            _mm256_and_si256(bMax, sb));
        const __m256i o2 = _mm256_sub_epi32(
            all, _mm256_add_epi32(_mm256_add_epi32(_mm256_and_si256(rMin, one), _mm256_and_si256(gMin, sg)),
                                  _mm256_and_si256(bMin, sb)));
        const __m256 w1 = _mm256_max_ps(fr, _mm256_max_ps(fg, fb)), w3 = _mm256_min_ps(fr, _mm256_min_ps(fg, fb));
        const __m256 w2 = _mm256_max_ps(_mm256_min_ps(fr, fg), _mm256_min_ps(_mm256_max_ps(fr, fg), fb));
        const __m256 k[4] = {_mm256_mul_ps(_mm256_sub_ps(oneF, w1), unit), _mm256_mul_ps(_mm256_sub_ps(w1, w2), unit),
                             _mm256_mul_ps(_mm256_sub_ps(w2, w3), unit), _mm256_mul_ps(w3, unit)};
        const __m256i index[4] = {base, _mm256_add_epi32(base, o1), _mm256_add_epi32(base, o2),
                                  _mm256_add_epi32(base, all)};
        if constexpr (!Multiply && !Partial) {
            alignas(32) int at[4][8];
            alignas(32) float kw[4][8];
            for (int j = 0; j < 4; ++j) {
                _mm256_store_si256(reinterpret_cast<__m256i*>(at[j]), index[j]);
                _mm256_store_ps(kw[j], k[j]);
            }
            const quint64* cells = p.table->data();
            const __m128 opaqueAlpha = _mm_set1_ps(1.f);
            // The sum in tetrahedral()'s order.
            for (int i = 0; i < 8; ++i) {
                __m128 acc = weighedCell(cells + at[0][i], kw[0][i]);
                acc = _mm_add_ps(acc, weighedCell(cells + at[1][i], kw[1][i]));
                acc = _mm_add_ps(acc, weighedCell(cells + at[2][i], kw[2][i]));
                acc = _mm_add_ps(acc, weighedCell(cells + at[3][i], kw[3][i]));
                _mm_storeu_ps(out + 4 * (x + i), _mm_blend_ps(acc, opaqueAlpha, 8));
            }
            continue;
        }
        __m256 graded[3];
        for (int j = 0; j < 4; ++j) {
            __m256 c[3];
            cornerAvx2(table, index[j], c);
            for (int ch = 0; ch < 3; ++ch)
                graded[ch] = j == 0 ? _mm256_mul_ps(c[ch], k[0]) : _mm256_add_ps(graded[ch], _mm256_mul_ps(c[ch], k[j]));
        }
        const __m256i codes[3] = {rc, gc, bc};
        __m256 o[4];
        for (int ch = 0; ch < 3; ++ch) {
            const __m256 straight = _mm256_i32gather_ps(lin, codes[ch], 4);
            const __m256 target = Multiply ? _mm256_mul_ps(straight, graded[ch]) : graded[ch];
            o[ch] = Partial ? _mm256_add_ps(straight, _mm256_mul_ps(_mm256_sub_ps(target, straight), intensity))
                            : target;
        }
        o[3] = oneF;
        // Planes to interleaved RGBA.
        const __m256 t0 = _mm256_unpacklo_ps(o[0], o[1]), t1 = _mm256_unpackhi_ps(o[0], o[1]);
        const __m256 t2 = _mm256_unpacklo_ps(o[2], o[3]), t3 = _mm256_unpackhi_ps(o[2], o[3]);
        const __m256 u0 = _mm256_shuffle_ps(t0, t2, 0x44), u1 = _mm256_shuffle_ps(t0, t2, 0xEE);
        const __m256 u2 = _mm256_shuffle_ps(t1, t3, 0x44), u3 = _mm256_shuffle_ps(t1, t3, 0xEE);
        float* d = out + 4 * x;
        _mm256_storeu_ps(d, _mm256_permute2f128_ps(u0, u1, 0x20));
        _mm256_storeu_ps(d + 8, _mm256_permute2f128_ps(u2, u3, 0x20));
        _mm256_storeu_ps(d + 16, _mm256_permute2f128_ps(u0, u1, 0x31));
        _mm256_storeu_ps(d + 24, _mm256_permute2f128_ps(u2, u3, 0x31));
    }
    return x;
}

// lutSourceRowAvx2 for the table's mode and strength.
int rowAvx2(const uchar* __restrict bgra, float* __restrict out, int width, bool opaque, const LutPrepared& p)
{
    const bool partial = p.intensity != 1.f;
    if (p.multiply)
        return partial ? lutSourceRowAvx2<true, true>(bgra, out, width, opaque, p)
                       : lutSourceRowAvx2<true, false>(bgra, out, width, opaque, p);
    return partial ? lutSourceRowAvx2<false, true>(bgra, out, width, opaque, p)
                   : lutSourceRowAvx2<false, false>(bgra, out, width, opaque, p);
}

#endif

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
    int x = 0;
#if defined(__x86_64__)
    if (cpuFeatures::avx2()) {
        // Eight at a time up to a group with a translucent pixel, that
        // group by the scalar loop, and on.
        while (x < width) {
            x += rowAvx2(bgra + 4 * x, out + 4 * x, width - x, opaque, p);
            const int group = std::min(8, width - x);
            if (group <= 0)
                break;
            if (p.multiply)
                lutSourceRowOf<true>(bgra + 4 * x, out + 4 * x, group, opaque, p);
            else
                lutSourceRowOf<false>(bgra + 4 * x, out + 4 * x, group, opaque, p);
            x += group;
        }
        return;
    }
#endif
    if (p.multiply)
        lutSourceRowOf<true>(bgra + 4 * x, out + 4 * x, width - x, opaque, p);
    else
        lutSourceRowOf<false>(bgra + 4 * x, out + 4 * x, width - x, opaque, p);
}

KernelEntry LUTFilter::kernelEntry()
{
    KernelEntry e;
    e.name = QString::fromLatin1(functionName);
    e.kind = KernelKind::perPixel;
    e.prepare = [](const KernelArguments& args, const QRect&) -> std::unique_ptr<PreparedKernel> {
        if (args.size() != 4)
            return nullptr;
        const ArgumentsByName a(args);
        const KernelImage table = a.image("LUTImage");
        const float intensity = a.number("filterIntensity"), multiply = a.number("multiplyMode");
        if (!a.complete())
            return nullptr;
        LutPrepared p;
        p.table = lutTableFromImage(table.bitmap(), &p.levels);
        if (!p.table)
            return nullptr;
        p.intensity = intensity;
        p.multiply = multiply != 0.f;
        p.prepareCodes();
        const bool identity = p.intensity == 0.f;
        return std::make_unique<LutKernel>(std::move(p), identity);
    };
    return e;
}
