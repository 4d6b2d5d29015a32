// A neighbourhood stage that writes over its input may ask the executor for
// working memory: it is lent out of the float picture the pass leaves idle,
// before the pass's first band, and taken back once the pass has ended.
#include "../RenderTestSupport.h"

#include "render/RenderContext.h"
#include "render/RenderPlan.h"
#include "render/kernels/FloatImage.h"
#include "render/kernels/KernelRegistry.h"
#include "render/kernels/PreparedKernel.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <vector>

namespace {

// Copies its input; with `wantsFloats` it asks for that much working memory
// and scribbles NaN over the part of it that belongs to each band, so a lent
// block that overlaps a picture still read would show in the output.
class LendingProbeKernel : public PreparedKernel {
public:
    explicit LendingProbeKernel(size_t wantsFloats) : wants(wantsFloats) {}

    int border() const override { return 1; }
    bool readsOnlyBorderRows() const override { return true; }
    size_t workspaceFloats(int, int) const override { return wants; }
    void lendWorkspace(float* data, size_t floats) const override
    {
        std::lock_guard lock(mutex);
        lends.push_back({data, floats, bandsRun});
        current = data;
        currentFloats = floats;
    }
    void processBand(const FloatImage& in, float* out, qsizetype outStride, int y0, int y1,
                     std::vector<float>&) const override
    {
        std::lock_guard lock(mutex);
        ++bandsRun;
        if (wants > 0 && !current)
            ++bandsWithoutWorkspace;
        if (current) {
            inputOverlapped = inputOverlapped
                || (current < in.row(in.height() - 1) + in.stride() && current + currentFloats > in.row(0));
            const size_t perRow = currentFloats / size_t(in.height());
            for (size_t i = size_t(y0) * perRow; i < size_t(y1) * perRow; ++i)
                current[i] = std::numeric_limits<float>::quiet_NaN();
        }
        for (int y = y0; y < y1; ++y)
            std::copy(in.row(y), in.row(y) + 4 * in.width(), out + qsizetype(y - y0) * outStride);
    }

    struct Lend {
        float* data;
        size_t floats;
        int bandsBefore;
    };
    const size_t wants;
    mutable std::mutex mutex;
    mutable std::vector<Lend> lends;
    mutable float* current = nullptr;
    mutable size_t currentFloats = 0;
    mutable int bandsRun = 0;
    mutable int bandsWithoutWorkspace = 0;
    mutable bool inputOverlapped = false;
};

class WorkspaceLending : public testing_support::ServicesTest {};

TEST_F(WorkspaceLending, IsLentFromTheIdlePictureForOnePassAndNeverShows)
{
    const QImage photo = render_test::pattern(61, 47);
    KernelEntry neighbourhood;
    neighbourhood.name = QStringLiteral("LendingProbe");
    neighbourhood.kind = KernelKind::neighbourhood;
    struct Case {
        const char* name;
        size_t wants;
        int bandRows;
        bool lent; // a whole float picture holds what is wanted
    };
    const Case cases[] = {
        {"a quarter of a picture, bands of 4 rows", size_t(61 * 47), 4, true},
        {"a whole picture, bands of 4 rows", size_t(61 * 47 * 4), 4, true},
        {"a quarter of a picture, the executor's bands", size_t(61 * 47), 0, true},
        {"more than a picture holds", size_t(61 * 47 * 4 * 2), 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto probe = std::make_shared<LendingProbeKernel>(c.wants);
        RenderPlan plan;
        plan.source = photo;
        plan.extent = photo.rect();
        // The probe writes over its input; the copy after it ends the chain.
        plan.stages.push_back({&neighbourhood, neighbourhood.name, {}, photo.rect(), probe});
        plan.stages.push_back({&neighbourhood, neighbourhood.name, {}, photo.rect(),
                               std::make_shared<LendingProbeKernel>(0)});
        const QImage expected = renderReference(plan); // single-threaded, nothing lent
        EXPECT_TRUE(probe->lends.empty());
        probe->bandsRun = probe->bandsWithoutWorkspace = 0;
        RenderContext context;
        context.setBandRows(c.bandRows);
        EXPECT_EQ(render_test::maxDifference(context.render(plan), expected), 0);
        if (!c.lent) {
            EXPECT_TRUE(probe->lends.empty());
            continue;
        }
        ASSERT_EQ(probe->lends.size(), 2u);
        const auto& given = probe->lends[0];
        const auto& taken = probe->lends[1];
        ASSERT_NE(given.data, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(given.data) % 64, 0u);
        EXPECT_GE(given.floats, c.wants);
        EXPECT_EQ(given.bandsBefore, 0) << "lent before the first band";
        EXPECT_EQ(taken.data, nullptr);
        EXPECT_EQ(taken.bandsBefore, probe->bandsRun) << "taken back after the last band";
        EXPECT_EQ(probe->bandsWithoutWorkspace, 0);
        EXPECT_FALSE(probe->inputOverlapped) << "lent from the picture the pass reads";
    }
}

} // namespace
