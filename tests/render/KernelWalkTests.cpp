// One walk over every kernel of every family the program registers, each
// drawn from a non-neutral sample of its arguments, with every check that
// catches a fault in any kernel at once: the plan is one stage that is no
// identity; the effect shows; no NaN or infinity comes out of finite
// pixels (values above 1 and alpha 0 included), whatever NaN or infinite
// argument it is given; the executor (fused, whole, banded, threaded)
// gives the single-threaded reference's picture; a short argument list is
// refused rather than read past its end. A chain of every kernel is fused
// into as few passes as it allows and still gives the reference.
#include "RenderTestSupport.h"

#include "render/RenderContext.h"
#include "render/RenderPlan.h"
#include "render/kernels/BuiltinFilter.h"
#include "render/kernels/ColorFilter.h"
#include "render/kernels/ColourSpace.h"
#include "render/kernels/ElementColorFilter.h"
#include "render/kernels/ElementReflectionFilter.h"
#include "render/kernels/FilmGrainFilter.h"
#include "render/kernels/FloatImage.h"
#include "render/kernels/KernelRegistry.h"
#include "render/kernels/LUTFilter.h"
#include "render/kernels/LensFilter.h"
#include "render/kernels/PreparedKernel.h"
#include "render/kernels/ReflectionFilter.h"
#include "render/kernels/ShadowFilter.h"
#include "render/kernels/SkyFilter.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <vector>

using namespace render_test;

