// The render chain's planning: which stages run for which image
// properties (a table; NaN skips a "greater than 0" stage and runs a
// "differs from" one), the top-gradient pass, and the
// default chain reproducing the photo.
#include "RenderTestSupport.h"

#include "render/RenderChain.h"
#include "render/RenderContext.h"
#include "render/RenderPlan.h"
#include "render/kernels/KernelRegistry.h"

#include "support/TestEnvironment.h"

#include <cmath>
#include <limits>

using namespace render_test;

namespace {

// NaN is false in "x > 0" and true in "x != y", so one value tells the two kinds of stage
// condition apart in the table below.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

// The shared kernels plus a stand-in lens kernel, so the lens stage shows.
const KernelRegistry& withLens()
{
    // Built once, on the first call, as a separate registry, so the test kernel never gets into
    // KernelRegistry::shared(), which other tests use.
    static const KernelRegistry registry = [] {
        KernelRegistry r;
        registerCoreKernels(r);
        // A copy of a real entry under a new name is enough, because the tests using it only plan
        // the chain and look at stage names.
        KernelEntry lens = *r.find("CIVibrance");
        lens.name = "TestLens";
        r.add(lens);
        return r;
    }();
    return registry;
}

// Has the form renderChain() expects of a lens stage: it takes the image so far and returns it
// with one more kernel applied. The extent is passed on unchanged, so the stages after it see the
// same picture size.
KernelImage testLens(const KernelImage& current, const RenderSnapshot&, const KernelRegistry& library)
{
    return KernelImage::applied(makeKernel("TestLens", library), current.extent(), {},
                                {{"inputImage", current}, {"inputAmount", 0.5f}});
}

class RenderChainTest : public testing_support::ServicesTest {};

// One row of the table: a change made to the default properties and the complete list of stages
// expected, in the order they run.
struct GatingCase {
    const char* name;
    std::function<void(OEImageProperties&)> change;
    QStringList stages;
};

TEST_F(RenderChainTest, PropertyChangesSelectTheStagesThatRun)
{
    const QStringList base = {"LUTKernel", "ColorFilter", "CIFaceBalance", "CIToneCurve"};
    // Adds stages to the base list in chain order, whatever order they are given in.
    // with({"TestLens"}) gives LUTKernel, TestLens, ColorFilter, CIFaceBalance, CIToneCurve. It
    // cannot take a base stage away, which is why the "table off" rows write their lists out.
    auto with = [&](QStringList extra) {
        QStringList all = {"LUTKernel", "TestLens", "ColorFilter", "CIFaceBalance", "CITemperatureAndTint",
                           "CIVibrance", "CIToneCurve", "CIHighlightShadowAdjust", "FilmGrainFilter",
                           "CIUnsharpMask"};
        QStringList out;
        for (const QString& s : all)
            if (base.contains(s) || extra.contains(s))
                out << s;
        return out;
    };
    // The NaN rows show the kind of condition: table, blur, grain and clarity are skipped, while
    // tint and highlights run. The value 1e-6 shows that the table has no lower threshold above
    // zero. Temperature and tint share a stage, as do shadows and highlights, and either value
    // alone is enough to add it.
    const std::vector<GatingCase> cases = {
        {"defaults", [](OEImageProperties&) {}, base},
        {"table off", [](OEImageProperties& ip) { ip.filterIntensity = 0; }, {"ColorFilter", "CIFaceBalance", "CIToneCurve"}},
        {"table negative", [](OEImageProperties& ip) { ip.filterIntensity = -1; }, {"ColorFilter", "CIFaceBalance", "CIToneCurve"}},
        {"table NaN", [](OEImageProperties& ip) { ip.filterIntensity = nan; }, {"ColorFilter", "CIFaceBalance", "CIToneCurve"}},
        {"table tiny", [](OEImageProperties& ip) { ip.filterIntensity = 1e-6f; }, base},
        {"blur", [](OEImageProperties& ip) { ip.blur = 0.3f; }, with({"TestLens"})},
        {"blur NaN", [](OEImageProperties& ip) { ip.blur = nan; }, base},
        {"blur infinite", [](OEImageProperties& ip) { ip.blur = inf; }, with({"TestLens"})},
        {"temperature", [](OEImageProperties& ip) { ip.temperature = 0.2f; }, with({"CITemperatureAndTint"})},
        {"tint", [](OEImageProperties& ip) { ip.tint = -0.1f; }, with({"CITemperatureAndTint"})},
        {"tint NaN", [](OEImageProperties& ip) { ip.tint = nan; }, with({"CITemperatureAndTint"})},
        {"vibrance", [](OEImageProperties& ip) { ip.vibrance = -0.4f; }, with({"CIVibrance"})},
        {"shadows", [](OEImageProperties& ip) { ip.shadows = 0.1f; }, with({"CIHighlightShadowAdjust"})},
        {"highlights", [](OEImageProperties& ip) { ip.highlights = 0.8f; }, with({"CIHighlightShadowAdjust"})},
        {"highlights NaN", [](OEImageProperties& ip) { ip.highlights = nan; }, with({"CIHighlightShadowAdjust"})},
        {"grain", [](OEImageProperties& ip) { ip.filmGrain = 0.2f; }, with({"FilmGrainFilter"})},
        {"grain negative", [](OEImageProperties& ip) { ip.filmGrain = -0.2f; }, base},
        {"grain NaN", [](OEImageProperties& ip) { ip.filmGrain = nan; }, base},
        {"clarity", [](OEImageProperties& ip) { ip.clarity = 0.3f; }, with({"CIUnsharpMask"})},
        {"clarity NaN", [](OEImageProperties& ip) { ip.clarity = nan; }, base},
        {"other fields do not add stages",
         [](OEImageProperties& ip) { ip.exposure = 1; ip.vignette = 0.5f; ip.tonecurve_inputPoint2 = 0.7f; ip.facebalance_inputWarmth = 0.9f; },
         base},
        {"everything",
         [](OEImageProperties& ip) {
             ip.blur = 1; ip.temperature = 1; ip.vibrance = 1; ip.shadows = 1; ip.filmGrain = 1; ip.clarity = 1;
         },
         with({"TestLens", "CITemperatureAndTint", "CIVibrance", "CIHighlightShadowAdjust", "FilmGrainFilter", "CIUnsharpMask"})},
    };
    for (const GatingCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new snapshot for each row, so that one row's change cannot carry over into the next.
        RenderSnapshot s = snapshotOf(pattern(6, 4));
        c.change(s.ip);
        const auto plan = preparePlan(renderChain(s, withLens(), testLens));
        ASSERT_TRUE(plan);
        // The names include stages whose settings leave the picture unchanged: a default plan
        // lists ColorFilter, CIFaceBalance and CIToneCurve although all three prepare as
        // identities.
        EXPECT_EQ(plan->stageNames(), c.stages);
    }
}

TEST_F(RenderChainTest, TheTopGradientPassNeedsAMaskAndForcesTheGradient)
{
    RenderSnapshot s = snapshotOf(pattern(6, 4));
    s.topGradientPass = true;
    s.hasMaskImage = false;
    EXPECT_TRUE(renderChain(s, KernelRegistry::shared()).isNull());
    s.hasMaskImage = true;
    s.ip.topGradient = 0.3f;
    const auto plan = preparePlan(renderChain(s, KernelRegistry::shared()));
    ASSERT_TRUE(plan);
    // With no lens stage, LUTKernel is stage 0 and ColorFilter stage 1. The argument is read by
    // position, so its name is checked first; if the arguments are reordered, this line fails and
    // shows why.
    EXPECT_EQ(plan->stages[1].arguments[20].name, "topGradient");
    // The pass replaces the record's 0.3 with 1 in the argument only. The same snapshot with the
    // pass off gives 0.3 again below, so the record itself was not changed.
    EXPECT_EQ(plan->stages[1].arguments[20].number(), 1.f);
    s.topGradientPass = false;
    EXPECT_EQ(preparePlan(renderChain(s, KernelRegistry::shared()))->stages[1].arguments[20].number(), 0.3f);
}

TEST_F(RenderChainTest, MissingInputsYieldNoImage)
{
    RenderSnapshot s = snapshotOf(pattern(6, 4));
    // Each case starts from a copy of a working snapshot and spoils one input, so a null result
    // can come only from that input.
    RenderSnapshot noPhoto = s;
    noPhoto.photo = QImage();
    EXPECT_TRUE(renderChain(noPhoto, KernelRegistry::shared()).isNull());
    RenderSnapshot noTable = s;
    noTable.lutImage = QImage();
    EXPECT_TRUE(renderChain(noTable, KernelRegistry::shared()).isNull());
    noTable.ip.filterIntensity = 0; // no table needed when the stage is off
    EXPECT_FALSE(renderChain(noTable, KernelRegistry::shared()).isNull());
    RenderSnapshot noGuide = s;
    noGuide.guideImage = QImage();
    EXPECT_TRUE(renderChain(noGuide, KernelRegistry::shared()).isNull());
    RenderSnapshot badTable = s;
    badTable.lutImage = grey(10, 7, 0); // not a colour grid
    // Checked through preparePlan(), so the test holds whether the chain or the preparation turns
    // the table down.
    EXPECT_FALSE(preparePlan(renderChain(badTable, KernelRegistry::shared())));
}

TEST_F(RenderChainTest, TheUnsharpRadiusFollowsThePictureWidth)
{
    // The image is one row high because only its width matters here. Its pixels are never set,
    // which does no harm as long as the test looks at the recipe and renders nothing.
    RenderSnapshot s = snapshotOf(QImage(4000, 1, QImage::Format_RGB32));
    s.ip.clarity = 0.25f;
    const KernelImage recipe = renderChain(s, KernelRegistry::shared());
    // The recipe's own kernel is the last one applied, and the unsharp mask ends the chain, so its
    // arguments can be read without preparing a plan.
    ASSERT_EQ(recipe.kernel()->name, "CIUnsharpMask");
    // std::get throws if the variant holds another type, so these two lines also fix the types: a
    // double first, then a float.
    EXPECT_EQ(std::get<double>(recipe.arguments()[1].value), 2.0);
    EXPECT_EQ(std::get<float>(recipe.arguments()[2].value), 2.f);
}

TEST_F(RenderChainTest, DefaultPropertiesWithTheIdentityTableReproduceThePhoto)
{
    QImage photo = pattern(31, 9).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // setPixel() stores the value as given in this format, so the colour has to be premultiplied
    // by hand: at alpha 77, (255, 128, 3) becomes (77, 39, 1).
    photo.setPixel(0, 0, qPremultiply(qRgba(255, 128, 3, 77)));
    // A fully transparent pixel, where any step that divides by alpha would meet zero.
    photo.setPixel(1, 0, qRgba(0, 0, 0, 0));
    RenderSnapshot s = snapshotOf(photo);
    s.lutImage = lookUpTable(64);
    const auto plan = preparePlan(renderChain(s, KernelRegistry::shared()));
    ASSERT_TRUE(plan);
    // Face balance, colour and tone curve are exact identities and dropped.
    int identities = 0;
    for (const PlannedStage& st : plan->stages)
        identities += st.prepared->isIdentity() ? 1 : 0;
    // The default plan has four stages. The table stage is the one not counted, so it still runs
    // even with an identity table, and the comparisons below allow a difference of 1.
    EXPECT_EQ(identities, 3);
    RenderContext context;
    EXPECT_LE(maxDifference(context.render(*plan), photo), 1);
    EXPECT_LE(maxDifference(renderReference(*plan), photo), 1);
}

TEST_F(RenderChainTest, EveryStageOnMatchesTheReferenceAcrossBandsAndThreads)
{
    RenderSnapshot s = snapshotOf(pattern(40, 33));
    s.lutImage = lookUpTable(16, [](float c[3]) { c[0] = std::sqrt(c[0]); });
    OEImageProperties& ip = s.ip;
    ip.temperature = 0.3f, ip.tint = 0.2f, ip.vibrance = 0.5f, ip.shadows = 0.4f, ip.highlights = 0.6f;
    ip.filmGrain = 0.3f, ip.clarity = 1.f, ip.exposure = 0.3f, ip.vignette = 0.5f;
    ip.tonecurve_inputPoint1 = 0.3f, ip.facebalance_inputOrigI = 0.2f;
    // Replaces the small pattern, which served only to fill in the rest of the snapshot.
    s.photo = QImage(4000, 33, QImage::Format_RGB32); // unsharp radius 2 at this width
    s.photo.fill(qRgb(90, 140, 200));
    for (int y = 0; y < 33; ++y)
        for (int x = 0; x < 4000; x += 7)
            s.photo.setPixel(x, y, qRgb(250, 20, (x + y) % 256));
    const auto plan = preparePlan(renderChain(s, KernelRegistry::shared()));
    ASSERT_TRUE(plan);
    // All the stages of the gating table except the lens, since no lens stage is passed here.
    EXPECT_EQ(plan->stages.size(), 9u);
    const QImage reference = renderReference(*plan);
    RenderContext context;
    // 33 rows in bands of 4 leave a last band of a single row. The unsharp mask needs rows from
    // neighbouring bands, so a mistake at a band's edge would show as a difference from the
    // reference.
    context.setBandRows(4);
    context.setMaximumThreads(4);
    EXPECT_EQ(maxDifference(context.render(*plan), reference), 0);
    // Buffers are kept: a second render (one worker, so the same scratch
    // serves every band) allocates nothing new.
    context.setMaximumThreads(1);
    EXPECT_EQ(maxDifference(context.render(*plan), reference), 0);
    // Measured after a one-worker render, so the next render has the same needs and any growth
    // means that a buffer was not reused.
    const std::size_t kept = context.retainedBytes();
    EXPECT_GT(kept, 0u);
    EXPECT_EQ(maxDifference(context.render(*plan), reference), 0);
    EXPECT_EQ(context.retainedBytes(), kept);
}

} // namespace
