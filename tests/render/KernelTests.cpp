// The kernel family: golden values of each kernel on tiny pictures against
// independent formulas, the argument lists the filters hand over, and the
// fatal missing kernel (KernelWalkTests walks every kernel with the checks
// that hold for all of them).
#include "RenderTestSupport.h"

#include "render/RenderContext.h"
#include "render/RenderPlan.h"
#include "render/kernels/BuiltinFilter.h"
#include "render/kernels/ColorFilter.h"
#include "render/kernels/ColourSpace.h"
#include "render/kernels/FilmGrainFilter.h"
#include "render/kernels/FloatImage.h"
#include "render/kernels/KernelRegistry.h"
#include "render/kernels/LUTFilter.h"
#include "render/kernels/SampledPlane.h"
#include "render/kernels/SkyFilter.h"

#include "support/TestEnvironment.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <vector>

using namespace render_test;

namespace {

using Build = std::function<KernelImage(const KernelImage& in, const KernelRegistry&)>;

KernelImage builtin(const char* name, KernelArguments params, const KernelRegistry& r)
{
    return BuiltinFilter(QString::fromLatin1(name), std::move(params), r).outputImage();
}

class KernelTest : public testing_support::ServicesTest {};

// Expected 8-bit value of a linear-light result.
int enc(float linear) { return int(colour::encode8(linear)); }
float lin(int v) { return colour::decodeTable()[size_t(v)]; }

struct GoldenCase {
    const char* name;
    Build build;
    // Expected output channel (r, g, b order) from the input channel values.
    std::function<int(int r, int g, int b, int channel)> expected;
    int tolerance;
};

TEST_F(KernelTest, KernelsMatchIndependentFormulasOnTinyPictures)
{
    auto colourWith = [](std::function<void(OEImageProperties&)> set) -> Build {
        return [set](const KernelImage& in, const KernelRegistry& r) {
            ColorFilter f(r);
            f.inputImage = in;
            f.depthImage = KernelImage::fromImage(grey(2, 2, 128));
            f.topGradient = 0.f;
            set(f.ip);
            return f.outputImage();
        };
    };
    auto lutWith = [](std::function<void(float*)> grade, float intensity, bool multiply) -> Build {
        return [=](const KernelImage& in, const KernelRegistry& r) {
            LUTFilter f(r);
            f.inputImage = in;
            f.LUTImage = KernelImage::fromImage(lookUpTable(16, grade));
            f.filterIntensity = intensity;
            f.multiplyMode = multiply;
            return f.outputImage();
        };
    };
    const std::vector<GoldenCase> cases = {
        {"identity table", lutWith({}, 1.f, false), [](int r, int g, int b, int c) { return c == 0 ? r : c == 1 ? g : b; }, 1},
        {"inverting table", lutWith([](float* c) { for (int k = 0; k < 3; ++k) c[k] = 1 - c[k]; }, 1.f, false),
         [](int r, int g, int b, int c) { return 255 - (c == 0 ? r : c == 1 ? g : b); }, 2},
        {"half-strength channel swap",
         lutWith([](float* c) { std::swap(c[0], c[2]); }, 0.5f, false),
         [](int r, int, int b, int c) {
             return c == 1 ? -1 : enc(0.5f * lin(c == 0 ? r : b) + 0.5f * lin(c == 0 ? b : r));
         }, 2},
        {"multiply mode", lutWith({}, 1.f, true),
         [](int r, int g, int b, int c) { const float v = lin(c == 0 ? r : c == 1 ? g : b); return enc(v * v); }, 1},
        {"exposure +1", colourWith([](OEImageProperties& ip) { ip.exposure = 1; }),
         [](int r, int g, int b, int c) { return enc(2 * lin(c == 0 ? r : c == 1 ? g : b)); }, 1},
        {"negative", colourWith([](OEImageProperties& ip) { ip.negative = 1; }),
         [](int r, int g, int b, int c) { return enc(1 - lin(c == 0 ? r : c == 1 ? g : b)); }, 1},
        {"saturation 0", colourWith([](OEImageProperties& ip) { ip.saturation = 0; }),
         [](int r, int g, int b, int) {
             return enc(colour::lumaR * lin(r) + colour::lumaG * lin(g) + colour::lumaB * lin(b));
         }, 1},
        {"half turn of hue keeps grey", colourWith([](OEImageProperties& ip) { ip.hueShift = 0.5f; }),
         [](int r, int g, int b, int c) { return r == g && g == b ? (c == 0 ? r : -1) : -1; }, 1},
        {"tone curve", [](const KernelImage& in, const KernelRegistry& r) {
             return builtin("CIToneCurve",
                            {{"inputImage", in}, {"inputPoint0", KernelVector(0, 0)}, {"inputPoint1", KernelVector(0.25f, 0.25f)},
                             {"inputPoint2", KernelVector(0.5f, 0.7f)}, {"inputPoint3", KernelVector(0.75f, 0.75f)},
                             {"inputPoint4", KernelVector(1, 1)}}, r);
         },
         [](int r, int, int, int c) { return c == 0 && r == 128 ? int(std::lround(0.7f * 255)) : -1; }, 3},
        {"vibrance leaves grey", [](const KernelImage& in, const KernelRegistry& r) {
             return builtin("CIVibrance", {{"inputImage", in}, {"inputAmount", 1.f}}, r);
         },
         [](int r, int g, int b, int c) { return r == g && g == b ? (c == 0 ? r : g) : -1; }, 0},
        {"equal neutrals", [](const KernelImage& in, const KernelRegistry& r) {
             return builtin("CITemperatureAndTint", {{"inputImage", in}, {"inputNeutral", KernelVector(6500, 0)},
                                                     {"inputTargetNeutral", KernelVector(6500, 0)}}, r);
         },
         [](int r, int g, int b, int c) { return c == 0 ? r : c == 1 ? g : b; }, 0},
    };
    // Greys and colours, dark to bright.
    QImage photo(6, 1, QImage::Format_RGB32);
    const QRgb colours[] = {qRgb(0, 0, 0), qRgb(128, 128, 128), qRgb(255, 255, 255), qRgb(200, 40, 90),
                            qRgb(10, 220, 30), qRgb(3, 5, 250)};
    for (int x = 0; x < 6; ++x)
        photo.setPixel(x, 0, colours[x]);
    for (const GoldenCase& gc : cases) {
        SCOPED_TRACE(gc.name);
        const QImage out = runFused(gc.build(KernelImage::fromImage(photo), KernelRegistry::shared()), 0, 1);
        ASSERT_EQ(out.size(), photo.size());
        for (int x = 0; x < 6; ++x) {
            const QRgb in = photo.pixel(x, 0), o = out.pixel(x, 0);
            const int got[3] = {qRed(o), qGreen(o), qBlue(o)};
            for (int c = 0; c < 3; ++c) {
                const int want = gc.expected(qRed(in), qGreen(in), qBlue(in), c);
                if (want >= 0) {
                    EXPECT_NEAR(got[c], want, gc.tolerance) << "pixel " << x << " channel " << c;
                }
            }
        }
    }
}

TEST_F(KernelTest, TemperatureWarmsAndTintTurnsMagenta)
{
    const QImage photo = grey(2, 2, 160);
    auto run = [&](KernelVector neutral) {
        return runFused(builtin("CITemperatureAndTint",
                                {{"inputImage", KernelImage::fromImage(photo)}, {"inputNeutral", neutral},
                                 {"inputTargetNeutral", KernelVector(6500, 0)}},
                                KernelRegistry::shared()),
                        0, 1)
            .pixel(0, 0);
    };
    const QRgb warm = run(KernelVector(9500, 0));
    EXPECT_GT(qRed(warm), qBlue(warm) + 10);
    const QRgb cool = run(KernelVector(3500, 0));
    EXPECT_LT(qRed(cool), qBlue(cool) - 10);
    const QRgb magenta = run(KernelVector(6500, 100));
    EXPECT_LT(qGreen(magenta), qRed(magenta));
    EXPECT_LT(qGreen(magenta), qBlue(magenta));
}

TEST_F(KernelTest, UnsharpMaskKeepsFlatAreasAndOvershootsEdges)
{
    QImage photo(12, 6, QImage::Format_RGB32);
    photo.fill(qRgb(100, 100, 100));
    for (int y = 0; y < 6; ++y)
        for (int x = 6; x < 12; ++x)
            photo.setPixel(x, y, qRgb(180, 180, 180));
    const QImage out = runFused(builtin("CIUnsharpMask",
                                        {{"inputImage", KernelImage::fromImage(photo)}, {"inputRadius", 1.0},
                                         {"inputIntensity", 1.f}},
                                        KernelRegistry::shared()),
                                0, 1);
    EXPECT_EQ(qRed(out.pixel(0, 3)), 100);
    EXPECT_EQ(qRed(out.pixel(11, 3)), 180);
    EXPECT_LT(qRed(out.pixel(5, 3)), 100);
    EXPECT_GT(qRed(out.pixel(6, 3)), 180);
}

// At intensity −1 the unsharp mask gives its blur itself (v − (v − blur)):
// a Gaussian with clamped edges, computed here independently in linear
// light, for pictures narrower and wider than the kernel, banded and not.
TEST_F(KernelTest, UnsharpMaskBlurIsTheClampedGaussian)
{
    const double radius = 1.5;
    const int h = int(std::ceil(3.0 * radius - 0.5));
    std::vector<double> weights;
    double total = 0;
    for (int i = -h; i <= h; ++i) {
        weights.push_back(std::exp(-0.5 * double(i * i) / (radius * radius)));
        total += weights.back();
    }
    for (double& w : weights)
        w /= total;

    for (const QSize size : {QSize(5, 4), QSize(9, 9), QSize(37, 11)}) {
        QImage photo(size, QImage::Format_RGB32);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                photo.setPixel(x, y, qRgb((x * 53 + y * 31) % 256, (x * x * 7 + y * 13) % 256, (x * y * 29) % 256));
        auto linear = [&](int x, int y, int channel) {
            const QRgb p = photo.pixel(std::clamp(x, 0, size.width() - 1), std::clamp(y, 0, size.height() - 1));
            const int level = channel == 0 ? qRed(p) : channel == 1 ? qGreen(p) : qBlue(p);
            return double(colour::srgbToLinear(level / 255.f));
        };
        for (const int bandRows : {0, 2}) {
            const QImage out = runFused(builtin("CIUnsharpMask",
                                                {{"inputImage", KernelImage::fromImage(photo)},
                                                 {"inputRadius", radius},
                                                 {"inputIntensity", -1.f}},
                                                KernelRegistry::shared()),
                                        bandRows, 2);
            ASSERT_EQ(out.size(), size);
            int worst = 0;
            for (int y = 0; y < size.height(); ++y)
                for (int x = 0; x < size.width(); ++x)
                    for (int c = 0; c < 3; ++c) {
                        double blurred = 0;
                        for (int j = -h; j <= h; ++j)
                            for (int i = -h; i <= h; ++i)
                                blurred += weights[size_t(j + h)] * weights[size_t(i + h)] * linear(x + i, y + j, c);
                        const int expected = int(std::lround(255.0 * colour::linearToSrgb(float(blurred))));
                        const QRgb p = out.pixel(x, y);
                        const int got = c == 0 ? qRed(p) : c == 1 ? qGreen(p) : qBlue(p);
                        worst = std::max(worst, std::abs(got - expected));
                    }
            EXPECT_LE(worst, 1) << size.width() << "x" << size.height() << " bands of " << bandRows;
        }
    }
}

TEST_F(KernelTest, FilmGrainIsDeterministicUnbiasedAndFollowsTime)
{
    const QImage photo = grey(64, 64, 128);
    auto run = [&](float time) {
        FilmGrainFilter f(KernelRegistry::shared());
        f.inputImage = KernelImage::fromImage(photo);
        f.ip.filmGrain = 1.f;
        f.time = time;
        return runFused(f.outputImage(), 5, 4);
    };
    const QImage a = run(0), b = run(0), c = run(1);
    EXPECT_EQ(maxDifference(a, b), 0);
    EXPECT_GT(maxDifference(a, c), 0);
    double sum = 0;
    int spread = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            sum += qRed(a.pixel(x, y));
            spread = std::max(spread, std::abs(qRed(a.pixel(x, y)) - 128));
        }
    EXPECT_NEAR(sum / (64 * 64), 128.0, 2.0);
    EXPECT_GT(spread, 8);
}

