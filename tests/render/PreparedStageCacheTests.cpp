// Draft renders keep their prepared stages for the next draft: a drag that
// changes one value prepares again only the stages that value reaches, and
// every render of a plan made from kept stages is the render of a plan
// prepared afresh (the lens blur, kept while the stage before it changed,
// builds its reduced copies from the new input).
#include "RenderTestSupport.h"

#include "render/RenderChain.h"
#include "render/RenderContext.h"
#include "render/RenderPlan.h"
#include "render/kernels/KernelRegistry.h"
#include "render/kernels/LensKernels.h"

#include "support/TestEnvironment.h"

#include <functional>

using namespace render_test;

namespace {

class PreparedStageCacheTest : public testing_support::ServicesTest {};

} // namespace

TEST_F(PreparedStageCacheTest, ADragPreparesOnlyTheStagesItsValueReaches)
{
    struct Case {
        const char* name;
        std::function<void(OEImageProperties&)> change;
        QStringList preparedAgain;
    };
    const std::vector<Case> cases = {
        {"nothing changed", [](OEImageProperties&) {}, {}},
        {"exposure, after the lens", [](OEImageProperties& ip) { ip.exposure = 0.6f; }, {"ColorFilter"}},
        {"table intensity, before the lens", [](OEImageProperties& ip) { ip.filterIntensity = 0.4f; },
         {"LUTKernel"}},
        {"blur amount", [](OEImageProperties& ip) { ip.blur = 1.4f; }, {"LensFilter"}},
    };
    const KernelRegistry& library = KernelRegistry::shared();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RenderSnapshot s = snapshotOf(pattern(150, 100));
        s.lutImage = lookUpTable(16, [](float rgb[3]) { rgb[0] = rgb[0] * 0.5f + 0.3f; });
        s.blurMaskImage = grey(8, 8, 255);
        s.draft = true;
        s.ip.blur = 1.f;
        s.ip.apertureSides = 6;
        s.ip.blurHighlights = 0.5f;
        PreparedKernelCache cache;
        RenderContext context; // one set of buffers, as the editor's renders share
        const auto first = preparePlan(renderChain(s, library, lensBlurStage), &cache);
        ASSERT_TRUE(first);
        ASSERT_FALSE(context.render(*first).isNull());

        c.change(s.ip);
        const auto next = preparePlan(renderChain(s, library, lensBlurStage), &cache);
        ASSERT_TRUE(next);
        ASSERT_EQ(next->stageNames(), first->stageNames());
        QStringList preparedAgain;
        for (size_t i = 0; i < next->stages.size(); ++i)
            if (next->stages[i].prepared != first->stages[i].prepared)
                preparedAgain << next->stages[i].name;
        EXPECT_EQ(preparedAgain, c.preparedAgain);

        const auto fresh = preparePlan(renderChain(s, library, lensBlurStage));
        ASSERT_TRUE(fresh);
        RenderContext own;
        EXPECT_EQ(maxDifference(context.render(*next), own.render(*fresh)), 0);
        EXPECT_EQ(maxDifference(renderReference(*next), renderReference(*fresh)), 0);
    }
}
