#include "render/kernels/ColorFilter.h"

#include "render/kernels/FilterResources.h"
#include "render/kernels/FiniteProperties.h"
#include "render/kernels/KernelArguments.h"
#include "render/kernels/KernelRegistry.h"
#include "render/kernels/PixelPlanes.h"
#include "render/kernels/PreparedKernel.h"
#include "render/kernels/ToneRowsAvx2.h"


#include <algorithm>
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
    const ArgumentsByName a(args);
    const float filterIntensity = a.number("filterIntensity"), intensity = a.number("intensity"),
                gamma = a.number("gamma"), saturation = a.number("saturation"), exposure = a.number("exposure"),
                brightness = a.number("brightness"), contrast = a.number("contrast"), hueShift = a.number("hueShift"),
                scanLines = a.number("scanLines"), rgbSplit = a.number("rgbSplit"),
                splitType = a.number("rgbSplitType"), grain = a.number("filmGrain"), edgeGlare = a.number("edgeGlare"),
                glareColour = a.number("edgeGlareColor"), background = a.number("backgroundIntensity"),
                negative = a.number("negative"), vignette = a.number("vignette"), topGradient = a.number("topGradient");
    const KernelImage depthImage = a.image("depthImage"), grainImage = a.image("grainImage");
    if (!a.complete())
        return nullptr;

    ColorPrepared p;
    // The grade (matrix and tone curve) is weighed by intensity against the
    // colour as it came in; at intensity 0 there is no grade at all.
    const bool grade = intensity != 0.f;
    // Colour matrix: scale x saturation x hue rotation about the grey axis.
    if (grade && (exposure != 0.f || brightness != 1.f || saturation != 1.f || hueShift != 0.f)) {
        // Beyond ten stops every pixel is black or blown anyway; the limit
        // keeps the gain finite (2^150 overflows a float, and the 0 × inf of
        // a black channel gives NaN, which draws as black).
        const float stops = std::isnan(exposure) ? 0.f
                                                 : std::clamp(exposure, -ColorFilter::maxExposureStops,
                                                              ColorFilter::maxExposureStops);
        const float scale = std::exp2(stops) * brightness;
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
        const float power = std::max(gamma, ColorFilter::minGamma);
        const float slope = std::max(contrast, ColorFilter::minContrast);
        p.tone = colour::Curve([power, slope](float x) {
            float e = std::pow(colour::linearToSrgb(x), power);
            e = std::max(0.f, (e - 0.5f) * slope + 0.5f);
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
    if (grain != 0.f) {
        const QImage texture = grainImage.bitmap();
        if (!p.grainPlane.prepare(texture, width, height, SampledPlane::Mapping::tile))
            return nullptr;
        p.grainWidth = texture.width();
    }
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
    if (p.useGuide) {
        const QImage guide = depthImage.bitmap();
        if (!p.guide.prepare(guide, width, height, SampledPlane::Mapping::stretch))
            return nullptr;
        p.guideWidth = guide.width();
    }
    p.matte = filterIntensity;
    p.topDarken = topGradient;

    const bool identity = !p.useMatrix && !p.useTone && p.splitDx == 0 && p.grain == 0.f && p.scanLines == 0.f
                          && p.negative == 0.f && p.vignette == 0.f && !p.useGuide && p.matte == 0.f
                          && p.topDarken == 0.f;
    return std::make_unique<PreparedRowKernel<ColorPrepared, colorRow>>(std::move(p), identity);
}

} // namespace

namespace {

// What holds for a whole row.
struct RowSetup {
    float rowFactor = 1.f; // scan lines and top darkening
    float dy2 = 0.f;       // squared distance from the middle row, for the vignette
    const uchar* grainRow = nullptr;
    const uchar* guideRow = nullptr;
    bool partialGrade = false;
};

RowSetup setupRow(int y, const ColorPrepared& p)
{
    RowSetup r;
    if (p.scanLines != 0.f && ((y / std::max(1, p.scanPeriod / 2)) & 1))
        r.rowFactor *= 1.f - 0.5f * p.scanLines;
    const float yn = (float(y) + 0.5f) * p.invHeight;
    if (p.topDarken != 0.f && yn < 0.5f) {
        const float t = 1.f - yn * 2.f;
        r.rowFactor *= 1.f - 0.6f * p.topDarken * t * t;
    }
    const float dy = (yn - 0.5f) * 2.f;
    r.dy2 = dy * dy;
    r.grainRow = p.grain != 0.f ? p.grainPlane.rowFor(y) : nullptr;
    r.guideRow = p.useGuide ? p.guide.rowFor(y) : nullptr;
    r.partialGrade = (p.useMatrix || p.useTone) && p.intensity != 1.f;
    return r;
}

// Pixels [x0, x1) of a row, one at a time.
void colorPixels(const float* __restrict in, float* __restrict out, int width, int x0, int x1, const RowSetup& row,
                 const ColorPrepared& p)
{
    const float m0 = p.m[0], m1 = p.m[1], m2 = p.m[2], m3 = p.m[3], m4 = p.m[4], m5 = p.m[5], m6 = p.m[6],
                m7 = p.m[7], m8 = p.m[8];
    const int last = width - 1;

    for (int x = x0; x < x1; ++x) {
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
        if (row.partialGrade) {
            r = std::max(0.f, r0 + (r - r0) * p.intensity);
            g = std::max(0.f, g0 + (g - g0) * p.intensity);
            b = std::max(0.f, b0 + (b - b0) * p.intensity);
        }
        if (p.negative != 0.f) {
            r += (1.f - std::clamp(r, 0.f, 1.f) - r) * p.negative;
            g += (1.f - std::clamp(g, 0.f, 1.f) - g) * p.negative;
            b += (1.f - std::clamp(b, 0.f, 1.f) - b) * p.negative;
        }
        if (row.grainRow) {
            const float n =
                (float(row.grainRow[p.grainPlane.columns()[x]]) * (1.f / 255.f) - 0.5f) * p.grain * 0.5f;
            r = std::max(0.f, r * (1.f + n) + 0.02f * n);
            g = std::max(0.f, g * (1.f + n) + 0.02f * n);
            b = std::max(0.f, b * (1.f + n) + 0.02f * n);
        }
        if (row.guideRow) {
            const float gv = float(row.guideRow[p.guide.columns()[x]]) * (1.f / 255.f);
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
        float f = row.rowFactor;
        if (p.vignette != 0.f) {
            const float t = std::clamp((p.vignetteDx2[size_t(x)] + row.dy2 - 0.3f) * (1.f / 1.7f), 0.f, 1.f);
            f *= 1.f - p.vignette * t * t;
        }
        f *= a;
        out[4 * x] = r * f;
        out[4 * x + 1] = g * f;
        out[4 * x + 2] = b * f;
        out[4 * x + 3] = a;
    }
}

#if defined(__x86_64__)
// Eight pixels at a time on channel planes. Every step is the
// scalar loop's operation in the same order (no fused multiply-adds), and
// the min/max operands are ordered so NaN and -0 come out as std::max and
// std::clamp give them, so both forms produce the same floats.

// True when all eight alphas are 1: dividing by them changes nothing, and
// photographs are opaque nearly everywhere, so the division is skipped.
__attribute__((target("avx2"))) inline bool opaque(__m256 a)
{
    return _mm256_movemask_ps(_mm256_cmp_ps(a, _mm256_set1_ps(1.f), _CMP_EQ_OQ)) == 0xFF;
}

// c / a where a > 0, else 0 (straight()).
__attribute__((target("avx2"))) inline __m256 straightOf(__m256 c, __m256 a)
{
    if (opaque(a))
        return c;
    return _mm256_and_ps(_mm256_cmp_ps(a, _mm256_setzero_ps(), _CMP_GT_OQ), _mm256_div_ps(c, a));
}

// Channel `k` of the pixels at `index`, unpremultiplied.
__attribute__((target("avx2"))) inline __m256 straightAt(const float* row, __m256i index, int k)
{
    const __m256i offset = _mm256_slli_epi32(index, 2);
    return straightOf(_mm256_i32gather_ps(row + k, offset, 4), _mm256_i32gather_ps(row + 3, offset, 4));
}

// v + (1 - clamp(v, 0, 1) - v) * amount.
__attribute__((target("avx2"))) inline __m256 towardsInverse(__m256 v, __m256 amount)
{
    const __m256 one = _mm256_set1_ps(1.f);
    const __m256 inverse = _mm256_sub_ps(one, pixelPlanes::clamp(v, _mm256_setzero_ps(), one));
    return _mm256_add_ps(v, _mm256_mul_ps(_mm256_sub_ps(inverse, v), amount));
}

// Bytes row[columns[0 .. 8)] as floats, from a plane row of `planeWidth`
// bytes. Where the eight columns lie within eight bytes of each other (a
// guide stretched up, a texture between its tile seams) one 8-byte load
// and a lane permutation replace eight separate reads.
__attribute__((target("avx2"))) inline __m256 bytesAt(const uchar* row, const int* columns, int planeWidth)
{
    const int first = columns[0];
    if (first + 8 <= planeWidth) {
        const __m256i offsets = _mm256_sub_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(columns)),
                                                 _mm256_set1_epi32(first));
        const __m256i outside = _mm256_or_si256(_mm256_cmpgt_epi32(offsets, _mm256_set1_epi32(7)),
                                                _mm256_cmpgt_epi32(_mm256_setzero_si256(), offsets));
        if (_mm256_testz_si256(outside, outside)) {
            const __m256i bytes =
                _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + first)));
            return _mm256_cvtepi32_ps(_mm256_permutevar8x32_epi32(bytes, offsets));
        }
    }
    return _mm256_cvtepi32_ps(_mm256_setr_epi32(row[columns[0]], row[columns[1]], row[columns[2]], row[columns[3]],
                                                row[columns[4]], row[columns[5]], row[columns[6]],
                                                row[columns[7]]));
}