// Named, not anonymous: test sources are compiled in unity batches.
namespace kernel_walk {

using Build = std::function<KernelImage(const KernelImage& in, const KernelRegistry&)>;

KernelImage builtin(const char* name, KernelArguments params, const KernelRegistry& r)
{
    return BuiltinFilter(QString::fromLatin1(name), std::move(params), r).outputImage();
}

KernelImage applied(const char* name, KernelArguments parameters, const KernelRegistry& library)
{
    return builtin(name, std::move(parameters), library);
}

struct Sample {
    Build build;
    // Least difference from the input picture, in 8-bit steps, that shows
    // the sample does something.
    int shows = 8;
    // False for a kernel whose fast path approximates a direct reference
    // form (the lens blur, which its tolerance table holds to it): it is
    // held to its own stage run alone instead.
    bool matchesReference = true;
    // Largest difference of the executor's picture from the stage run
    // alone over the whole picture, in 8-bit steps (the lens's block
    // gathers depend on where a band ends, to float rounding).
    int bandTolerance = 0;
    // False for the render core's kernels that trust their numbers: their
    // filter classes repair them (finiteRenderProperties) first. The other
    // kernels take outside values and guard them.
    bool guardsArguments = true;
};

// A non-neutral use of every kernel of every family.
const std::map<QString, Sample>& samples()
{
    static const std::map<QString, Sample> table = [] {
        const std::map<QString, Build> builds = {
            // The render core's family.
        {"LUTKernel",
         [](const KernelImage& in, const KernelRegistry& r) {
             LUTFilter f(r);
             f.inputImage = in;
             f.LUTImage = KernelImage::fromImage(lookUpTable(16, [](float c[3]) { std::swap(c[0], c[2]); }));
             f.filterIntensity = 0.7f;
             return f.outputImage();
         }},
        {"ColorFilter",
         [](const KernelImage& in, const KernelRegistry& r) {
             ColorFilter f(r);
             f.inputImage = in;
             f.depthImage = KernelImage::fromImage(pattern(5, 4));
             f.ip.exposure = 0.5f;
             f.ip.gamma = 1.2f;
             f.ip.saturation = 1.3f;
             f.ip.hueShift = 0.1f;
             f.ip.contrast = 1.2f;
             f.ip.scanLines = 0.5f;
             f.ip.rgbSplit = 0.2f;
             f.ip.vignette = 0.5f;
             f.ip.negative = 0.3f;
             f.ip.edgeGlare = 0.5f;
             f.ip.backgroundIntensity = 0.5f;
             f.topGradient = 0.5f;
             f.filmGrain = 0.5f;
             f.filterIntensity = 0.3f;
             return f.outputImage();
         }},
        {"FilmGrainFilter",
         [](const KernelImage& in, const KernelRegistry& r) {
             FilmGrainFilter f(r);
             f.inputImage = in;
             f.ip.filmGrain = 0.5f;
             return f.outputImage();
         }},
        {"SkyFilter",
         [](const KernelImage& in, const KernelRegistry& r) {
             return KernelImage::applied(makeKernel("SkyFilter", r), in.extent(), {},
                                         {{"inputImage", in},
                                          {"maskImage", KernelImage::fromImage(pattern(3, 3))},
                                          {"maskVisible", 1.0}});
         }},
        {"CIFaceBalance",
         [](const KernelImage& in, const KernelRegistry& r) {
             return builtin("CIFaceBalance",
                            {{"inputImage", in}, {"inputOrigI", 0.2f}, {"inputOrigQ", 0.05f},
                             {"inputStrength", 0.5f}, {"inputWarmth", 0.7f}},
                            r);
         }},
        {"CITemperatureAndTint",
         [](const KernelImage& in, const KernelRegistry& r) {
             return builtin("CITemperatureAndTint",
                            {{"inputImage", in}, {"inputNeutral", KernelVector(8000, 20)},
                             {"inputTargetNeutral", KernelVector(6500, 0)}},
                            r);
         }},
        {"CIVibrance",
         [](const KernelImage& in, const KernelRegistry& r) {
             return builtin("CIVibrance", {{"inputImage", in}, {"inputAmount", 0.8f}}, r);
         }},
        {"CIToneCurve",
         [](const KernelImage& in, const KernelRegistry& r) {
             return builtin("CIToneCurve",
                            {{"inputImage", in}, {"inputPoint0", KernelVector(0, 0.1f)},
                             {"inputPoint1", KernelVector(0.25f, 0.2f)}, {"inputPoint2", KernelVector(0.5f, 0.6f)},
                             {"inputPoint3", KernelVector(0.75f, 0.8f)}, {"inputPoint4", KernelVector(1, 0.9f)}},
                            r);
         }},
        {"CIHighlightShadowAdjust",
         [](const KernelImage& in, const KernelRegistry& r) {
             return builtin("CIHighlightShadowAdjust",
                            {{"inputImage", in}, {"inputHighlightAmount", 0.4f}, {"inputShadowAmount", 0.6f}}, r);
         }},
        {"CIUnsharpMask",
         [](const KernelImage& in, const KernelRegistry& r) {
             return builtin("CIUnsharpMask", {{"inputImage", in}, {"inputRadius", 1.5}, {"inputIntensity", 2.f}},
                            r);
         }},
            // The element family's blurs.
        {"CIDiscBlur",
         [](const KernelImage& in, const KernelRegistry& r) {
             return applied("CIDiscBlur", {{"inputImage", in}, {"inputRadius", 3.5f}}, r);
         }},
        {"CIMotionBlur",
         [](const KernelImage& in, const KernelRegistry& r) {
             return applied("CIMotionBlur", {{"inputImage", in}, {"inputRadius", 4.f}, {"inputAngle", 0.6f}}, r);
         }},
        {"CIZoomBlur",
         [](const KernelImage& in, const KernelRegistry& r) {
             return applied("CIZoomBlur", {{"inputImage", in}, {"inputCenter", KernelVector(9.f, 0.f)}, {"inputAmount", 6.f}},
                            r);
         }},
            // The lens family: the lens blur and the water and element filters.
            {"LensFilter",
             [](const KernelImage& in, const KernelRegistry& r) {
                 LensFilter f(r);
                 f.inputImage = in;
                 QImage guide(16, 8, QImage::Format_Grayscale8);
                 for (int y = 0; y < guide.height(); ++y)
                     for (int x = 0; x < guide.width(); ++x)
                         guide.scanLine(y)[x] = uchar(x * 17);
                 f.depthImage = KernelImage::fromImage(guide);
                 f.renderQuality = RenderQuality::high;
                 f.ip.blur = 1.f;
                 f.ip.rgbSplit = 0.1f;
                 f.ip.apertureSides = 6;
                 f.ip.rimBoost = 0.3f;
                 f.ip.blurHighlights = 0.6f;
                 return f.outputImage();
             }},
            {"ReflectionFilter",
             [](const KernelImage& in, const KernelRegistry& r) {
                 ReflectionFilter f(r);
                 f.inputImage = in;
                 f.ip.reflectionHorizon = 0.5f;
                 f.ip.reflectionOverlayOpacity = 0.5f;
                 f.ip.reflectionDisplacement = 1.f;
                 return f.outputImage();
             }},
            {"ElementColorFilter",
             [](const KernelImage& in, const KernelRegistry& r) {
                 ElementColorFilter f(r);
                 f.inputImage = in;
                 f.ep.gamma = 1.1f, f.ep.saturation = 1.2f, f.ep.exposure = 0.3f, f.ep.brightness = 0.05f;
                 f.ep.contrast = 1.4f, f.ep.hueShift = 0.25f, f.ep.bottomFade = 0.5f, f.ep.starFade = 0.6f;
                 f.ep.starDust = 0.7f;
                 return f.outputImage();
             }},
            {"ElementReflectionFilter",
             [](const KernelImage& in, const KernelRegistry& r) {
                 ElementReflectionFilter f(r);
                 f.inputImage = in;
                 f.ep.reflectionOpacity = 0.8f, f.ep.reflectionBlur = 0.9f, f.ep.reflectionNoise = 0.15f;
                 f.ep.reflectionFade = 0.35f;
                 return f.outputImage();
             }},
            {"ShadowFilter",
             [](const KernelImage& in, const KernelRegistry& r) {
                 ShadowFilter f(r);
                 f.inputImage = in;
                 f.ep.shadowOpacity = 0.45f, f.ep.shadowBlur = 0.55f, f.ep.shadowWarp = QPointF(0.3, 1.6);
                 return f.outputImage();
             }},
        };
        std::map<QString, Sample> all;
        for (const auto& [name, build] : builds)
            all[name] = {build};
        all["LensFilter"].matchesReference = false;
        all["LensFilter"].bandTolerance = 1;
        // These take a NaN or infinite number through to their pixels; their
        // filter classes and the render chain never hand them one.
        for (const char* trusting : {"LUTKernel", "ColorFilter", "FilmGrainFilter", "CIFaceBalance", "CIVibrance",
                                     "CIToneCurve", "CIHighlightShadowAdjust", "CIUnsharpMask"})
            all[trusting].guardsArguments = false;
        // The effect catalogue, drawn through its registry entries.
        for (const EffectArguments& row : effectArguments()) {
            const QString name = QString::fromLatin1(row.kernel);
            EXPECT_EQ(all.count(name), 0u) << row.kernel;
            all[name] = {[name, arguments = row.arguments](const KernelImage& in, const KernelRegistry& r) {
                KernelArguments a{{"inputImage", in}};
                a << arguments;
                return KernelImage::applied(r.find(name), in.extent(), {}, a);
            }};
        }
        return all;
    }();
    return table;
}

QImage runReference(const KernelImage& recipe)
{
    const auto plan = preparePlan(recipe);
    return plan ? renderReference(*plan) : QImage();
}

// The float picture of a stage's prepared kernel over `in`, all at once.
FloatImage runKernel(const PlannedStage& stage, const PreparedKernel& kernel, const FloatImage& in)
{
    FloatImage out(in.width(), in.height());
    std::vector<float> scratch;
    if (stage.kernel->kind == KernelKind::neighbourhood)
        kernel.processBand(in, out.row(0), out.stride(), 0, in.height(), scratch);
    else
        for (int y = 0; y < in.height(); ++y)
            kernel.processRow(in.row(y), out.row(y), in.width(), y);
    return out;
}

// The stage's kernel run alone over the whole of `photo`, as 8-bit.
QImage unfused(const PlannedStage& stage, const QImage& photo)
{
    FloatImage in(photo.width(), photo.height());
    for (int y = 0; y < in.height(); ++y)
        colour::decodeRow(photo.constScanLine(y), in.row(y), in.width(), false);
    const FloatImage out = runKernel(stage, *stage.prepared, in);
    QImage result(photo.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < out.height(); ++y)
        colour::encodeRow(out.row(y), result.scanLine(y), out.width());
    return result;
}

// The first value of `image` that is NaN or infinite, as "row y value i";
// empty when all are finite.
std::string firstNonFinite(const FloatImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int i = 0; i < image.width() * 4; ++i)
            if (!std::isfinite(image.row(y)[i]))
                return "row " + std::to_string(y) + " value " + std::to_string(i);
    return {};
}

