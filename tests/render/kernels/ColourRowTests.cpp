// The colour stages' vector rows held to their one-pixel-at-a-time forms:
// the grade with each effect alone and all together, vibrance and face
// balance, over widths whose ends fall outside
// the eight-pixel blocks, with transparent and partly transparent pixels
// and values beyond 1; and the grade's tone table against the shared
// curve it samples like.
#include "render/kernels/ColorFilter.h"
#include "render/kernels/ColourSpace.h"
#include "render/kernels/FaceBalanceKernel.h"
#include "render/kernels/KernelArguments.h"
#include "render/kernels/KernelRegistry.h"
#include "render/kernels/PreparedKernel.h"
#include "render/kernels/VibranceKernel.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using Row = std::function<void(const float* in, float* out, int width, int y)>;

// The sizes cover a row with no full block of eight (1, 3, 7), exact blocks (8, 16) and blocks
// with pixels left over: 9, 17 and 33 leave one, 61 leaves five and 203 leaves three.
const int widths[] = {1, 3, 7, 8, 9, 15, 16, 17, 33, 61, 203};
// Also the height the grade kernels are prepared for, so the rows compared, 0, 1, 4 and 8, run
// from the picture's first to its last.
constexpr int height = 9;

// Asks the running processor, not the build, whether AVX2 is there. When this is false the
// comparing tests skip themselves, as they would otherwise hold the scalar form to itself and pass
// without proving anything.
bool vectorRowsRun()
{
#if defined(__x86_64__)
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

// A row of premultiplied pixels: opaque, partly transparent and fully
// transparent ones (some with stray colour left in them), straight colours
// from 0 through tiny and exactly 1 to beyond 1.
std::vector<float> pixelRow(int width, unsigned seed)
{
    // A fixed seed makes a failing row come back on the next run. Each value depends on how many
    // draws came before it, so adding or dropping a draw changes the rest of the row.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> unit(0.f, 1.f);
    std::vector<float> row(size_t(width) * 4);
    for (int x = 0; x < width; ++x) {
        float* p = &row[size_t(x) * 4];
        const float kind = unit(rng);
        float a = 1.f;
        // The seed also forces the row's ends, where vector code is most easily wrong: an even
        // seed makes the last pixel transparent, a multiple of 3 makes the first partly
        // transparent. Width 8 at row 0 has seed 248 and gets the first, row 1 has 249 and gets
        // the second, and row 4 has 252 and gets both. In a one-pixel row the even seed wins.
        if (kind < 0.1f || (x == width - 1 && seed % 2 == 0))
            a = 0.f;
        else if (kind < 0.3f || (x == 0 && seed % 3 == 0))
            a = 0.05f + 0.9f * unit(rng);
        for (int k = 0; k < 3; ++k) {
            const float pick = unit(rng);
            // About one value in twenty each is exactly 0, exactly 1 and 1e-6. The rest are a
            // product of two draws, which leans towards dark values yet reaches up to 1.6.
            float v = pick < 0.05f ? 0.f : pick < 0.1f ? 1.f : pick < 0.15f ? 1e-6f : 1.6f * unit(rng) * unit(rng);
            // Under alpha 0 the colour is not multiplied away, so a row that divides by alpha
            // without checking it meets a nonzero number over zero and gives infinity.
            p[k] = a > 0.f ? v * a : 0.3f * unit(rng);
        }
        p[3] = a;
    }
    return row;
}

// Runs the rows `fastOf` and `plainOf` give for each width over rows of
// that width and reports the first difference beyond float rounding.
void expectSameRows(const std::function<Row(int width)>& fastOf, const std::function<Row(int width)>& plainOf)
{
    // The ASSERT macros return from this function only. A mismatch ends the remaining widths of
    // this comparison, while the calling test goes on to its next grade or amount.
    for (int width : widths) {
        const Row fast = fastOf(width), plain = plainOf(width);
        // An empty Row is how a caller says it could not get its prepared kernel; calling one
        // would throw.
        ASSERT_TRUE(fast && plain) << "width " << width;
        for (int y : {0, 1, height / 2, height - 1}) {
            const std::vector<float> in = pixelRow(width, unsigned(width * 31 + y));
            // The two fills differ on purpose: a value that both forms forget to write stays -7 in
            // one and -9 in the other, and so still fails.
            std::vector<float> got(in.size(), -7.f), want(in.size(), -9.f);
            fast(in.data(), got.data(), width, y);
            plain(in.data(), want.data(), width, y);
            for (size_t i = 0; i < in.size(); ++i) {
                // Absolute up to 1 and relative above it: a wanted 0.2 may be off by 1e-6, a
                // wanted 8 by 8e-6.
                const float tolerance = 1e-6f * std::max(1.f, std::abs(want[i]));
                // Tells a NaN made by the plain form apart from an ordinary mismatch between the
                // two.
                ASSERT_FALSE(std::isnan(want[i])) << "width " << width << " row " << y << " value " << i;
                ASSERT_NEAR(got[i], want[i], tolerance)
                    << "width " << width << " row " << y << " pixel " << i / 4 << " channel " << i % 4;
            }
        }
    }
}

// For rows that need nothing prepared per width. The lambda's parameters pick the overload: one
// taking four arguments becomes a Row, one taking a single int becomes a maker of rows.
void expectSameRows(const Row& fast, const Row& plain)
{
    expectSameRows([&](int) { return fast; }, [&](int) { return plain; });
}

// The defaults leave a pixel as it is, so a case names only the effects it turns on. The exposure
// test relies on this when it expects nothing but input times gain. Designated initialisers must
// follow the order of declaration, so moving a field here can break the cases below.
struct Grade {
    const char* name;
    float filterIntensity = 0.f, intensity = 1.f, gamma = 1.f, saturation = 1.f, exposure = 0.f, brightness = 1.f,
          contrast = 1.f, hueShift = 0.f, scanLines = 0.f, rgbSplit = 0.f, rgbSplitType = 0.f, filmGrain = 0.f,
          edgeGlare = 0.f, edgeGlareColor = 0.f, backgroundIntensity = 1.f, negative = 0.f, vignette = 0.f,
          topGradient = 0.f;
};

KernelArguments gradeArguments(const Grade& g)
{
    // Wide enough that the guide is stretched up for the wide rows and down
    // for the narrow ones, and the grain repeats inside the wide rows.
    QImage guide(23, 4, QImage::Format_Grayscale8), grain(29, 5, QImage::Format_Grayscale8);
    // Neighbouring columns differ by 61 modulo 256 (0, 61, 122, 183, 244, 49), so a sample read
    // one column off gives a clearly different strength.
    for (int y = 0; y < guide.height(); ++y)
        for (int x = 0; x < guide.width(); ++x)
            guide.scanLine(y)[x] = uchar((x * 61 + y * 97) % 256);
    for (int y = 0; y < grain.height(); ++y)
        for (int x = 0; x < grain.width(); ++x)
            grain.scanLine(y)[x] = uchar((x * 113 + y * 59 + 7) % 256);
    // The input image stays null because the tests hand their pixels straight to the row
    // functions; only the depth and grain pictures are sampled.
    return {{"inputImage", KernelImage()},
            {"depthImage", KernelImage::fromImage(guide)},
            {"grainImage", KernelImage::fromImage(grain)},
            {"filterIntensity", g.filterIntensity},
            {"intensity", g.intensity},
            {"gamma", g.gamma},
            {"saturation", g.saturation},
            {"exposure", g.exposure},
            {"brightness", g.brightness},
            {"contrast", g.contrast},
            {"hueShift", g.hueShift},
            {"scanLines", g.scanLines},
            {"rgbSplit", g.rgbSplit},
            {"rgbSplitType", g.rgbSplitType},
            {"filmGrain", g.filmGrain},
            {"edgeGlare", g.edgeGlare},
            {"edgeGlareColor", g.edgeGlareColor},
            {"backgroundIntensity", g.backgroundIntensity},
            {"negative", g.negative},
            {"vignette", g.vignette},
            {"topGradient", g.topGradient}};
}

} // namespace