// The pixels of a row in blocks of eight; returns how many it did (the
// rest is left to colorPixels).
__attribute__((target("avx2"))) int colorPixelsAvx2(const float* __restrict in, float* __restrict out, int width,
                                                    const RowSetup& row, const ColorPrepared& p)
{
    const __m256 zero = _mm256_setzero_ps(), one = _mm256_set1_ps(1.f);
    __m256 m[9];
    for (int k = 0; k < 9; ++k)
        m[k] = _mm256_set1_ps(p.m[k]);
    const __m256 intensity = _mm256_set1_ps(p.intensity), negative = _mm256_set1_ps(p.negative);
    const __m256 byteUnit = _mm256_set1_ps(1.f / 255.f), half = _mm256_set1_ps(0.5f);
    const __m256 grain = _mm256_set1_ps(p.grain), grainLift = _mm256_set1_ps(0.02f);
    const __m256 backgroundStep = _mm256_set1_ps(p.background - 1.f), glare = _mm256_set1_ps(0.5f * p.glare);
    const __m256 glareR = _mm256_set1_ps(p.glareRGB[0]), glareG = _mm256_set1_ps(p.glareRGB[1]),
                 glareB = _mm256_set1_ps(p.glareRGB[2]);
    const float liftValue = 0.08f * p.matte;
    const __m256 lift = _mm256_set1_ps(liftValue), keep = _mm256_set1_ps(1.f - liftValue);
    const __m256 rowFactor = _mm256_set1_ps(row.rowFactor), vignette = _mm256_set1_ps(p.vignette);
    const __m256 dy2 = _mm256_set1_ps(row.dy2), vignetteStart = _mm256_set1_ps(0.3f),
                 vignetteScale = _mm256_set1_ps(1.f / 1.7f);
    const int last = width - 1;
    const __m256i lastIndex = _mm256_set1_epi32(last), zeroIndex = _mm256_setzero_si256();
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const int d = p.splitDx;
    const bool radial = p.splitType >= 2;
    const int* grainColumns = row.grainRow ? p.grainPlane.columns() : nullptr;
    const int* guideColumns = row.guideRow ? p.guide.columns() : nullptr;

    // The row goes in chunks through three passes over channel planes kept
    // on the stack: unpremultiply and matrix, the tone look-ups (a tight
    // loop of independent table reads, which is what they need to overlap),
    // then everything else.
    constexpr int chunk = 64;
    alignas(32) float planes[7][chunk]; // r, g, b, alpha, and r, g, b before the grade
    const int blocks = width / 8 * 8;
    for (int start = 0; start < blocks; start += chunk) {
        const int end = std::min(blocks, start + chunk);
        for (int x = start; x < end; x += 8) {
            __m256 c[4];
            pixelPlanes::load(in + 4 * x, c);
            const __m256 a = c[3];
            __m256 r, g, b;
            if (d == 0 && opaque(a)) {
                r = c[0];
                g = c[1];
                b = c[2];
            } else if (d == 0) {
                const __m256 inv = _mm256_div_ps(one, a);
                r = _mm256_mul_ps(c[0], inv);
                g = _mm256_mul_ps(c[1], inv);
                b = _mm256_mul_ps(c[2], inv);
            } else {
                // The two shifted channels, read at x - d and x + d (clamped to the row).
                __m256 shiftedA, shiftedB;
                const int kb = p.splitType == 1 ? 1 : 2;
                if (!radial && x - d >= 0 && x + 7 - d <= last && x + d >= 0 && x + 7 + d <= last) {
                    __m256 s[4];
                    pixelPlanes::load(in + 4 * (x - d), s);
                    shiftedA = straightOf(s[0], s[3]);
                    pixelPlanes::load(in + 4 * (x + d), s);
                    shiftedB = straightOf(s[kb], s[3]);
                } else {
                    const __m256i xs = _mm256_add_epi32(_mm256_set1_epi32(x), lanes);
                    __m256i dv = _mm256_set1_epi32(d);
                    if (radial)
                        dv = _mm256_cvttps_epi32(
                            _mm256_mul_ps(_mm256_set1_ps(p.splitGrowth),
                                          _mm256_cvtepi32_ps(_mm256_sub_epi32(xs, _mm256_set1_epi32(width / 2)))));
                    const __m256i xa =
                        _mm256_max_epi32(zeroIndex, _mm256_min_epi32(lastIndex, _mm256_sub_epi32(xs, dv)));
                    const __m256i xb =
                        _mm256_max_epi32(zeroIndex, _mm256_min_epi32(lastIndex, _mm256_add_epi32(xs, dv)));
                    shiftedA = straightAt(in, xa, 0);
                    shiftedB = straightAt(in, xb, kb);
                }
                r = shiftedA;
                if (kb == 1) {
                    g = shiftedB;
                    b = straightOf(c[2], a);
                } else {
                    g = straightOf(c[1], a);
                    b = shiftedB;
                }
            }
            const int i = x - start;
            _mm256_store_ps(planes[3] + i, a);
            if (row.partialGrade) {
                _mm256_store_ps(planes[4] + i, r);
                _mm256_store_ps(planes[5] + i, g);
                _mm256_store_ps(planes[6] + i, b);
            }
            if (p.useMatrix) {
                const __m256 nr = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(m[0], r), _mm256_mul_ps(m[1], g)),
                                                _mm256_mul_ps(m[2], b));
                const __m256 ng = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(m[3], r), _mm256_mul_ps(m[4], g)),
                                                _mm256_mul_ps(m[5], b));
                const __m256 nb = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(m[6], r), _mm256_mul_ps(m[7], g)),
                                                _mm256_mul_ps(m[8], b));
                r = pixelPlanes::maxOfValueAndZero(nr);
                g = pixelPlanes::maxOfValueAndZero(ng);
                b = pixelPlanes::maxOfValueAndZero(nb);
            }
            _mm256_store_ps(planes[0] + i, r);
            _mm256_store_ps(planes[1] + i, g);
            _mm256_store_ps(planes[2] + i, b);
        }
        if (p.useTone) {
            for (int k = 0; k < 3; ++k)
                for (int i = 0; i < end - start; i += 8)
                    _mm256_store_ps(planes[k] + i, toneAvx2::curve(_mm256_load_ps(planes[k] + i), p.tone));
        }
        for (int x = start; x < end; x += 8) {
            const int i = x - start;
            __m256 r = _mm256_load_ps(planes[0] + i), g = _mm256_load_ps(planes[1] + i),
                   b = _mm256_load_ps(planes[2] + i);
            const __m256 a = _mm256_load_ps(planes[3] + i);
            const __m256 live = _mm256_cmp_ps(a, zero, _CMP_GT_OQ);
            if (row.partialGrade) {
                const __m256 r0 = _mm256_load_ps(planes[4] + i), g0 = _mm256_load_ps(planes[5] + i),
                             b0 = _mm256_load_ps(planes[6] + i);
                r = pixelPlanes::maxOfZeroAndValue(_mm256_add_ps(r0, _mm256_mul_ps(_mm256_sub_ps(r, r0), intensity)));
                g = pixelPlanes::maxOfZeroAndValue(_mm256_add_ps(g0, _mm256_mul_ps(_mm256_sub_ps(g, g0), intensity)));
                b = pixelPlanes::maxOfZeroAndValue(_mm256_add_ps(b0, _mm256_mul_ps(_mm256_sub_ps(b, b0), intensity)));
            }
            if (p.negative != 0.f) {
                r = towardsInverse(r, negative);
                g = towardsInverse(g, negative);
                b = towardsInverse(b, negative);
            }
            if (grainColumns) {
                const __m256 level = _mm256_mul_ps(bytesAt(row.grainRow, grainColumns + x, p.grainWidth), byteUnit);
                const __m256 n = _mm256_mul_ps(_mm256_mul_ps(_mm256_sub_ps(level, half), grain), half);
                const __m256 scale = _mm256_add_ps(one, n), offset = _mm256_mul_ps(grainLift, n);
                r = pixelPlanes::maxOfZeroAndValue(_mm256_add_ps(_mm256_mul_ps(r, scale), offset));
                g = pixelPlanes::maxOfZeroAndValue(_mm256_add_ps(_mm256_mul_ps(g, scale), offset));
                b = pixelPlanes::maxOfZeroAndValue(_mm256_add_ps(_mm256_mul_ps(b, scale), offset));
            }
            if (guideColumns) {
                const __m256 gv = _mm256_mul_ps(bytesAt(row.guideRow, guideColumns + x, p.guideWidth), byteUnit);
                const __m256 bg = _mm256_add_ps(one, _mm256_mul_ps(backgroundStep, _mm256_sub_ps(one, gv)));
                const __m256 glow = _mm256_mul_ps(_mm256_mul_ps(glare, gv), gv);
                r = _mm256_add_ps(_mm256_mul_ps(r, bg), _mm256_mul_ps(glow, glareR));
                g = _mm256_add_ps(_mm256_mul_ps(g, bg), _mm256_mul_ps(glow, glareG));
                b = _mm256_add_ps(_mm256_mul_ps(b, bg), _mm256_mul_ps(glow, glareB));
            }
            if (p.matte != 0.f) {
                r = _mm256_add_ps(lift, _mm256_mul_ps(r, keep));
                g = _mm256_add_ps(lift, _mm256_mul_ps(g, keep));
                b = _mm256_add_ps(lift, _mm256_mul_ps(b, keep));
            }
            __m256 f = rowFactor;
            if (p.vignette != 0.f) {
                const __m256 dx2 = _mm256_loadu_ps(p.vignetteDx2.data() + x);
                const __m256 t = pixelPlanes::clamp(
                    _mm256_mul_ps(_mm256_sub_ps(_mm256_add_ps(dx2, dy2), vignetteStart), vignetteScale), zero, one);
                f = _mm256_mul_ps(f, _mm256_sub_ps(one, _mm256_mul_ps(_mm256_mul_ps(vignette, t), t)));
            }
            f = _mm256_mul_ps(f, a);
            pixelPlanes::store(out + 4 * x, _mm256_and_ps(live, _mm256_mul_ps(r, f)),
                               _mm256_and_ps(live, _mm256_mul_ps(g, f)), _mm256_and_ps(live, _mm256_mul_ps(b, f)),
                               _mm256_and_ps(live, a));
        }
    }
    return blocks;
}

#endif

} // namespace

void colorRowScalar(const float* __restrict in, float* __restrict out, int width, int y, const ColorPrepared& p)
{
    colorPixels(in, out, width, 0, width, setupRow(y, p), p);
}

void colorRow(const float* __restrict in, float* __restrict out, int width, int y, const ColorPrepared& p)
{
    const RowSetup row = setupRow(y, p);
    int x = 0;
#if defined(__x86_64__)
    if (pixelPlanes::available())
        x = colorPixelsAvx2(in, out, width, row, p);
#endif
    colorPixels(in, out, width, x, width, row, p);
}

KernelEntry ColorFilter::kernelEntry()
{
    KernelEntry e;
    e.name = QString::fromLatin1(functionName);
    e.kind = KernelKind::perPixel;
    e.prepare = prepareColor;
    return e;
}
