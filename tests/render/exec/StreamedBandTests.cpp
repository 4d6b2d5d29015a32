// A neighbourhood stage that writes over its input and hands its rows on in
// order as it makes them: the executor holds only the finished rows whose
// input rows a later row of the band still reads, yet gives the picture of
// the stage made band by band.
#include "../RenderTestSupport.h"

#include "render/RenderChain.h"
#include "render/RenderContext.h"
#include "render/RenderPlan.h"
#include "render/kernels/FloatImage.h"
#include "render/kernels/KernelRegistry.h"
#include "render/kernels/LensFilter.h"
#include "render/kernels/PreparedKernel.h"
#include "render/kernels/WorkspaceKernel.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace {

// The mean of each pixel's column from `reach` rows above to `reach` rows
// below it (clamped), made top to bottom.
class StreamedColumnMeanKernel : public PreparedKernel, public WorkspaceKernel {
public:
    explicit StreamedColumnMeanKernel(int reach, bool streams) : reach_(reach), streams_(streams) {}

    int border() const override { return reach_; }
    const WorkspaceKernel* workspaceKernel() const override { return this; }
    bool readsOnlyBorderRows() const override { return true; }
    int rowsReadBehind() const override { return streams_ ? reach_ : -1; }
    size_t workspaceFloats(int, int) const override { return 0; }
    void processBand(const FloatImage& in, float* out, qsizetype outStride, int y0, int y1,
                     std::vector<float>&) const override
    {
        for (int y = y0; y < y1; ++y)
            makeRow(in, y, out + qsizetype(y - y0) * outStride);
    }
    std::unique_ptr<Pass> lendWorkspace(const FloatImage& in, float*, size_t) const override
    {
        return std::make_unique<ColumnPass>(*this, in);
    }

private:
    // Each band's rows made from the pass's input.
    class ColumnPass final : public Pass {
    public:
        ColumnPass(const StreamedColumnMeanKernel& kernel, const FloatImage& in) : kernel_(kernel), in_(in) {}
        void processBand(float* out, qsizetype outStride, int y0, int y1, std::vector<float>& scratch) const override
        {
            kernel_.processBand(in_, out, outStride, y0, y1, scratch);
        }
        void processBandRows(BandRows& rows, int y0, int y1, std::vector<float>&) const override
        {
            for (int y = y0; y < y1; ++y) {
                kernel_.makeRow(in_, y, rows.row(y));
                rows.finished(y);
            }
        }

    private:
        const StreamedColumnMeanKernel& kernel_;
        const FloatImage& in_;
    };

    void makeRow(const FloatImage& in, int y, float* out) const
    {
        const int floats = 4 * in.width();
        std::fill(out, out + floats, 0.f);
        for (int yy = y - reach_; yy <= y + reach_; ++yy) {
            const float* row = in.row(std::clamp(yy, 0, in.height() - 1));
            for (int i = 0; i < floats; ++i)
                out[i] += row[i] / float(2 * reach_ + 1);
        }
    }

    int reach_;
    bool streams_;
};

// Copies its input a few rows at a time (so that it holds no band of its own).
class StreamedCopyKernel : public PreparedKernel {
public:
    bool makesRowsIndependently() const override { return true; }
    void processBand(const FloatImage& in, float* out, qsizetype outStride, int y0, int y1,
                     std::vector<float>&) const override
    {
        for (int y = y0; y < y1; ++y)
            std::copy(in.row(y), in.row(y) + 4 * in.width(), out + qsizetype(y - y0) * outStride);
    }
};

KernelEntry streamedNeighbourhoodEntry()
{
    KernelEntry e;
    e.name = QStringLiteral("StreamedProbe");
    e.kind = KernelKind::neighbourhood;
    return e;
}

class StreamedBands : public testing_support::ServicesTest {};