TEST_F(KernelTest, GuidesAreSampledInTheirOwnNormalisedCoordinates)
{
    // A guide ramp of 10 columns read by a 70- and a 700-pixel-wide picture.
    QImage guide(10, 4, QImage::Format_Grayscale8);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 10; ++x)
            guide.scanLine(y)[x] = uchar(x * 25);
    SampledPlane small, large;
    ASSERT_TRUE(small.prepare(guide, 70, 7, SampledPlane::Mapping::stretch));
    ASSERT_TRUE(large.prepare(guide, 700, 70, SampledPlane::Mapping::stretch));
    for (int x = 0; x < 70; ++x)
        EXPECT_EQ(small.columns()[x], large.columns()[x * 10 + 5]) << x;
    EXPECT_EQ(small.rowFor(6), large.rowFor(65));
    // Textures are tiled at their own size instead.
    SampledPlane tiled;
    ASSERT_TRUE(tiled.prepare(guide, 25, 3, SampledPlane::Mapping::tile));
    EXPECT_EQ(tiled.columns()[23], 3);
}

TEST_F(KernelTest, FiltersHandTheirArgumentsInTheirFixedOrder)
{
    // A registry whose entries record what they are prepared with.
    std::vector<std::pair<QString, KernelArguments>> received;
    KernelRegistry recording;
    for (const QString& name : KernelRegistry::shared().names()) {
        KernelEntry e = *KernelRegistry::shared().find(name);
        e.prepare = [&received, inner = e.prepare, name](const KernelArguments& a, const QRect& r) {
            received.emplace_back(name, a);
            return inner(a, r);
        };
        recording.add(std::move(e));
    }
    RenderSnapshot s = snapshotOf(pattern(8, 6));
    OEImageProperties& ip = s.ip;
    ip.filterIntensity = 0.5f;
    ip.intensity = 0.11f, ip.gamma = 0.12f, ip.saturation = 0.13f, ip.exposure = 0.14f, ip.brightness = 0.15f;
    ip.contrast = 0.16f, ip.hueShift = 0.17f, ip.scanLines = 0.18f, ip.rgbSplit = 0.19f, ip.edgeGlare = 0.21f;
    ip.backgroundIntensity = 0.22f, ip.negative = 0.23f, ip.vignette = 0.24f, ip.topGradient = 0.25f;
    ip.filmGrain = 0.26f;
    s.rgbSplitType = 2.f;
    ip.clarity = 0.5f;
    ip.temperature = 0.5f, ip.tint = -0.2f;
    ASSERT_TRUE(preparePlan(renderChain(s, recording)));

    auto find = [&](const char* name) -> KernelArguments {
        for (const auto& [n, a] : received)
            if (n == QLatin1String(name))
                return a;
        ADD_FAILURE() << name << " not run";
        return {};
    };
    auto names = [](const KernelArguments& a) {
        QStringList n;
        for (const KernelArgument& x : a)
            n << x.name;
        return n;
    };
    auto numbers = [](const KernelArguments& a) {
        std::vector<float> n;
        for (const KernelArgument& x : a)
            if (!x.isImage())
                n.push_back(x.number());
        return n;
    };

    const KernelArguments lut = find("LUTKernel");
    EXPECT_EQ(names(lut), QStringList({"inputImage", "LUTImage", "filterIntensity", "multiplyMode"}));
    EXPECT_TRUE(std::holds_alternative<float>(lut[2].value));
    EXPECT_EQ(std::get<qint64>(lut[3].value), 0);
    EXPECT_EQ(lut[1].image().extent(), QRect(0, 0, 64, 64));

    const KernelArguments colourArgs = find("ColorFilter");
    EXPECT_EQ(names(colourArgs),
              QStringList({"inputImage", "depthImage", "grainImage", "filterIntensity", "intensity", "gamma",
                           "saturation", "exposure", "brightness", "contrast", "hueShift", "scanLines", "rgbSplit",
                           "rgbSplitType", "filmGrain", "edgeGlare", "edgeGlareColor", "backgroundIntensity",
                           "negative", "vignette", "topGradient"}));
    const std::vector<float> expected = {0.f,   0.11f, 0.12f, 0.13f, 0.14f, 0.15f, 0.16f, 0.17f, 0.18f,
                                         0.19f, 2.f,   0.26f, 0.21f, 0.f,   0.22f, 0.23f, 0.24f, 0.25f};
    EXPECT_EQ(numbers(colourArgs), expected);
    for (const KernelArgument& a : colourArgs)
        if (!a.isImage()) {
            EXPECT_TRUE(std::holds_alternative<float>(a.value)) << a.name.toStdString();
        }

    EXPECT_EQ(names(find("FilmGrainFilter")), QStringList({"inputImage", "filmGrain", "time"}));
    EXPECT_EQ(numbers(find("FilmGrainFilter")), std::vector<float>({0.26f, 0.f}));
    const KernelArguments tt = find("CITemperatureAndTint");
    EXPECT_FLOAT_EQ(tt[1].vector().v[0], 8000.f);
    EXPECT_FLOAT_EQ(tt[1].vector().v[1], -20.f);
    EXPECT_EQ(tt[2].vector(), KernelVector(6500.f, 0.f));
    const KernelArguments usm = find("CIUnsharpMask");
    EXPECT_EQ(std::get<double>(usm[1].value), 8 * 0.0005);
    EXPECT_FLOAT_EQ(std::get<float>(usm[2].value), 4.f);
    EXPECT_EQ(names(find("CIFaceBalance")),
              QStringList({"inputImage", "inputOrigI", "inputOrigQ", "inputStrength", "inputWarmth"}));
}