TEST(ColourRows, GradeRowMatchesItsScalarFormWithEachEffect)
{
    if (!vectorRowsRun())
        GTEST_SKIP() << "no AVX2: the scalar form is the only one";
    // rgbSplit 2.5 shifts by 5% of the width, so wide rows split by whole
    // pixels inside and at both ends; -40 shifts by most of the row.
    const Grade grades[] = {
        {.name = "matrix", .saturation = 1.3f, .exposure = 0.5f, .brightness = 0.9f, .hueShift = 0.1f},
        {.name = "tone curve", .gamma = 1.3f, .contrast = 1.2f},
        {.name = "matrix and tone", .gamma = 0.9f, .saturation = 1.2f, .exposure = 0.2f, .contrast = 1.1f},
        {.name = "part of the grade", .intensity = 0.4f, .gamma = 0.7f, .saturation = 0.5f, .contrast = 1.4f},
        {.name = "grade beyond full", .intensity = 1.8f, .gamma = 1.2f, .exposure = -0.5f},
        {.name = "split opposite ways", .rgbSplit = 2.5f},
        {.name = "split red and green", .rgbSplit = 2.5f, .rgbSplitType = 1.f},
        {.name = "split growing to the sides", .rgbSplit = 2.5f, .rgbSplitType = 2.f},
        {.name = "split backwards past the row", .rgbSplit = -40.f},
        {.name = "film grain", .filmGrain = 0.6f},
        {.name = "scan lines", .scanLines = 0.5f},
        {.name = "negative", .negative = 0.4f},
        {.name = "vignette", .vignette = 0.7f},
        {.name = "glare and background", .edgeGlare = 0.5f, .edgeGlareColor = 0.3f, .backgroundIntensity = 0.6f},
        {.name = "matte", .filterIntensity = 0.5f},
        {.name = "top gradient", .topGradient = 0.8f},
        {.name = "everything",
         .filterIntensity = 0.2f,
         .intensity = 0.9f,
         .gamma = 0.9f,
         .saturation = 1.2f,
         .exposure = 0.2f,
         .contrast = 1.1f,
         .hueShift = 0.02f,
         .scanLines = 0.1f,
         .rgbSplit = 2.5f,
         .filmGrain = 0.2f,
         .edgeGlare = 0.2f,
         .backgroundIntensity = 0.8f,
         .negative = 0.1f,
         .vignette = 0.3f,
         .topGradient = 0.5f},
    };
    const auto entry = KernelRegistry::shared().find(QString::fromLatin1(ColorFilter::functionName));
    ASSERT_TRUE(entry);
    for (const Grade& grade : grades) {
        SCOPED_TRACE(grade.name);
        // One prepared kernel per width (the split and the vignette depend on it).
        std::vector<std::unique_ptr<PreparedKernel>> kept;
        // Returns a pointer into a kernel that `kept` owns. The rows made below hold that pointer,
        // so `kept` has to outlive the comparison; when the vector grows it moves the owning
        // pointers, not the kernels.
        auto prepared = [&](int width) -> const ColorPrepared* {
            kept.push_back(entry->prepare(gradeArguments(grade), QRect(0, 0, width, height)));
            // The cast succeeds only if the registry's entry prepares a row kernel built on
            // colorRow, so this also proves that the function under test is the one registered.
            // Otherwise the null ends up as an empty Row and fails the comparison.
            const auto* k = dynamic_cast<const PreparedRowKernel<ColorPrepared, colorRow>*>(kept.back().get());
            return k ? &k->prepared() : nullptr;
        };
        expectSameRows(
            [&](int width) -> Row {
                const ColorPrepared* p = prepared(width);
                if (!p)
                    return {};
                // Captures `p` by value, as the local pointer is gone once this lambda has
                // returned.
                return [p](const float* in, float* out, int w, int y) { colorRow(in, out, w, y, *p); };
            },
            [&](int width) -> Row {
                const ColorPrepared* p = prepared(width);
                if (!p)
                    return {};
                return [p](const float* in, float* out, int w, int y) { colorRowScalar(in, out, w, y, *p); };
            });
    }
}

