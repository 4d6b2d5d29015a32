// The pager's arithmetic: positions and pages (also for a view of no width),
// rounding, fade alphas, the colour blend, where drags settle, and the frames
// of the page and overlay controls.
#include "settings/onboarding/OnboardPaging.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Checks the pager's pure calculations with plain numbers, without building a widget. Most tests
// walk a table of rows through one function and name the failing row in the message. Pages are 700
// wide, so offsets 0, 700 and 1400 are pages 0, 1 and 2. A width of zero has its own expected
// answer wherever a function divides by it.
TEST(OnboardPagingTest, PositionAndCurrentPage)
{
    struct Row {
        const char* name;
        double offset, width;
        double position;
        int page;
    };
    const Row rows[] = {
        {"start", 0, 700, 0, 0},
        {"second page", 700, 700, 1, 1},
        {"half way", 1050, 700, 1.5, 1},
        {"just short of the third", 1399, 700, 1399.0 / 700, 1},
        {"no width", 1400, 0, 0, 0},
        {"negative width", 1400, -5, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_DOUBLE_EQ(OnboardPaging::position(row.offset, row.width), row.position);
        EXPECT_EQ(OnboardPaging::currentPage(row.offset, row.width), row.page);
    }
}

TEST(OnboardPagingTest, RoundedPageTakesHalvesUp)
{
    // Unlike currentPage(), which cuts 1.5 down to 1, this gives 2. The pager uses both, so they
    // differ in the second half of each step.
    const std::pair<double, int> rows[] = {{0.0, 0}, {0.49, 0}, {0.5, 1}, {1.5, 2}, {1.49, 1}, {2.0, 2}};
    for (const auto& [position, page] : rows)
        EXPECT_EQ(OnboardPaging::roundedPage(position), page) << position;
}

TEST(OnboardPagingTest, PageAlphaFadesOverOneWidth)
{
    struct Row {
        double offset;
        int index;
        double alpha;
    };
    // Alpha is 1 − |offset − index × 700| / 700. For offset 1050 and page 2 that is 1 − 350/700 =
    // 0.5.
    const Row rows[] = {{0, 0, 1.0},    {0, 1, 0.0},     {350, 0, 0.5}, {350, 1, 0.5},
                        {700, 0, 0.0},  {1400, 0, -1.0}, {1050, 2, 0.5}, {1400, 2, 1.0}};
    for (const Row& row : rows)
        EXPECT_DOUBLE_EQ(OnboardPaging::pageAlpha(row.offset, row.index, 700), row.alpha)
            << row.offset << " page " << row.index;
    // Without a width the page counts as opaque, whatever its index.
    EXPECT_DOUBLE_EQ(OnboardPaging::pageAlpha(500, 3, 0), 1.0);
}

TEST(OnboardPagingTest, BlendMixesTheComponentsWithAlphaOne)
{
    const QColor from = QColor::fromRgbF(0.0f, 0.2f, 1.0f, 0.5f);
    const QColor to = QColor::fromRgbF(1.0f, 0.6f, 0.0f, 0.2f);
    const QColor quarter = OnboardPaging::blend(from, to, 0.25);
    // Each channel moves a quarter of its way: green goes from 0.2 to 0.2 + 0.25 × 0.4 = 0.3. The
    // two input alphas are ignored.
    EXPECT_NEAR(quarter.redF(), 0.25, 1e-4);
    EXPECT_NEAR(quarter.greenF(), 0.3, 1e-4);
    EXPECT_NEAR(quarter.blueF(), 0.75, 1e-4);
    EXPECT_DOUBLE_EQ(quarter.alphaF(), 1.0);
    EXPECT_EQ(OnboardPaging::blend(from, to, 0).rgb(), from.rgb());
}

TEST(OnboardPagingTest, DragsSettleOnAPage)
{
    struct Row {
        const char* name;
        double start, offset;
        int page;
    };
    // The distance from the start decides, not the nearest page: 140/700 = 0.2 goes on, while
    // 60/700 springs back. The result stays between 0 and the last page.
    const Row rows[] = {
        {"a nudge springs back", 0, 60, 0},
        {"a fifth of a page goes on", 0, 140, 1},
        {"most of a page goes on", 0, 630, 1},
        {"a short drag back", 700, 560, 0},
        {"a nudge back springs back", 700, 650, 1},
        {"past the last page stays on it", 1400, 1500, 2},
        {"before the first stays on it", 0, -80, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(OnboardPaging::snapPage(row.start, row.offset, 700, 3), row.page);
    }
    EXPECT_EQ(OnboardPaging::snapPage(0, 300, 0, 3), 0);
}

TEST(OnboardPagingTest, ControlFramesFollowTheirConstraints)
{
    const OnboardPaging::PageFrames page = OnboardPaging::pageFrames(QSize(700, 890));
    // Margins of 8 around the guide.
    EXPECT_EQ(page.image, QRect(38, 18, 624, 437));
    EXPECT_EQ(page.title, QRect(38, 465, 624, 50));
    EXPECT_EQ(page.subTitle, QRect(38, 515, 624, 100));

    const OnboardPaging::OverlayFrames overlay = OnboardPaging::overlayFrames(QSize(700, 890));
    EXPECT_EQ(overlay.pageControl, QRect(18, 857, 664, 15));
    EXPECT_EQ(overlay.continueButton, QRect(250, 777, 200, 40));
    EXPECT_EQ(overlay.skipButton, QRect(18, 18, 654, 20));
}

} // namespace
