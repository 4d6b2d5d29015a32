// An element's pictures: which stages its properties switch on (0,
// negative and NaN values), the arguments each stage receives, the
// picture keeping its size through the blurs, and the null results the
// element view relies on to keep its previous picture.
#include "render/RenderTestSupport.h"

#include "canvas/element/ElementRendering.h"

#include "model/OEElementProperties.h"
#include "render/RenderContext.h"
#include "render/RenderPlan.h"
#include "render/kernels/ElementColorFilter.h"
#include "render/kernels/KernelRegistry.h"

#include "support/TestEnvironment.h"

#include <cmath>
#include <functional>
#include <limits>

using namespace render_test;

namespace {

// Builds the chain of render stages for an element picture from a record of properties and checks
// it at two depths. The plan tests stop at the prepared plan and read stage names, regions and
// arguments, so they pin the gating and the numbers without looking at pixels. The rendering tests
// go on to real images and compare sizes, differences and null results. A property record and a
// colour filter go into each recipe together with a kernel registry, and swapping that registry
// lets a test record what a kernel receives or make one fail.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

// The fixture adds nothing to its base; it groups these tests under one name.
class ElementRenderingTest : public testing_support::ServicesTest {};

// Stops after preparation, so a failure here concerns the recipe and not the pixels. The result is
// empty when the recipe cannot be prepared, which is why callers assert on it before reading
// stages.
std::optional<RenderPlan> planOf(const QImage& picture, const OEElementProperties& ep,
                                 const KernelRegistry& library = KernelRegistry::shared())
{
    // The filter and the recipe get the same registry, so the colour stage and the later stages
    // look up their kernels in one place. The filter dies on return while the plan lives on, so
    // the plan must not lean on it.
    ElementColorFilter colour(library);
    return preparePlan(
        ElementRendering::pictureRecipe(KernelImage::fromImage(executorSource(picture)), ep, colour, library));
}

// Each change starts from a freshly constructed record, so a case shows the effect of just the
// fields it sets. An empty extra list means that the colour stage stands alone.
struct GatingCase {
    const char* name;
    std::function<void(OEElementProperties&)> change;
    QStringList extra; // stages after the colour stage, in order
};

TEST_F(ElementRenderingTest, PropertiesSwitchOnTheirStagesInTheFixedOrder)
{
    // The rows show two kinds of gate. Temperature, tint and vibrance count as on whenever they
    // differ from zero, so negative values and NaN add their stage. Zoom, blur and clarity must be
    // greater than zero, a comparison that NaN fails, so NaN and negative values add nothing.
    // Temperature and tint share one stage, and the sky flag swaps the disc blur for a motion blur
    // without moving its place in the order.
    const std::vector<GatingCase> cases = {
        {"defaults", [](OEElementProperties&) {}, {}},
        {"colour fields add no stage",
         [](OEElementProperties& ep) { ep.gamma = 2; ep.saturation = 0; ep.hueShift = 0.3f; ep.opacity = 0.2f; },
         {}},
        {"temperature", [](OEElementProperties& ep) { ep.temperature = 0.3f; }, {"CITemperatureAndTint"}},
        {"temperature negative", [](OEElementProperties& ep) { ep.temperature = -1; }, {"CITemperatureAndTint"}},
        {"tint only", [](OEElementProperties& ep) { ep.tint = 0.5f; }, {"CITemperatureAndTint"}},
        {"tint NaN", [](OEElementProperties& ep) { ep.tint = nan; }, {"CITemperatureAndTint"}},
        {"zoom", [](OEElementProperties& ep) { ep.zoomBlur = 0.25f; }, {"CIZoomBlur"}},
        {"zoom negative", [](OEElementProperties& ep) { ep.zoomBlur = -0.5f; }, {}},
        {"zoom NaN", [](OEElementProperties& ep) { ep.zoomBlur = nan; }, {}},
        {"blur", [](OEElementProperties& ep) { ep.blur = 0.5f; }, {"CIDiscBlur"}},
        {"blur of a sky", [](OEElementProperties& ep) { ep.blur = 0.5f; ep.skyLayer = true; }, {"CIMotionBlur"}},
        {"blur negative", [](OEElementProperties& ep) { ep.blur = -0.1f; }, {}},
        {"blur NaN", [](OEElementProperties& ep) { ep.blur = nan; }, {}},
        {"vibrance", [](OEElementProperties& ep) { ep.vibrance = 0.4f; }, {"CIVibrance"}},
        {"vibrance negative", [](OEElementProperties& ep) { ep.vibrance = -0.4f; }, {"CIVibrance"}},
        {"vibrance NaN", [](OEElementProperties& ep) { ep.vibrance = nan; }, {"CIVibrance"}},
        {"clarity", [](OEElementProperties& ep) { ep.clarity = 1; }, {"CIUnsharpMask"}},
        {"clarity negative", [](OEElementProperties& ep) { ep.clarity = -1; }, {}},
        {"clarity NaN", [](OEElementProperties& ep) { ep.clarity = nan; }, {}},
        {"everything",
         [](OEElementProperties& ep) {
             // The fields are set in the reverse of the expected stage order, so the order has to
             // come from the recipe and not from the assignments.
             ep.clarity = 1; ep.vibrance = 1; ep.blur = 1; ep.zoomBlur = 1; ep.temperature = 1;
         },
         {"CITemperatureAndTint", "CIZoomBlur", "CIDiscBlur", "CIVibrance", "CIUnsharpMask"}},
    };
    for (const GatingCase& c : cases) {
        SCOPED_TRACE(c.name);
        OEElementProperties ep;
        c.change(ep);
        const auto plan = planOf(pattern(8, 6), ep);
        ASSERT_TRUE(plan);
        // The whole list is compared, so a surplus, missing or misplaced stage fails the case. The
        // colour stage is expected first even with default properties.
        EXPECT_EQ(plan->stageNames(), QStringList{"ElementColorFilter"} + c.extra);
        // A blur reads beyond its own rectangle, yet its output must not grow: a disc of radius 20
        // on this 8 x 6 picture still has to cover just 8 x 6.
        for (const PlannedStage& stage : plan->stages)
            EXPECT_EQ(stage.region.size(), QSize(8, 6)) << "every stage keeps the picture's rectangle";
    }
}

// The arguments after the input image, as (name, value) texts.
QStringList argumentsOf(const PlannedStage& stage)
{
    // Argument 0 is the input image and has no text form here, so the loop starts at 1. The order
    // of the arguments is kept, which makes a swapped pair fail as well.
    QStringList out;
    for (qsizetype i = 1; i < stage.arguments.size(); ++i) {
        const KernelArgument& a = stage.arguments[i];
        if (std::holds_alternative<KernelVector>(a.value)) {
            // Only the first two components are printed; a difference in a later component would
            // not show in the text.
            const KernelVector v = a.vector();
            out << QStringLiteral("%1=(%2,%3)").arg(a.name).arg(double(v.v[0])).arg(double(v.v[1]));
        } else {
            out << QStringLiteral("%1=%2").arg(a.name).arg(double(a.number()));
        }
    }
    return out;
}

// The picture size belongs to the case because the zoom centre and the clarity radius are derived
// from it.
struct ArgumentCase {
    const char* name;
    QSize size;
    std::function<void(OEElementProperties&)> change;
    const char* stage;
    QStringList arguments;
};

TEST_F(ElementRenderingTest, EachStageReceivesItsArgumentsFromTheProperties)
{
    // Temperature moves the target by 3500 on either side of 6500 at full strength, giving 10000
    // or 3000, and a tint of 0.5 becomes 50. A blur of 0.5 gives radius 20 on a picture of 8 x 6.
    // Clarity takes its radius from the picture, 500 / 2000 = 0.25, and its intensity from the
    // property, 8 * 0.5 = 4. An infinite zoom passes the gate but arrives as amount 0, and a NaN
    // tint likewise leaves the target at its neutral value.
    const std::vector<ArgumentCase> cases = {
        {"warm", {8, 6}, [](OEElementProperties& ep) { ep.temperature = 1; }, "CITemperatureAndTint",
         {"inputNeutral=(6500,0)", "inputTargetNeutral=(10000,0)"}},
        {"cold", {8, 6}, [](OEElementProperties& ep) { ep.temperature = -1; }, "CITemperatureAndTint",
         {"inputNeutral=(6500,0)", "inputTargetNeutral=(3000,0)"}},
        {"tint", {8, 6}, [](OEElementProperties& ep) { ep.tint = 0.5f; }, "CITemperatureAndTint",
         {"inputNeutral=(6500,0)", "inputTargetNeutral=(6500,50)"}},
        {"tint NaN runs as no change", {8, 6}, [](OEElementProperties& ep) { ep.tint = nan; },
         "CITemperatureAndTint", {"inputNeutral=(6500,0)", "inputTargetNeutral=(6500,0)"}},
        {"zoom on the bottom edge's middle", {40, 20}, [](OEElementProperties& ep) { ep.zoomBlur = 0.25f; },
         "CIZoomBlur", {"inputCenter=(20,0)", "inputAmount=10"}},
        {"infinite zoom", {40, 20}, [](OEElementProperties& ep) { ep.zoomBlur = inf; }, "CIZoomBlur",
         {"inputCenter=(20,0)", "inputAmount=0"}},
        {"disc", {8, 6}, [](OEElementProperties& ep) { ep.blur = 0.5f; }, "CIDiscBlur", {"inputRadius=20"}},
        {"sideways for a sky", {8, 6}, [](OEElementProperties& ep) { ep.blur = 0.5f; ep.skyLayer = true; },
         "CIMotionBlur", {"inputRadius=20", "inputAngle=0"}},
        {"vibrance", {8, 6}, [](OEElementProperties& ep) { ep.vibrance = -0.25f; }, "CIVibrance",
         {"inputAmount=-0.25"}},
        {"clarity on 2000 pixels", {2000, 2}, [](OEElementProperties& ep) { ep.clarity = 1; }, "CIUnsharpMask",
         {"inputRadius=1", "inputIntensity=8"}},
        {"clarity on 500 pixels", {500, 2}, [](OEElementProperties& ep) { ep.clarity = 0.5f; }, "CIUnsharpMask",
         {"inputRadius=0.25", "inputIntensity=4"}},
    };
    for (const ArgumentCase& c : cases) {
        SCOPED_TRACE(c.name);
        OEElementProperties ep;
        c.change(ep);
        const auto plan = planOf(pattern(c.size.width(), c.size.height()), ep);
        ASSERT_TRUE(plan);
        // The stage is looked up by name because its index depends on which others are on. The
        // assertion below must come before the iterator is dereferenced.
        const auto stage = std::find_if(plan->stages.begin(), plan->stages.end(),
                                        [&](const PlannedStage& s) { return s.name == QLatin1String(c.stage); });
        ASSERT_NE(stage, plan->stages.end());
        EXPECT_EQ(argumentsOf(*stage), c.arguments);
    }
}

TEST_F(ElementRenderingTest, TheColourStageIsTheViewsOwnFilterWithTheViewsProperties)
{
    // A registry that records what each kernel is prepared with.
    std::vector<std::pair<QString, KernelArguments>> received;
    // The wrappers hold a reference to the list above, so the list is declared first and outlives
    // the registry.
    KernelRegistry recording;
    for (const QString& name : KernelRegistry::shared().names()) {
        KernelEntry e = *KernelRegistry::shared().find(name);
        // The original function is copied into the wrapper before the assignment replaces it; a
        // reference to the entry's own member would make the wrapper call itself. The name is
        // copied too, since the wrapper runs after this loop has ended.
        e.prepare = [&received, inner = e.prepare, name](const KernelArguments& a, const QRect& r) {
            received.emplace_back(name, a);
            return inner(a, r);
        };
        recording.add(std::move(e));
    }
    ElementColorFilter colour(recording);
    OEElementProperties ep;
    ep.gamma = 1.5f;
    ep.bottomFade = 0.25f;
    const KernelImage source = KernelImage::fromImage(pattern(8, 6));
    ASSERT_TRUE(preparePlan(ElementRendering::pictureRecipe(source, ep, colour, recording)));
    // Building the recipe writes the properties and the source into the filter that was passed in.
    // The equal cache keys show that the filter holds the same image data, not a redrawn copy.
    EXPECT_EQ(colour.ep, ep);
    EXPECT_EQ(colour.inputImage.bitmap().cacheKey(), source.bitmap().cacheKey());
    // Gamma and bottom fade are colour fields, so just one kernel is prepared, and only once. Its
    // arguments are read by position, with index 0 left to the input image, so a reordering of the
    // property list shows up here.
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].first, "ElementColorFilter");
    EXPECT_EQ(received[0].second[1].name, "ep.gamma");
    EXPECT_EQ(received[0].second[1].number(), 1.5f);
    EXPECT_EQ(received[0].second[7].number(), 0.25f);
}

