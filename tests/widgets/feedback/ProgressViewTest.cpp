// Geometry of the drawn progress indicators: the bar's outline and progress
// cases, the round and ring arcs, and the default sizes and colours.
#include "widgets/feedback/hud/AnnularProgressView.h"
#include "widgets/feedback/hud/BarProgressView.h"
#include "widgets/feedback/hud/RoundProgressView.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct BarCase {
    const char* name;
    float progress;
    bool empty;
    double right;       // the filled part's right edge
    QPointF inside;     // a point the fill must cover
    QPointF outside;    // a point it must not
};

TEST(ProgressViewTest, BarProgressCasesOnTheIntrinsicSize)
{
    // 120 × 10: r = 3, r2 = 1, left = 5, right = 115.
    const QSizeF size(120, 10);
    const double t = std::acos(0.2);
    const BarCase cases[] = {
        {"zero shows only the outline", 0.0f, true, 0, {}, {}},
        {"a sliver shows the whole left end", 0.01f, false, 5, {4.5, 5}, {6, 5}},
        {"straight case", 0.95f, false, 114, {113.5, 5}, {114.5, 5}},
        {"right-end case", 0.96f, false, 115 + std::cos(t), {115.1, 5}, {115.9, 5}},
        {"complete ends on the middle line", 1.0f, false, 120, {115.8, 5}, {116.5, 4.5}},
        {"beyond complete keeps the capsule", 1.5f, false, 180, {115.8, 5}, {117, 4.5}},
    };
    for (const BarCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QPainterPath path = BarProgressView::progressPath(size, c.progress);
        if (c.empty) {
            EXPECT_TRUE(path.isEmpty());
            continue;
        }
        EXPECT_NEAR(path.boundingRect().right(), c.right, 1e-3);
        EXPECT_NEAR(path.boundingRect().left(), 4, 1e-9);
        EXPECT_TRUE(path.contains(c.inside));
        EXPECT_FALSE(path.contains(c.outside));
    }
}

TEST(ProgressViewTest, BarOutlineIsACapsuleTwoPointsInside)
{
    const QRectF bounds = BarProgressView::outlinePath(QSizeF(120, 20)).boundingRect();
    EXPECT_NEAR(bounds.left(), 2, 1e-9);
    EXPECT_NEAR(bounds.top(), 2, 1e-9);
    EXPECT_NEAR(bounds.right(), 118, 1e-9);
    EXPECT_NEAR(bounds.bottom(), 18, 1e-9);
    // Rounded ends: the corner point itself lies outside.
    EXPECT_FALSE(BarProgressView::outlinePath(QSizeF(120, 20)).contains(QPointF(2.5, 2.5)));
}

TEST(ProgressViewTest, CircularArcsStartAtTwelveAndRunClockwise)
{
    const QRectF bounds(0, 0, 37, 37);
    const double radius = 37.0 / 2 - 2;
    const QPainterPath half = RoundProgressView::arcPath(bounds, 0.5f);
    EXPECT_NEAR(half.pointAtPercent(0).x(), 18.5, 1e-6);
    EXPECT_NEAR(half.pointAtPercent(0).y(), 18.5 - radius, 1e-6);
    EXPECT_NEAR(half.pointAtPercent(1).y(), 18.5 + radius, 1e-4); // six o'clock
    // Clockwise on screen: the middle of the half circle is at three o'clock.
    EXPECT_NEAR(half.pointAtPercent(0.5).x(), 18.5 + radius, 1e-3);

    const QPainterPath ring = AnnularProgressView::arcPath(bounds, 0.25f);
    const double ringRadius = (37.0 - 2) / 2;
    EXPECT_NEAR(ring.pointAtPercent(1).x(), 18.5 + ringRadius, 1e-4);
    EXPECT_NEAR(ring.pointAtPercent(1).y(), 18.5, 1e-4);
    EXPECT_NEAR(AnnularProgressView::backgroundPath(bounds).length(), 2 * M_PI * ringRadius, 0.2);
    EXPECT_NEAR(RoundProgressView::arcPath(bounds, 1.0f).length(), 2 * M_PI * radius, 0.2);
    EXPECT_TRUE(RoundProgressView::arcPath(bounds, 0.0f).length() < 1e-9);
    EXPECT_DOUBLE_EQ(CircleProcessView::sweepRadians(0.5f), double(0.5f * 2.0f * 3.1415925f));
}

TEST(ProgressViewTest, DefaultsAndRedrawOnlyOnChange)
{
    BarProgressView bar;
    EXPECT_EQ(bar.size(), QSize(120, 20));
    EXPECT_EQ(bar.sizeHint(), QSize(120, 10));
    EXPECT_EQ(bar.lineColor, QColor(Qt::white));
    EXPECT_EQ(bar.progressRemainingColor.alpha(), 0);
    RoundProgressView round;
    EXPECT_EQ(round.size(), QSize(37, 37));
    EXPECT_EQ(round.progressTintColor(), QColor(Qt::red));
    EXPECT_NEAR(round.backgroundTintColor().alphaF(), 0.1, 0.01);

    // A drawn half-progress round view has the right half of its thick arc
    // coloured and the left half's ring only thin.
    round.setProgressTintColor(Qt::white);
    round.setProgress(0.5f);
    QImage image(37, 37, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    round.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_GT(qAlpha(image.pixel(33, 18)), 200);       // on the thick arc at three o'clock
    EXPECT_EQ(qAlpha(image.pixel(4, 18)), 0);           // inside the thin ring at nine o'clock
}

} // namespace
