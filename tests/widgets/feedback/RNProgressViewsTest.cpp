// The activity HUD's progress views: sizes and the bar's fill shapes.
#include "widgets/feedback/activity/RNBarProgressView.h"
#include "widgets/feedback/activity/RNRoundProgressView.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

// Checks the two progress views used by the activity HUD, mostly through the bar's static
// functions, which need no widget. fillCase picks the shape of the fill, progressPath builds it,
// and the pie is checked by its pixels.
TEST(RNProgressViewsTest, MadeWithoutAFrameTheyHaveTheirDefaultSizes)
{
    RNRoundProgressView round;
    RNBarProgressView bar;
    EXPECT_EQ(round.size(), QSize(37, 37));
    EXPECT_EQ(bar.size(), QSize(120, 20));
    EXPECT_FALSE(round.isAnnular());
    EXPECT_FLOAT_EQ(bar.progress(), 0.0f);
}

TEST(RNProgressViewsTest, BarFillCasesFor120By20)
{
    using C = RNBarProgressView::FillCase;
    struct Case {
        float progress;
        C expected;
    };
    // At 120 x 20 the rounded ends are 10 wide, so the case changes at 10 and 110: 0.08 gives 9.6,
    // 0.0834 gives 10.008 and 0.95 gives 114.
    const Case cases[] = {{0.0f, C::none},    {-0.1f, C::none},     {0.05f, C::leftEnd}, {0.08f, C::leftEnd},
                          {0.5f, C::straight}, {0.0834f, C::straight}, {0.95f, C::rightEnd}, {1.0f, C::rightEnd}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.progress);
        EXPECT_EQ(RNBarProgressView::fillCase(c.progress, 120, 20), c.expected);
    }
}

TEST(RNProgressViewsTest, BarFillReachesItsAmount)
{
    // Whole left end for a small progress.
    EXPECT_NEAR(RNBarProgressView::progressPath(0.05f, 120, 20).boundingRect().right(), 10, 0.01);
    EXPECT_NEAR(RNBarProgressView::progressPath(0.5f, 120, 20).boundingRect().right(), 60, 0.01);
    const QRectF nearlyFull = RNBarProgressView::progressPath(0.95f, 120, 20).boundingRect();
    EXPECT_GT(nearlyFull.right(), 110);
    // An amount of 114 lies in the right end, where the fill may not pass 116.
    EXPECT_LE(nearlyFull.right(), 116.01);
    EXPECT_TRUE(RNBarProgressView::progressPath(0, 120, 20).isEmpty());
}

TEST(RNProgressViewsTest, PieFillsClockwiseFromTwelve)
{
    RNRoundProgressView pie(QRect(0, 0, 40, 40));
    pie.setProgress(0.25f);
    const QImage image = pie.grab().toImage();
    // The upper right quarter is white, the upper left is not.
    EXPECT_EQ(image.pixelColor(28, 12).rgb(), QColor(Qt::white).rgb());
    // A faint background is allowed here, so the test asks for a low alpha and not for zero.
    EXPECT_LT(image.pixelColor(12, 12).alpha(), 100);
}

} // namespace