TEST_F(ElementRenderingTest, RenderedPicturesKeepTheSizeOfTheirSource)
{
    // Converting before rendering lets the comparison below expect a difference of exactly 0. The
    // transparent corner brings an alpha of 0 into the picture.
    QImage picture = pattern(31, 17).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    picture.setPixel(0, 0, qRgba(0, 0, 0, 0));
    ElementColorFilter colour(KernelRegistry::shared());

    OEElementProperties plain;
    const QImage same = ElementRendering::renderPicture(picture, plain, colour);
    ASSERT_FALSE(same.isNull());
    EXPECT_EQ(maxDifference(same, picture), 0) << "default properties leave the picture as it is";

    // The two rounds take the two blur branches: disc for an element, motion for a sky.
    for (bool sky : {false, true}) {
        SCOPED_TRACE(sky ? "sky" : "element");
        OEElementProperties ep;
        ep.skyLayer = sky;
        ep.blur = 0.5f, ep.zoomBlur = 0.5f, ep.clarity = 1, ep.vibrance = 0.5f, ep.temperature = 0.2f;
        const QImage out = ElementRendering::renderPicture(picture, ep, colour);
        ASSERT_EQ(out.size(), picture.size());
        // The size check alone would also pass for an untouched copy, so the result must differ
        // from the plain rendering.
        EXPECT_GT(maxDifference(out, same), 0);
        EXPECT_EQ(ElementRendering::renderPicture(out, ep, colour).size(), picture.size())
            << "a second pass over the result keeps the size too";

        // Reflection and shadow start from the finished picture, not from the source.
        const QImage reflection = ElementRendering::renderReflection(out, ep);
        const QImage shadow = ElementRendering::renderShadow(out, ep);
        EXPECT_EQ(reflection.size(), picture.size());
        EXPECT_EQ(shadow.size(), picture.size());
    }
}

