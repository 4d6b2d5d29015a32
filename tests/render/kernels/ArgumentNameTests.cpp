// Every family's kernels read their arguments by name: the same list in
// another order prepares the same kernel (the same pixels), and a list whose
// argument carries another name is refused, as a short list is.
#include "../RenderTestSupport.h"

#include "render/kernels/FloatImage.h"
#include "render/kernels/KernelRegistry.h"
#include "render/kernels/LensFilter.h"
#include "render/kernels/PreparedKernel.h"
#include "render/kernels/ReflectionFilter.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

// Named, not anonymous: test sources are compiled in unity batches.
namespace argument_name_test {

using render_test::lookUpTable;
using render_test::pattern;

// The argument list a filter hands its kernel, the input picture included.
template <typename Filter, typename Set> KernelArguments filterArguments(Set set)
{
    Filter filter(KernelRegistry::shared());
    filter.inputImage = KernelImage::fromImage(pattern(5, 4));
    set(filter);
    return filter.outputImage().arguments();
}

struct NamedCase {
    const char* kernel;
    KernelArguments arguments;
};

// The render core's kernels and the element family's.
std::vector<NamedCase> coreAndElementCases()
{
    const KernelImage none;
    const KernelImage guide = KernelImage::fromImage(pattern(5, 4));
    const KernelImage grain = KernelImage::fromImage(pattern(3, 3));
    const KernelImage table = KernelImage::fromImage(lookUpTable(16, [](float c[3]) { std::swap(c[0], c[2]); }));
    return {
        {"LUTKernel",
         {{"inputImage", none}, {"LUTImage", table}, {"filterIntensity", 0.7f}, {"multiplyMode", qint64(0)}}},
        {"ColorFilter", {{"inputImage", none},      {"depthImage", guide},    {"grainImage", grain},
                         {"filterIntensity", 0.3f}, {"intensity", 0.9f},      {"gamma", 1.2f},
                         {"saturation", 1.3f},      {"exposure", 0.5f},       {"brightness", 1.1f},
                         {"contrast", 1.2f},        {"hueShift", 0.1f},       {"scanLines", 0.5f},
                         {"rgbSplit", 0.2f},        {"rgbSplitType", 1.f},    {"filmGrain", 0.5f},
                         {"edgeGlare", 0.5f},       {"edgeGlareColor", 0.3f}, {"backgroundIntensity", 0.5f},
                         {"negative", 0.3f},        {"vignette", 0.5f},       {"topGradient", 0.5f}}},
        {"FilmGrainFilter", {{"inputImage", none}, {"filmGrain", 0.5f}, {"time", 1.5f}}},
        {"SkyFilter", {{"inputImage", none}, {"maskImage", grain}, {"maskVisible", 1.0}}},
        {"CIFaceBalance",
         {{"inputImage", none},
          {"inputOrigI", 0.2f},
          {"inputOrigQ", 0.05f},
          {"inputStrength", 0.5f},
          {"inputWarmth", 0.7f}}},
        {"CITemperatureAndTint",
         {{"inputImage", none},
          {"inputNeutral", KernelVector(8000, 20)},
          {"inputTargetNeutral", KernelVector(6500, 0)}}},
        {"CIVibrance", {{"inputImage", none}, {"inputAmount", 0.8f}}},
        {"CIToneCurve",
         {{"inputImage", none},
          {"inputPoint0", KernelVector(0, 0.1f)},
          {"inputPoint1", KernelVector(0.25f, 0.2f)},
          {"inputPoint2", KernelVector(0.5f, 0.6f)},
          {"inputPoint3", KernelVector(0.75f, 0.8f)},
          {"inputPoint4", KernelVector(1, 0.9f)}}},
        {"CIHighlightShadowAdjust",
         {{"inputImage", none}, {"inputHighlightAmount", 0.7f}, {"inputShadowAmount", 0.3f}}},
        {"CIUnsharpMask", {{"inputImage", none}, {"inputRadius", 2.0}, {"inputIntensity", 0.5f}}},
        // The element family.
        {"ElementColorFilter",
         {{"inputImage", none},
          {"ep.gamma", 1.2f},
          {"ep.saturation", 1.3f},
          {"ep.exposure", 0.4f},
          {"ep.brightness", 0.1f},
          {"ep.contrast", 1.1f},
          {"ep.hueShift", 0.2f},
          {"ep.bottomFade", 0.3f},
          {"ep.starFade", 0.2f},
          {"ep.starDust", 0.5f}}},
        {"ShadowFilter",
         {{"inputImage", none},
          {"ep.shadowOpacity", 0.4f},
          {"ep.shadowBlur", 0.6f},
          {"ep.shadowWarp", KernelVector(0.5f, 1.2f)}}},
        {"ElementReflectionFilter",
         {{"inputImage", none},
          {"ep.reflectionOpacity", 0.5f},
          {"ep.reflectionBlur", 0.4f},
          {"ep.reflectionNoise", 0.3f},
          {"ep.reflectionFade", 0.2f}}},
        {"CIMotionBlur", {{"inputImage", none}, {"inputRadius", 4.f}, {"inputAngle", 0.6f}}},
        {"CIZoomBlur", {{"inputImage", none}, {"inputCenter", KernelVector(2.f, 0.f)}, {"inputAmount", 6.f}}},
        {"CIDiscBlur", {{"inputImage", none}, {"inputRadius", 3.5f}}},
    };
}

// Every kernel of every family.
std::vector<NamedCase> namedCases()
{
    std::vector<NamedCase> cases = coreAndElementCases();
    // The lens family's blur and water, as their filters list them.
    cases.push_back({"LensFilter", filterArguments<LensFilter>([](LensFilter& f) {
                         f.depthImage = KernelImage::fromImage(pattern(5, 4));
                         f.renderQuality = RenderQuality::high;
                         f.ip.blur = 1.f, f.ip.rgbSplit = 0.1f, f.ip.apertureSides = 6, f.ip.rimBoost = 0.3f;
                         f.ip.blurHighlights = 0.6f, f.ip.distortion = 0.4f, f.ip.distortionType = 1;
                     })});
    cases.push_back({"ReflectionFilter", filterArguments<ReflectionFilter>([](ReflectionFilter& f) {
                         f.ip.reflectionHorizon = 0.5f, f.ip.reflectionOverlayOpacity = 0.5f;
                         f.ip.reflectionDisplacement = 1.f, f.ip.reflectionGamma = 1.3f;
                     })});
    // The effect catalogue.
    for (const render_test::EffectArguments& effect : render_test::effectArguments()) {
        NamedCase c{effect.kernel, {{"inputImage", KernelImage()}}};
        c.arguments << effect.arguments;
        cases.push_back(std::move(c));
    }
    return cases;
}

// One row of a 5-pixel-wide picture through a prepared per-pixel kernel.
std::vector<float> rowThrough(const PreparedKernel& kernel, int y)
{
    std::vector<float> in(20), out(20, -1.f);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = (i % 4 == 3) ? 0.8f : 0.1f + 0.037f * float(i);
    kernel.processRow(in.data(), out.data(), 5, y);
    return out;
}

// A 5 x 4 picture through a prepared neighbourhood kernel, all at once.
std::vector<float> bandThrough(const PreparedKernel& kernel)
{
    FloatImage in(5, 4), out(5, 4);
    for (int y = 0; y < in.height(); ++y)
        for (int i = 0; i < 20; ++i)
            in.row(y)[i] = (i % 4 == 3) ? 0.8f : 0.05f * float((i * 7 + y * 3) % 16);
    std::vector<float> scratch, result;
    kernel.processBand(in, out.row(0), out.stride(), 0, out.height(), scratch);
    for (int y = 0; y < out.height(); ++y)
        result.insert(result.end(), out.row(y), out.row(y) + 20);
    return result;
}

} // namespace argument_name_test