TEST_F(KernelTest, RegionsOfInterestFollowEachFiltersRule)
{
    LUTFilter lut(KernelRegistry::shared());
    lut.inputImage = KernelImage::fromImage(pattern(40, 30));
    lut.LUTImage = KernelImage::fromImage(lookUpTable(16));
    const KernelImage out = lut.outputImage();
    EXPECT_EQ(out.extent(), QRect(0, 0, 40, 30));
    EXPECT_EQ(out.regionOfInterest(0, QRect(3, 4, 5, 6)), QRect(3, 4, 5, 6));
    EXPECT_EQ(out.regionOfInterest(1, QRect(3, 4, 5, 6)), QRect(0, 0, 64, 64));

    ColorFilter colourFilter(KernelRegistry::shared());
    colourFilter.inputImage = lut.inputImage;
    colourFilter.depthImage = KernelImage::fromImage(grey(4, 4, 0));
    EXPECT_EQ(colourFilter.outputImage().regionOfInterest(2, QRect(1, 1, 2, 2)), QRect(1, 1, 2, 2));
    // Without an input image there is no output, and nothing else changes.
    ColorFilter empty(KernelRegistry::shared());
    EXPECT_TRUE(empty.outputImage().isNull());
    EXPECT_EQ(empty.topGradient, 1.f);
    EXPECT_EQ(empty.filterIntensity, 0.f);
    EXPECT_FALSE(empty.grainImage.isNull());
}

TEST(KernelDeathTest, AMissingKernelNameStopsTheProgramAtConstruction)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    KernelRegistry withoutTable;
    KernelRegistry full;
    registerCoreKernels(full);
    for (const QString& name : full.names())
        if (name != "LUTKernel")
            withoutTable.add(*full.find(name));
    EXPECT_DEATH({ LUTFilter filter(withoutTable); }, "LUTKernel");
    const KernelRegistry empty;
    EXPECT_DEATH({ SkyFilter filter(empty); }, "SkyFilter");
}

} // namespace
