// A neighbourhood stage that writes over its input may ask the executor for
// working memory: it is lent out of the float picture the pass leaves idle,
// before the pass's first band, and taken back once the pass has ended.
#include "../RenderTestSupport.h"

#include "render/RenderContext.h"
#include "render/RenderPlan.h"
#include "render/kernels/FloatImage.h"
#include "render/kernels/KernelRegistry.h"
#include "render/kernels/PreparedKernel.h"
#include "render/kernels/WorkspaceKernel.h"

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
// block that overlaps a picture still read would show in the output. Each
// pass given memory is recorded as a lend, and as one with none when it ends.
class LendingProbeKernel : public PreparedKernel, public WorkspaceKernel {
public:
    explicit LendingProbeKernel(size_t wantsFloats) : wants(wantsFloats) {}

    int border() const override { return 1; }
    const WorkspaceKernel* workspaceKernel() const override { return this; }
    bool readsOnlyBorderRows() const override { return true; }
    int rowsReadBehind() const override { return -1; }
    size_t workspaceFloats(int, int) const override { return wants; }
    std::unique_ptr<Pass> lendWorkspace(const FloatImage& in, float* data, size_t floats) const override
    {
        return std::make_unique<ProbePass>(*this, in, data, floats);
    }
    void processBand(const FloatImage& in, float* out, qsizetype outStride, int y0, int y1,
                     std::vector<float>&) const override
    {
        band(in, nullptr, 0, out, outStride, y0, y1);
    }

    struct Lend {
        float* data;
        size_t floats;
        int bandsBefore;
    };
    const size_t wants;
    mutable std::mutex mutex;
    mutable std::vector<Lend> lends;
    mutable int bandsRun = 0;
    mutable int bandsWithoutWorkspace = 0;
    mutable bool inputOverlapped = false;

private:
    class ProbePass final : public Pass {
    public:
        ProbePass(const LendingProbeKernel& kernel, const FloatImage& in, float* data, size_t floats)
            : kernel_(kernel), in_(in), data_(data), floats_(floats)
        {
            std::lock_guard lock(kernel_.mutex);
            if (data_)
                kernel_.lends.push_back({data_, floats_, kernel_.bandsRun});
        }
        ~ProbePass() override
        {
            std::lock_guard lock(kernel_.mutex);
            if (data_)
                kernel_.lends.push_back({nullptr, 0, kernel_.bandsRun});
        }
        void processBand(float* out, qsizetype outStride, int y0, int y1, std::vector<float>&) const override
        {
            kernel_.band(in_, data_, floats_, out, outStride, y0, y1);
        }
        void processBandRows(BandRows&, int, int, std::vector<float>&) const override {}

    private:
        const LendingProbeKernel& kernel_;
        const FloatImage& in_;
        float* data_;
        size_t floats_;
    };

    void band(const FloatImage& in, float* current, size_t currentFloats, float* out, qsizetype outStride, int y0,
              int y1) const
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
