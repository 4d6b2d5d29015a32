// A stage the planner may skip as an identity must leave every float as it
// was: the executor skips it while the single-threaded reference runs it,
// and the two are held to agree exactly.
#include "../RenderTestSupport.h"

#include "render/RenderChain.h"
#include "render/RenderContext.h"
#include "render/RenderPlan.h"
#include "render/kernels/ColourSpace.h"
#include "render/kernels/KernelRegistry.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

class IdentityStages : public testing_support::ServicesTest {};

TEST_F(IdentityStages, LeaveEveryFloatUnchangedAndTheExecutorMatchesTheReference)
{
    const std::vector<std::pair<const char*, std::function<void(OEImageProperties&)>>> cases = {
        {"defaults", [](OEImageProperties&) {}},
        {"vibrance", [](OEImageProperties& ip) { ip.vibrance = 0.4f; }},
        {"exposure and vibrance", [](OEImageProperties& ip) { ip.exposure = 0.3f, ip.vibrance = -0.5f; }},
    };
    for (const auto& [name, set] : cases) {
        SCOPED_TRACE(name);
        RenderSnapshot s = render_test::snapshotOf(render_test::pattern(203, 37));
        set(s.ip);
        const auto plan = preparePlan(renderChain(s, KernelRegistry::shared()));
        ASSERT_TRUE(plan);
        const QImage source = executorSource(plan->source);
        const int width = source.width();
        std::vector<float> in(size_t(width) * 4), out(size_t(width) * 4);
        int identities = 0;
        for (const PlannedStage& stage : plan->stages) {
            if (!stage.prepared->isIdentity() || stage.kernel->kind != KernelKind::perPixel)
                continue;
            ++identities;
            for (int y = 0; y < source.height(); ++y) {
                colour::decodeRow(source.constScanLine(y), in.data(), width, source.format() == QImage::Format_RGB32);
                stage.prepared->processRow(in.data(), out.data(), width, y);
                ASSERT_EQ(in, out) << qPrintable(stage.name) << " row " << y;
            }
        }
        EXPECT_GE(identities, 1); // the default tone curve, at least
        RenderContext context;
        EXPECT_EQ(render_test::maxDifference(context.render(*plan), renderReference(*plan)), 0);
    }
}

} // namespace