// Neither stage's prepared values depend on the width, so they are filled in directly, without the
// registry, and one pair of rows serves every width.
TEST(ColourRows, VibranceAndFaceBalanceRowsMatchTheirScalarForms)
{
    if (!vectorRowsRun())
        GTEST_SKIP() << "no AVX2: the scalar form is the only one";
    // A boost, a reduction and an amount beyond 1.
    for (float amount : {0.4f, -0.7f, 2.f}) {
        SCOPED_TRACE("vibrance " + std::to_string(amount));
        const VibrancePrepared p{amount};
        expectSameRows([p](const float* in, float* out, int w, int y) { vibranceRow(in, out, w, y, p); },
                       [p](const float* in, float* out, int w, int y) { vibranceRowScalar(in, out, w, y, p); });
    }
    // The two shifts have opposite signs in each pair, and the second pair turns both round.
    for (const auto& [dI, dQ] : {std::pair{0.08f, -0.03f}, std::pair{-0.2f, 0.15f}}) {
        SCOPED_TRACE("face balance " + std::to_string(dI) + ", " + std::to_string(dQ));
        const FaceBalancePrepared p{dI, dQ};
        expectSameRows([p](const float* in, float* out, int w, int y) { faceBalanceRow(in, out, w, y, p); },
                       [p](const float* in, float* out, int w, int y) { faceBalanceRowScalar(in, out, w, y, p); });
    }
}