// `arguments` with argument `index` (a number or a vector) set to `bad`;
// false when it holds neither.
bool setArgument(KernelArguments& arguments, qsizetype index, float bad)
{
    auto& value = arguments[index].value;
    if (std::holds_alternative<float>(value))
        value = bad;
    else if (std::holds_alternative<double>(value))
        value = double(bad);
    else if (auto* vector = std::get_if<KernelVector>(&value))
        vector->v.fill(bad);
    else
        return false;
    return true;
}

class KernelWalk : public testing_support::ServicesTest {};

TEST_F(KernelWalk, EveryKernelOfEveryFamilyPassesEveryCheck)
{
    const KernelRegistry& registry = KernelRegistry::shared();
    // Opaque photograph colours with a translucent corner, which checks
    // premultiplied handling too.
    QImage photo = pattern(48, 32).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            photo.setPixel(x, y, qPremultiply(qRgba(200, 100, 50, 60 * (x + y) / 2)));
    const KernelImage source = KernelImage::fromImage(photo);
    // The same as floats, with a value above 1.
    FloatImage in(photo.width(), photo.height());
    for (int y = 0; y < in.height(); ++y) {
        colour::decodeRow(photo.constScanLine(y), in.row(y), in.width(), false);
        in.row(y)[4] *= 3.f;
    }

    // The table covers every kernel the program registers, and no other.
    QStringList registered = registry.names(), sampled;
    for (const auto& entry : samples())
        sampled << entry.first;
    registered.sort();
    EXPECT_EQ(registered, sampled);
    EXPECT_EQ(registered.size(), 42);

    const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity()};
    KernelImage exact = source; // every kernel whose executor gives the reference exactly, chained
    for (const QString& name : registry.names()) {
        SCOPED_TRACE(name.toStdString());
        const auto sample = samples().find(name);
        ASSERT_NE(sample, samples().end()) << "every kernel needs a sample here";
        const KernelImage recipe = sample->second.build(source, registry);
        const auto plan = preparePlan(recipe);
        EXPECT_TRUE(plan);
        if (!plan)
            continue;
        EXPECT_EQ(plan->stages.size(), 1u);
        if (plan->stages.size() != 1u)
            continue;
        const PlannedStage& stage = plan->stages[0];
        EXPECT_FALSE(stage.prepared->isIdentity());

        // No NaN or infinity from finite pixels, including values above 1
        // and alpha 0, with the sample's arguments or with any one number
        // of them NaN or infinite (a kernel may refuse those instead).
        EXPECT_EQ(firstNonFinite(runKernel(stage, *stage.prepared, in)), "");
        for (qsizetype i = 0; sample->second.guardsArguments && i < stage.arguments.size(); ++i)
            for (const float value : bad) {
                KernelArguments arguments = stage.arguments;
                if (!setArgument(arguments, i, value))
                    break;
                const auto prepared = stage.kernel->prepare(arguments, stage.region);
                if (prepared) {
                    EXPECT_EQ(firstNonFinite(runKernel(stage, *prepared, in)), "")
                        << qPrintable(stage.arguments[i].name) << " = " << value;
                }
            }

        // The executor, fused, whole, banded and threaded, against the
        // stage alone and the single-threaded reference.
        const QImage reference = renderReference(*plan);
        ASSERT_EQ(reference.size(), photo.size());
        EXPECT_GT(maxDifference(reference, photo), sample->second.shows) << "the effect shows";
        const QImage alone = unfused(stage, photo);
        const QImage whole = runFused(recipe, 0, 1);
        EXPECT_LE(maxDifference(whole, alone), sample->second.bandTolerance) << "fused equals unfused";
        EXPECT_LE(maxDifference(runFused(recipe, 3, 4), whole), sample->second.bandTolerance)
            << "banded and threaded equals whole";
        EXPECT_LE(maxDifference(runFused(recipe, 0, 3), whole), sample->second.bandTolerance)
            << "the executor's own bands";
        if (sample->second.matchesReference) {
            EXPECT_EQ(maxDifference(whole, reference), 0);
        }
        // A short argument list is refused rather than read past its end.
        EXPECT_TRUE(stage.kernel->prepare({stage.arguments[0]}, stage.region) == nullptr);
        if (sample->second.matchesReference)
            exact = sample->second.build(exact, registry);
    }
    // Every such kernel fused into as few passes as the chain allows.
    EXPECT_LE(maxDifference(runFused(exact, 2, 4), runReference(exact)), 0);
}

} // namespace kernel_walk
