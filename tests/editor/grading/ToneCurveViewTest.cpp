// The tone-curve editor under the mouse: where points, grid and curve are
// drawn, drags that clamp to the area and start after 10 points, a
// double-click that restores one point, and the reset button.
#include "GradingTestSupport.h"
#include "editor/panels/ToneCurveView.h"
#include "support/TestEnvironment.h"

#include <QLabel>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using grading_test::FlushRecorder;

namespace {

class ToneCurveViewTest : public testing_support::ServicesTest {
protected:
    ToneCurveViewTest() : model({}, recorded.effects())
    {
        curve = std::make_unique<ToneCurveView>(model, PanelModel::identityCurve(), true,
                                                QStringList{"Blacks", "", "Midtones", "", "Whites"});
        curve->show();
        // A curve area 400 points wide.
        curve->resize(400 + int(curve->width() - curve->curveRect().width()), curve->height());
    }

    // A point of the curve area in the widget's coordinates.
    QPoint at(double x, double y) const { return (curve->curveRect().topLeft() + QPointF(x, y)).toPoint(); }
    QPoint handle(int i) const
    {
        return at(i * 100.0, (1 - model.tonePoints()[i]) * curve->curveRect().height());
    }

    void drag(QPoint from, QPoint to)
    {
        QTest::mousePress(curve.get(), Qt::LeftButton, {}, from);
        QTest::mouseMove(curve.get(), to);
        QTest::mouseRelease(curve.get(), Qt::LeftButton, {}, to);
        clock().runPending();
    }

    grading_test::FreshSharedStores stores;
    FlushRecorder recorded;
    PanelModel model;
    std::unique_ptr<ToneCurveView> curve;
};

} // namespace

TEST(ToneCurveGeometry, pointsGridAndCurveInA400By200Area)
{
    const QSizeF area(400, 200);
    EXPECT_EQ(ToneCurveView::pointPosition(2, 5, 0.75, area), QPointF(200, 50));
    EXPECT_EQ(ToneCurveView::pointPosition(0, 5, 0, area), QPointF(0, 200));
    EXPECT_EQ(ToneCurveView::pointPosition(4, 5, 1, area), QPointF(400, 0));
    EXPECT_EQ(ToneCurveView::gridLines(400), (QList<double>{0, 100, 200, 300, 400}));

    struct Row {
        const char* name;
        double y;
        double value;
    };
    for (const Row& row : {Row{"top edge", 0, 1}, Row{"above", -35, 1}, Row{"bottom edge", 200, 0},
                           Row{"below", 260, 0}, Row{"half", 100, 0.5}})
        EXPECT_DOUBLE_EQ(ToneCurveView::valueAt(row.y, 200), row.value) << row.name;

    // Straight segments through the points in order; point 1 above point 3.
    const QPainterPath path = ToneCurveView::curvePath({0, 0.9, 0.5, 0.2, 1}, area);
    ASSERT_EQ(path.elementCount(), 5);
    EXPECT_TRUE(path.elementAt(0).isMoveTo());
    for (int i = 1; i < 5; ++i)
        EXPECT_TRUE(path.elementAt(i).isLineTo());
    EXPECT_EQ(QPointF(path.elementAt(1)), QPointF(100, 20));
    EXPECT_EQ(QPointF(path.elementAt(3)), QPointF(300, 160));
}

TEST_F(ToneCurveViewTest, theHandlesAreDrawnWhereThePointsAre)
{
    ASSERT_DOUBLE_EQ(curve->curveRect().width(), 400);
    ASSERT_DOUBLE_EQ(curve->curveRect().height(), 200);
    model.setTonePoint(2, 0.75);
    curve->repaint();
    const QImage shot = curve->grab().toImage();
    const double ratio = shot.devicePixelRatio();
    const QPointF centre = curve->curveRect().topLeft() + QPointF(200, 50);
    const QColor fill = shot.pixelColor((centre * ratio).toPoint());
    EXPECT_LT(qAbs(fill.red() - 0x1C), 3) << "the handle's panel-coloured middle";
    const QPointF empty = curve->curveRect().topLeft() + QPointF(150, 20);
    EXPECT_NE(shot.pixelColor((empty * ratio).toPoint()).rgb(), fill.rgb());
}