class ArgumentNameTest : public testing_support::ServicesTest {};

TEST_F(ArgumentNameTest, ReorderedArgumentsPrepareTheSameKernel)
{
    const QRect extent(0, 0, 5, 4);
    QStringList named;
    for (const argument_name_test::NamedCase& c : argument_name_test::namedCases())
        named << QString::fromLatin1(c.kernel);
    QStringList registered = KernelRegistry::shared().names();
    named.sort();
    registered.sort();
    EXPECT_EQ(named, registered) << "a case for every kernel the program registers";
    for (const argument_name_test::NamedCase& c : argument_name_test::namedCases()) {
        SCOPED_TRACE(c.kernel);
        const auto entry = KernelRegistry::shared().find(QString::fromLatin1(c.kernel));
        ASSERT_TRUE(entry);
        KernelArguments reordered = c.arguments;
        std::reverse(reordered.begin() + 1, reordered.end());
        const auto given = entry->prepare(c.arguments, extent);
        const auto moved = entry->prepare(reordered, extent);
        ASSERT_TRUE(given);
        ASSERT_TRUE(moved);
        EXPECT_EQ(given->isIdentity(), moved->isIdentity());
        EXPECT_EQ(given->border(), moved->border());
        if (entry->kind != KernelKind::perPixel) {
            EXPECT_EQ(argument_name_test::bandThrough(*given), argument_name_test::bandThrough(*moved));
            continue;
        }
        for (int y : {0, 3})
            EXPECT_EQ(argument_name_test::rowThrough(*given, y), argument_name_test::rowThrough(*moved, y))
                << "row " << y;
    }
}

TEST_F(ArgumentNameTest, AnArgumentUnderAnotherNameIsRefused)
{
    const QRect extent(0, 0, 5, 4);
    for (const argument_name_test::NamedCase& c : argument_name_test::namedCases()) {
        const auto entry = KernelRegistry::shared().find(QString::fromLatin1(c.kernel));
        ASSERT_TRUE(entry);
        for (qsizetype i = 1; i < c.arguments.size(); ++i) {
            SCOPED_TRACE(std::string(c.kernel) + " without " + c.arguments[i].name.toStdString());
            KernelArguments renamed = c.arguments;
            renamed[i].name = QStringLiteral("renamed");
            EXPECT_EQ(entry->prepare(renamed, extent), nullptr);
        }
    }
}