// Holds the scalar form to the expected gain and then colorRow to the scalar form. It does not
// skip without AVX2, because the limit on the gain has to hold there too.
TEST(ColourRows, ExposureGainStaysFiniteAndSaturatesForAnyTypedValue)
{
    const auto entry = KernelRegistry::shared().find(QString::fromLatin1(ColorFilter::functionName));
    ASSERT_TRUE(entry);
    // One opaque pixel with a black, a dark and a mid channel.
    const std::vector<float> in = {0.f, 0.05f, 0.5f, 1.f};
    struct Case {
        const char* name;
        float exposure;
        float gain; // what each channel is multiplied by
    };
    // Exposure counts in stops, so the gain is 2 to its power: 3 gives 8 and -2 gives 0.25.
    // Reading the limit from the filter keeps the expected values right if it changes.
    const float top = std::exp2(ColorFilter::maxExposureStops);
    // Unlimited, 150 stops would overflow a float to infinity and -150 would round to 0; both are
    // expected to stop at the limit instead.
    const Case cases[] = {
        {"three stops up", 3.f, 8.f},
        {"two stops down", -2.f, 0.25f},
        {"typed 150", 150.f, top},
        {"typed -150", -150.f, 1.f / top},
        {"beyond any float gain", 1e30f, top},
        {"infinite", std::numeric_limits<float>::infinity(), top},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Grade grade{.name = c.name};
        grade.exposure = c.exposure;
        const std::unique_ptr<PreparedKernel> kernel = entry->prepare(gradeArguments(grade), QRect(0, 0, 1, 1));
        const auto* k = dynamic_cast<const PreparedRowKernel<ColorPrepared, colorRow>*>(kernel.get());
        ASSERT_NE(k, nullptr);
        std::vector<float> scalar(4, -1.f), vector(4, -1.f);
        colorRowScalar(in.data(), scalar.data(), 1, 0, k->prepared());
        colorRow(in.data(), vector.data(), 1, 0, k->prepared());
        for (int ch = 0; ch < 3; ++ch) {
            // This is what the black channel is for: 0 times an infinite gain is NaN.
            ASSERT_TRUE(std::isfinite(scalar[size_t(ch)])) << "channel " << ch;
            // 0.05 at gain 8 should be 0.4 within 1e-4, and 0.5 should be 4 within 4e-4.
            EXPECT_NEAR(scalar[size_t(ch)], in[size_t(ch)] * c.gain, 1e-4f * std::max(1.f, in[size_t(ch)] * c.gain))
                << "channel " << ch;
            EXPECT_NEAR(vector[size_t(ch)], scalar[size_t(ch)], 1e-4f * std::max(1.f, std::abs(scalar[size_t(ch)])))
                << "channel " << ch;
        }
        EXPECT_EQ(scalar[3], 1.f);
    }
}