TEST_F(ToneCurveViewTest, dragsClampToTheAreaAndStartAfterTenPoints)
{
    // Under 10 points nothing happens.
    const QPoint start = handle(2);
    QTest::mousePress(curve.get(), Qt::LeftButton, {}, start);
    QTest::mouseMove(curve.get(), start + QPoint(0, -9));
    QTest::mouseRelease(curve.get(), Qt::LeftButton, {}, start + QPoint(0, -9));
    clock().runPending();
    EXPECT_EQ(model.tonePoints(), PanelModel::identityCurve());
    EXPECT_TRUE(recorded.curves.isEmpty());

    drag(handle(2), at(200, -60));
    EXPECT_EQ(model.tonePoints()[2], 1.0);
    drag(handle(2), at(200, 250));
    EXPECT_EQ(model.tonePoints()[2], 0.0);
    drag(handle(2), at(200, 100));
    EXPECT_EQ(model.tonePoints()[2], 0.5);
    // Point 1 may go above point 3.
    drag(handle(1), at(100, 20));
    EXPECT_DOUBLE_EQ(model.tonePoints()[1], 0.9);
    EXPECT_EQ(model.tonePoints()[3], 0.75);
    ASSERT_EQ(recorded.curves.size(), 4);
    EXPECT_EQ(recorded.curves.last(), (QList<double>{0, 0.9, 0.5, 0.75, 1}));

    // Every move of a drag applies at once.
    QTest::mousePress(curve.get(), Qt::LeftButton, {}, handle(3));
    QTest::mouseMove(curve.get(), at(300, 120));
    EXPECT_DOUBLE_EQ(model.tonePoints()[3], 0.4);
    QTest::mouseMove(curve.get(), at(300, 140));
    EXPECT_DOUBLE_EQ(model.tonePoints()[3], 0.3);
    QTest::mouseRelease(curve.get(), Qt::LeftButton, {}, at(300, 140));
}

TEST_F(ToneCurveViewTest, aDoubleClickRestoresOnePointAndTheResetStraightensTheCurve)
{
    drag(handle(1), at(100, 40));
    drag(handle(3), at(300, 140));
    const int applied = int(recorded.curves.size());
    QTest::mouseDClick(curve.get(), Qt::LeftButton, {}, handle(1));
    clock().runPending();
    EXPECT_EQ(model.tonePoints()[1], 0.25);
    EXPECT_DOUBLE_EQ(model.tonePoints()[3], 0.3) << "the other points keep their values";
    EXPECT_EQ(recorded.curves.size(), applied + 1);

    // A double-click off every handle does nothing.
    QTest::mouseDClick(curve.get(), Qt::LeftButton, {}, at(150, 20));
    clock().runPending();
    EXPECT_EQ(recorded.curves.size(), applied + 1);

    QTest::mouseClick(curve->resetButton(), Qt::LeftButton);
    clock().runPending();
    EXPECT_EQ(model.tonePoints(), PanelModel::identityCurve());
    EXPECT_EQ(recorded.curves.size(), applied + 2);
    EXPECT_EQ(recorded.curves.last(), PanelModel::identityCurve());
}

TEST_F(ToneCurveViewTest, theCaptionsShareTheLineUnderTheCurve)
{
    const QList<QLabel*> captions = curve->captionLabels();
    ASSERT_EQ(captions.size(), 5);
    for (QLabel* caption : captions)
        EXPECT_GT(caption->geometry().top(), curve->curveRect().bottom());
    EXPECT_EQ(captions[0]->text(), QStringLiteral("Blacks"));
    EXPECT_EQ(captions[2]->text(), QStringLiteral("Midtones"));
    EXPECT_EQ(captions[0]->width(), captions[4]->width());
    EXPECT_LT(captions[0]->geometry().right(), captions[2]->geometry().left());

    ToneCurveView collapsed(model, PanelModel::identityCurve(), false, {"A"});
    EXPECT_TRUE(collapsed.curveRect().isEmpty());
    EXPECT_LT(collapsed.sizeHint().height(), curve->sizeHint().height());
}