// Streamed and whole-band forms of the same stage, over their input, give
// the same picture for every band layout; the streamed one holds no band.
TEST_F(StreamedBands, GiveTheWholeBandPictureAndHoldOnlyTheRowsReadBehind)
{
    const KernelEntry entry = streamedNeighbourhoodEntry();
    const int width = 1024, height = 200, reach = 3;
    const QImage photo = render_test::pattern(width, height);
    auto planOf = [&](bool streams) {
        RenderPlan plan;
        plan.source = photo;
        plan.extent = photo.rect();
        // The stage writes over its input; the copy after it ends the chain.
        plan.stages.push_back({&entry, entry.name, {}, photo.rect(),
                               std::make_shared<StreamedColumnMeanKernel>(reach, streams)});
        plan.stages.push_back({&entry, entry.name, {}, photo.rect(), std::make_shared<StreamedCopyKernel>()});
        return plan;
    };
    const RenderPlan whole = planOf(false), streamed = planOf(true);
    const QImage expected = renderReference(whole);
    struct Layout {
        int bandRows, threads;
    };
    for (const Layout layout : {Layout{100, 1}, Layout{7, 3}, Layout{25, 4}, Layout{0, 8}, Layout{200, 1}}) {
        SCOPED_TRACE(testing::Message() << layout.bandRows << " rows, " << layout.threads << " threads");
        for (const RenderPlan* plan : {&whole, &streamed}) {
            RenderContext context;
            context.setMaximumThreads(layout.threads);
            context.setBandRows(layout.bandRows);
            EXPECT_EQ(render_test::maxDifference(context.render(*plan), expected), 0)
                << (plan == &streamed ? "streamed" : "whole bands");
        }
    }

    // One thread, two bands of 100 rows: beyond the float picture the
    // streamed pass holds its worker's few scratch rows and the rows read
    // behind the newest, not a band of 100 rows.
    const std::size_t rowBytes = std::size_t(width) * 4 * sizeof(float);
    const std::size_t picture = std::size_t(height) * rowBytes;
    for (const RenderPlan* plan : {&whole, &streamed}) {
        RenderContext context;
        context.setMaximumThreads(1);
        context.setBandRows(100);
        context.render(*plan);
        ASSERT_GE(context.retainedBytes(), picture);
        const std::size_t held = context.retainedBytes() - picture;
        if (plan == &streamed)
            EXPECT_LE(held, 16 * rowBytes) << "streamed: " << held / rowBytes << " rows held";
        else
            EXPECT_GE(held, 100 * rowBytes) << "whole bands: " << held / rowBytes << " rows held";
    }
}

// The every-stage chain's lens pass written over its input, row by row,
// gives what the same lens gives as the last pass, made band by band into
// the result.
TEST_F(StreamedBands, TheLensOverItsInputMatchesTheLensMadeBandByBand)
{
    const KernelEntry entry = streamedNeighbourhoodEntry();
    RenderSnapshot s = render_test::snapshotOf(render_test::pattern(300, 260));
    QImage mask(16, 16, QImage::Format_Grayscale8);
    for (int y = 0; y < mask.height(); ++y)
        for (int x = 0; x < mask.width(); ++x)
            mask.scanLine(y)[x] = uchar(std::min(255, (x + y) * 9)); // sharp in one corner
    s.blurMaskImage = mask;
    s.ip.blur = 1.2f;
    s.ip.blurHighlights = 0.5f;
    s.ip.rimBoost = 0.3f;
    for (const float split : {0.f, 0.3f}) {
        SCOPED_TRACE(testing::Message() << "colour split " << split);
        s.ip.rgbSplit = split;
        const auto last = preparePlan(renderChain(s, KernelRegistry::shared(), lensBlurStage));
        ASSERT_TRUE(last);
        const auto lens = std::find_if(last->stages.begin(), last->stages.end(), [](const PlannedStage& stage) {
            return stage.name == QString::fromLatin1(LensFilter::functionName);
        });
        ASSERT_NE(lens, last->stages.end());
        ASSERT_NE(lens->prepared->workspaceKernel(), nullptr);
        ASSERT_GE(lens->prepared->workspaceKernel()->rowsReadBehind(), lens->prepared->border());
        RenderPlan overInput = *last;
        overInput.stages.push_back({&entry, entry.name, {}, overInput.extent, std::make_shared<StreamedCopyKernel>()});
        // The same bands in both (the lens's block gathers depend on where
        // a band ends, to float rounding).
        for (const auto& [rows, threads] : {std::pair{260, 1}, std::pair{40, 3}, std::pair{13, 8}}) {
            RenderContext a, b;
            for (RenderContext* context : {&a, &b}) {
                context->setMaximumThreads(threads);
                context->setBandRows(rows);
            }
            EXPECT_EQ(render_test::maxDifference(b.render(overInput), a.render(*last)), 0)
                << rows << " rows, " << threads << " threads";
        }
    }
}

} // namespace