TEST_F(ElementRenderingTest, NothingToRenderOrAStageWithoutOutputGivesANullPicture)
{
    ElementColorFilter colour(KernelRegistry::shared());
    OEElementProperties ep;
    EXPECT_TRUE(ElementRendering::renderPicture(QImage(), ep, colour).isNull());
    EXPECT_TRUE(ElementRendering::renderReflection(QImage(), ep).isNull());
    EXPECT_TRUE(ElementRendering::renderShadow(QImage(), ep).isNull());

    // A disc blur that cannot be prepared: the whole picture yields nothing.
    KernelRegistry failing;
    // Copies the shared entries into a registry of its own, so the broken kernel stays out of the
    // other tests.
    for (const QString& name : KernelRegistry::shared().names())
        failing.add(*KernelRegistry::shared().find(name));
    // The entry keeps its name, and adding it again has to replace the working one. Its prepare
    // function returns a null kernel, which stands for a stage without output.
    KernelEntry broken = *failing.find("CIDiscBlur");
    broken.prepare = [](const KernelArguments&, const QRect&) { return std::unique_ptr<PreparedKernel>(); };
    failing.add(broken);
    ElementColorFilter failingColour(failing);
    ep.blur = 0.5f;
    const KernelImage recipe =
        ElementRendering::pictureRecipe(KernelImage::fromImage(pattern(8, 6)), ep, failingColour, failing);
    EXPECT_TRUE(ElementRendering::render(recipe).isNull());
    // The counter-check: with the blur off, the broken kernel is never asked for, and the same
    // registry renders a picture again.
    ep.blur = 0;
    EXPECT_FALSE(ElementRendering::render(ElementRendering::pictureRecipe(KernelImage::fromImage(pattern(8, 6)), ep,
                                                                          failingColour, failing))
                     .isNull());
}

TEST_F(ElementRenderingTest, ADamagedRecordNeverPutsNaNIntoThePicture)
{
    ElementColorFilter colour(KernelRegistry::shared());
    OEElementProperties ep;
    // Clarity, blur and zoom get infinity because NaN would fail their greater-than-zero gates and
    // leave the stage out. Temperature and vibrance can take NaN, as it counts as different from
    // zero. Together the values switch on five stages besides the colour stage, hence the six
    // expected below.
    ep.temperature = nan, ep.tint = inf, ep.vibrance = nan, ep.clarity = inf, ep.blur = inf, ep.zoomBlur = inf;
    const QImage picture = pattern(12, 9);
    const QImage out = ElementRendering::renderPicture(picture, ep, colour);
    ASSERT_EQ(out.size(), picture.size());
    // Every stage runs, each with its field's default: the picture is unchanged.
    EXPECT_EQ(planOf(picture, ep)->stages.size(), 6u);
    EXPECT_EQ(maxDifference(out, picture.convertToFormat(QImage::Format_ARGB32_Premultiplied)), 0);
}

} // namespace
