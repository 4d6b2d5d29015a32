// The tone stages' row functions (tone curve, highlights and shadows, film
// grain) work on several pixels at a time; here each is held to a plain
// one-pixel-at-a-time form of its maths over odd widths and row ends,
// opaque rows, alpha 0, partial alpha and values outside [0, 1], and the
// three run together through the render executor on a translucent picture.
#include "render/RenderContext.h"
#include "render/RenderPlan.h"
#include "render/kernels/BuiltinFilter.h"
#include "render/kernels/ColourSpace.h"
#include "render/kernels/FilmGrainFilter.h"
#include "render/kernels/KernelRegistry.h"
#include "render/kernels/PreparedKernel.h"
#include "render/kernels/ToneCurveKernel.h"

#include "support/TestEnvironment.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

namespace {

// One pixel's result from the plain form: input pixel, output, x, y.
using PixelForm = std::function<void(const float* px, float* o, int x, int y)>;

struct CurvePoints {
    float xs[5], ys[5];
};

KernelArguments curveArguments(const CurvePoints& c)
{
    KernelArguments args{{"inputImage", KernelImage()}};
    for (int i = 0; i < 5; ++i)
        args.append({QStringLiteral("inputPoint%1").arg(i), KernelVector(c.xs[i], c.ys[i])});
    return args;
}

// The tone curve read pixel by pixel: unpremultiply, curve each colour
// channel through a table of the curve in linear light, premultiply.
PixelForm curveForm(const CurvePoints& c)
{
    const auto curve = std::make_shared<colour::Curve>([c](float x) {
        const float e = std::clamp(toneCurve::evaluate(c.xs, c.ys, colour::linearToSrgb(x)), 0.f, 1.f);
        return colour::srgbToLinear(e);
    });
    return [curve](const float* px, float* o, int, int) {
        const float a = px[3];
        o[3] = a;
        for (int k = 0; k < 3; ++k)
            o[k] = a > 0.f ? (*curve)(px[k] / a) * a : 0.f;
    };
}

// Highlights and shadows: one factor per pixel from the lightness of its luma.
PixelForm highlightShadowForm(float highlights, float shadows)
{
    return [=](const float* px, float* o, int, int) {
        const float a = px[3];
        o[3] = a;
        if (!(a > 0.f)) {
            o[0] = o[1] = o[2] = 0.f;
            return;
        }
        const float luma = (colour::lumaR * px[0] + colour::lumaG * px[1] + colour::lumaB * px[2]) / a;
        const float l = std::sqrt(std::clamp(luma, 0.f, 1.f));
        const float lift = 1.5f * shadows, pull = 1.5f * (1.f - highlights);
        float m = l + lift * l * (1.f - l) * (1.f - l);
        m = m - pull * m * m * (1.f - m);
        const float factor = l > 0.f ? (m * m) / (l * l) : 1.f;
        for (int k = 0; k < 3; ++k)
            o[k] = px[k] * factor;
    };
}

// Film grain: a hashed triangular noise per position, strongest in the mid tones.
PixelForm grainForm(float filmGrain, float time)
{
    quint32 seed;
    std::memcpy(&seed, &time, sizeof seed);
    const float amount = filmGrain * 0.25f;
    return [=](const float* px, float* o, int x, int y) {
        const quint32 h = grainHash(quint32(x), quint32(y), seed);
        const float n = (float(h & 0xffffu) + float(h >> 16)) / 65535.f - 1.f;
        const float a = px[3];
        const float luma = a > 0.f ? (colour::lumaR * px[0] + colour::lumaG * px[1] + colour::lumaB * px[2]) / a : 0.f;
        const float l = std::sqrt(std::clamp(luma, 0.f, 1.f));
        const float f = std::max(0.f, 1.f + n * amount * (0.35f + 2.6f * l * (1.f - l)));
        for (int k = 0; k < 3; ++k)
            o[k] = px[k] * f;
        o[3] = a;
    };
}

struct RowCase {
    const char* name;
    const char* kernel;
    KernelArguments arguments;
    PixelForm form;
};

std::vector<RowCase> rowCases()
{
    const CurvePoints lifted{{0, 0.25f, 0.5f, 0.75f, 1}, {0, 0.3f, 0.5f, 0.75f, 1}};
    const CurvePoints steep{{0, 0.25f, 0.5f, 0.75f, 1}, {0.1f, 0.05f, 0.6f, 0.95f, 0.9f}};
    auto highlightShadow = [](float highlights, float shadows) {
        return KernelArguments{
            {"inputImage", KernelImage()}, {"inputHighlightAmount", highlights}, {"inputShadowAmount", shadows}};
    };
    auto grain = [](float amount, float time) {
        return KernelArguments{{"inputImage", KernelImage()}, {"filmGrain", amount}, {"time", time}};
    };
    return {
        {"curve with a lifted quarter point", "CIToneCurve", curveArguments(lifted), curveForm(lifted)},
        {"curve that falls and rises", "CIToneCurve", curveArguments(steep), curveForm(steep)},
        {"highlights 0.7 shadows 0.3", "CIHighlightShadowAdjust", highlightShadow(0.7f, 0.3f),
         highlightShadowForm(0.7f, 0.3f)},
        {"highlights 0 shadows 1", "CIHighlightShadowAdjust", highlightShadow(0.f, 1.f), highlightShadowForm(0.f, 1.f)},
        {"grain 0.2 at time 0", "FilmGrainFilter", grain(0.2f, 0.f), grainForm(0.2f, 0.f)},
        {"full grain at time 3.7", "FilmGrainFilter", grain(1.f, 3.7f), grainForm(1.f, 3.7f)},
    };
}

// A row of premultiplied pixels with coverage 1, 0, partial and below 0
// (or, when `opaque`, 1 throughout), and colours (before premultiplying)
// of 0, 1, in between, above 1 and below 0, mixed so every position of a
// vector step sees each kind.
std::vector<float> mixedRow(int width, bool opaque)
{
    static const float alphas[] = {1.f, 0.f, 0.5f, 1.f / 255.f, 0.73f, 1.f, -0.25f, 1.f, 0.9f, 1.f, 0.02f};
    static const float specials[] = {0.f, 1.f, 1.6f, -0.2f, 1e-6f, 0.9999f, 3.f};
    std::vector<float> row(size_t(width) * 4);
    quint32 state = 12345u;
    for (int x = 0; x < width; ++x) {
        const float a = opaque ? 1.f : alphas[x % std::size(alphas)];
        for (int k = 0; k < 3; ++k) {
            state = state * 1664525u + 1013904223u;
            const float value = (x + k) % 5 == 0 ? specials[(x / 5 + k) % std::size(specials)]
                                                 : float(state >> 8) / float(1 << 24);
            row[size_t(4 * x + k)] = value * a;
        }
        row[size_t(4 * x + 3)] = a;
    }
    return row;
}

class ToneRowTest : public testing_support::ServicesTest {};

TEST_F(ToneRowTest, FastRowsMatchTheirOnePixelFormsAtEveryWidthAndRowEnd)
{
    constexpr float sentinel = -12345.f;
    for (const RowCase& c : rowCases()) {
        SCOPED_TRACE(c.name);
        const auto prepared = KernelRegistry::shared().find(c.kernel)->prepare(c.arguments, QRect(0, 0, 4032, 3024));
        ASSERT_TRUE(prepared);
        ASSERT_FALSE(prepared->isIdentity());
        for (int width : {1, 3, 7, 8, 9, 15, 16, 17, 23, 31, 33, 4032}) {
            for (int y : {0, 1, 3023}) {
                const std::vector<float> in = mixedRow(width, y == 1);
                // Two pixels of sentinel past the row's end must stay as they are.
                std::vector<float> out(in.size() + 8, sentinel);
                prepared->processRow(in.data(), out.data(), width, y);
                for (int x = 0; x < width; ++x) {
                    float want[4];
                    c.form(&in[size_t(4 * x)], want, x, y);
                    for (int k = 0; k < 4; ++k) {
                        const float got = out[size_t(4 * x + k)];
                        ASSERT_TRUE(std::isfinite(got)) << "width " << width << " y " << y << " x " << x << " k " << k;
                        ASSERT_NEAR(got, want[k], 1e-6f * std::max(1.f, std::abs(want[k])))
                            << "width " << width << " y " << y << " x " << x << " channel " << k;
                    }
                }
                for (size_t i = in.size(); i < out.size(); ++i)
                    ASSERT_EQ(out[i], sentinel) << "written past the row's end, width " << width;
            }
        }
    }
}

TEST_F(ToneRowTest, TheThreeStagesInARenderMatchTheOnePixelForms)
{
    // An odd-sized translucent picture through the real executor, banded and
    // threaded: tone curve, then highlights and shadows, then grain.
    QImage photo(37, 9, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x) {
            const int a = (x + 3 * y) % 4 == 0 ? 255 : (x * 7 + y * 31) % 256;
            photo.setPixel(x, y, qPremultiply(qRgba((x * 53) % 256, (y * 29 + x) % 256, (x * y * 11) % 256, a)));
        }
    const CurvePoints lifted{{0, 0.25f, 0.5f, 0.75f, 1}, {0, 0.3f, 0.5f, 0.75f, 1}};
    const KernelRegistry& library = KernelRegistry::shared();
    KernelArguments curve = curveArguments(lifted);
    curve[0].value = KernelImage::fromImage(photo);
    KernelImage recipe = BuiltinFilter(QString::fromLatin1(toneCurve::functionName), curve, library).outputImage();
    recipe = BuiltinFilter(QStringLiteral("CIHighlightShadowAdjust"),
                           {{"inputImage", recipe}, {"inputHighlightAmount", 0.7f}, {"inputShadowAmount", 0.3f}},
                           library)
                 .outputImage();
    FilmGrainFilter grain(library);
    grain.inputImage = recipe;
    grain.ip.filmGrain = 0.6f;
    grain.time = 2.5f;
    recipe = grain.outputImage();

    const auto plan = preparePlan(recipe);
    ASSERT_TRUE(plan);
    RenderContext context;
    context.setBandRows(2);
    context.setMaximumThreads(3);
    const QImage rendered = context.render(*plan);
    ASSERT_EQ(rendered.size(), photo.size());

    const PixelForm forms[] = {curveForm(lifted), highlightShadowForm(0.7f, 0.3f), grainForm(0.6f, 2.5f)};
    int worst = 0;
    for (int y = 0; y < photo.height(); ++y) {
        std::vector<float> row(size_t(photo.width()) * 4), next(row.size());
        colour::decodeRow(photo.constScanLine(y), row.data(), photo.width(), false);
        for (const PixelForm& form : forms) {
            for (int x = 0; x < photo.width(); ++x)
                form(&row[size_t(4 * x)], &next[size_t(4 * x)], x, y);
            row.swap(next);
        }
        std::vector<uchar> expected(size_t(photo.width()) * 4);
        colour::encodeRow(row.data(), expected.data(), photo.width());
        const uchar* got = rendered.convertToFormat(QImage::Format_ARGB32_Premultiplied).constScanLine(y);
        for (int i = 0; i < photo.width() * 4; ++i)
            worst = std::max(worst, std::abs(int(got[i]) - int(expected[size_t(i)])));
    }
    EXPECT_LE(worst, 1);
}

} // namespace
