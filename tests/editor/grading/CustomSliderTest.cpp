// The grading slider under the mouse, on the virtual clock: the geometry of
// taps and the thumb, the drag throttle with its last position applied at the
// end, double-clicks that glide to the default, and values beyond the range.
#include "common/SharedConstants.h"
#include "editor/panels/CustomSlider.h"
#include "editor/panels/TrackGradient.h"
#include "support/TestEnvironment.h"

#include <QGuiApplication>
#include <QStyleHints>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Binds a real slider to a plain variable and logs each write with its time, so tests can tell how
// often it wrote from where it ended. The binding captures the fixture; the slider is declared
// last and is therefore destroyed before the values its callbacks use.
class CustomSliderTest : public testing_support::ServicesTest {
protected:
    // A "Contrast" row (0 to 2, default 1) 300 points wide.
    void makeSlider(double initial)
    {
        // Set before the slider is built, because the binding reads it for the thumb's first
        // position.
        value = initial;
        slider = std::make_unique<CustomSlider>(
            CustomSlider::Binding{[this] { return value; },
                                  [this](double v) {
                                      value = v;
                                      sets << v;
                                      setTimes << clock().now();
                                  }},
            ClosedRange{0, 2}, 1.0, trackGradient(QStringLiteral("contrast")));
        slider->onEditingEnded = [this] {
            ++editingEnded;
            // Copies the value at the moment of the callback, so a test can tell whether the last
            // update came before or after it.
            valueAtEditingEnd = value;
        };
        slider->resize(300, 30);
        slider->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(slider.get()));
    }

    // Qt gives the double-click interval in milliseconds and the virtual clock counts in seconds.
    // The extra 0.01 s takes the wait past the limit.
    double waitForTaps() { return QGuiApplication::styleHints()->mouseDoubleClickInterval() / 1000.0 + 0.01; }

    // The thumb is 30 wide, so its centre lies 15 to the right of the drawn offset; 15 is also
    // half of the slider's height.
    QPoint thumbCentre() const { return QPoint(int(slider->drawnThumbOffset() + 15), 15); }

    double value = 0;
    QList<double> sets;
    QList<double> setTimes;
    int editingEnded = 0;
    // Outside the 0 to 2 range, so it cannot be mistaken for a value that the callback delivered.
    double valueAtEditingEnd = -1;
    std::unique_ptr<CustomSlider> slider;
};

} // namespace

TEST(CustomSliderGeometry, tapsUseTheFullWidthAndTheThumbTravelsWMinus30)
{
    struct Row {
        const char* name;
        double x;
        double expected;
    };
    const ClosedRange contrast{0, 2};
    // Here x is a pointer position: 75 of 300 is a quarter of the range 0 to 2, so 0.5. Positions
    // off either end are held at the bounds.
    const Row taps[] = {
        {"quarter of 300", 75, 0.5},
        {"left of the track", -12, 0},
        {"at the trailing edge", 300, 2},
        {"beyond the trailing edge", 340, 2},
        {"middle", 150, 1},
    };
    for (const Row& row : taps)
        EXPECT_DOUBLE_EQ(CustomSlider::valueAt(row.x, contrast, 300), row.expected) << row.name;
    EXPECT_DOUBLE_EQ(CustomSlider::valueAt(150, ClosedRange{-1, 1}, 300), 0);

    // Here x is a slider value and the result is an offset. 0.5 is a quarter of the range and the
    // thumb travels 300 - 30 = 270, so it sits at 67.5. A tap at 75 therefore does not centre the
    // thumb under the pointer.
    const Row thumbs[] = {
        {"0.5 of contrast", 0.5, 67.5},
        {"lower bound", 0, 0},
        {"upper bound", 2, 270},
        {"above the range", 3, 270},
        {"below the range", -4, 0},
    };
    for (const Row& row : thumbs)
        EXPECT_DOUBLE_EQ(CustomSlider::thumbOffset(row.x, contrast, 300), row.expected) << row.name;
}

TEST_F(CustomSliderTest, aTapSetsTheValueFromXOverTheWholeWidthOnceNoDoubleClickFollows)
{
    makeSlider(1.0);
    // Moves past the first 50 ms of the slider's life, in which drag updates are dropped.
    clock().advance(1);
    QTest::mouseClick(slider.get(), Qt::LeftButton, {}, QPoint(75, 15));
    EXPECT_TRUE(sets.isEmpty()) << "a tap waits to see whether it is a double-click";
    clock().advance(waitForTaps());
    ASSERT_EQ(sets.size(), 1);
    EXPECT_DOUBLE_EQ(value, 0.5);
    EXPECT_DOUBLE_EQ(slider->drawnThumbOffset(), 67.5);
    EXPECT_EQ(editingEnded, 0);
    EXPECT_EQ(slider->ringOpacity(), 1.0);

    // The thumb is drawn where the geometry says, filled with the panel colour.
    const QImage shot = slider->grab().toImage();
    // A grabbed image is measured in device pixels, so logical positions are multiplied by this
    // before a pixel is read.
    const double ratio = shot.devicePixelRatio();
    EXPECT_EQ(shot.pixelColor(int((67.5 + 15) * ratio), int(15 * ratio)).rgb(), panelColor().rgb());
    // 200 lies to the right of the thumb, which covers 67.5 to 97.5, so the track shows there.
    EXPECT_NE(shot.pixelColor(int(200 * ratio), int(15 * ratio)).rgb(), panelColor().rgb());

    // A short wobble on the thumb is a tap too, at the press position.
    const QPoint start = thumbCentre();
    QTest::mousePress(slider.get(), Qt::LeftButton, {}, start);
    // 6 across and 5 down is about 7.8 points, under the 10 that start a drag.
    QTest::mouseMove(slider.get(), start + QPoint(6, 5));
    QTest::mouseRelease(slider.get(), Qt::LeftButton, {}, start + QPoint(6, 5));
    clock().advance(waitForTaps());
    // The expected value uses the x of the press; the release is 6 points further on and would
    // give a larger one.
    EXPECT_DOUBLE_EQ(value, CustomSlider::valueAt(start.x(), ClosedRange{0, 2}, 300));
    EXPECT_EQ(editingEnded, 0);
}

TEST_F(CustomSliderTest, dragsUpdateAtMostEvery50msAndTheEndAppliesTheLastPosition)
{
    makeSlider(1.0);
    clock().advance(1);
    QPoint at = thumbCentre();
    QTest::mousePress(slider.get(), Qt::LeftButton, {}, at);
    // Under 10 points: no drag yet.
    QTest::mouseMove(slider.get(), at + QPoint(9, 0));
    clock().advance(0.02);
    EXPECT_TRUE(sets.isEmpty());
    QList<int> positions;
    // Twelve moves, 20 ms apart, take the pointer from 150 to 234. With more than 50 ms needed
    // between updates only about every third move gets through, which is why three to five writes
    // are accepted.
    for (int k = 1; k <= 12; ++k) {
        at += QPoint(7, 0);
        positions << at.x();
        QTest::mouseMove(slider.get(), at);
        clock().advance(0.02);
    }
    ASSERT_GE(sets.size(), 3);
    EXPECT_LE(sets.size(), 5);
    // The small allowance covers rounding in the clock's summed times.
    for (qsizetype k = 1; k < setTimes.size(); ++k)
        EXPECT_GT(setTimes[k] - setTimes[k - 1], 0.05 - 1e-9);
    const double beforeRelease = value;
    EXPECT_NE(beforeRelease, CustomSlider::valueAt(positions.last(), ClosedRange{0, 2}, 300))
        << "the throttle dropped the last position";
    QTest::mouseRelease(slider.get(), Qt::LeftButton, {}, at);
    // The release applies the dropped position: 234 of 300 gives 1.56.
    EXPECT_DOUBLE_EQ(value, CustomSlider::valueAt(positions.last(), ClosedRange{0, 2}, 300));
    EXPECT_EQ(editingEnded, 1);
    EXPECT_DOUBLE_EQ(valueAtEditingEnd, value) << "the callback comes after the last update";
    // Waits out the double-click interval, so a tap wrongly started by this press would show up as
    // another write.
    clock().advance(waitForTaps());
    EXPECT_DOUBLE_EQ(value, CustomSlider::valueAt(positions.last(), ClosedRange{0, 2}, 300)) << "no tap";
}

TEST_F(CustomSliderTest, dragUpdatesInTheFirst50msAfterCreationAreDropped)
{
    // The clock is not moved on here, unlike in the other tests, because the throttle counts from
    // the slider's creation.
    makeSlider(1.0);
    const QPoint at = thumbCentre();
    QTest::mousePress(slider.get(), Qt::LeftButton, {}, at);
    // 20 points are enough to start a drag, so it is the throttle that holds this update back and
    // not the distance.
    QTest::mouseMove(slider.get(), at + QPoint(20, 0));
    EXPECT_TRUE(sets.isEmpty());
    clock().advance(0.06);
    QTest::mouseMove(slider.get(), at + QPoint(40, 0));
    EXPECT_EQ(sets.size(), 1);
    QTest::mouseRelease(slider.get(), Qt::LeftButton, {}, at + QPoint(40, 0));
    // The release is at the same position as the last update, so it ends the edit without a second
    // write.
    EXPECT_EQ(sets.size(), 1) << "the last position was applied already";
    EXPECT_EQ(editingEnded, 1);
}

TEST_F(CustomSliderTest, aDragThatStartsOffTheThumbMovesNothing)
{
    makeSlider(1.0);
    clock().advance(1);
    // At value 1 the thumb covers 135 to 165, so a press at 20 lands on the bare track.
    QTest::mousePress(slider.get(), Qt::LeftButton, {}, QPoint(20, 15));
    for (int x = 40; x <= 100; x += 20) {
        QTest::mouseMove(slider.get(), QPoint(x, 15));
        // Each move is 0.1 s after the one before, so the throttle cannot be what keeps the value
        // still. The pointer also ends 80 points away, too far for a tap.
        clock().advance(0.1);
    }
    QTest::mouseRelease(slider.get(), Qt::LeftButton, {}, QPoint(100, 15));
    clock().advance(waitForTaps());
    EXPECT_TRUE(sets.isEmpty());
    EXPECT_EQ(editingEnded, 0);
}

TEST_F(CustomSliderTest, aDoubleClickGlidesToTheDefaultWithoutEndingAnEdit)
{
    makeSlider(0.2);
    clock().advance(1);
    const double from = slider->drawnThumbOffset();
    const double to = CustomSlider::thumbOffset(1.0, ClosedRange{0, 2}, 300);
    QTest::mouseDClick(slider.get(), Qt::LeftButton, {}, QPoint(250, 15));
    // The value jumps to the default at once; only the drawn thumb takes time to follow.
    EXPECT_EQ(value, 1.0);
    EXPECT_EQ(slider->ringOpacity(), 0.6);
    EXPECT_DOUBLE_EQ(slider->drawnThumbOffset(), from);
    clock().advance(0.05);
    // The thumb goes from 27 to 135, so after 0.05 s it should be near 81. The tolerance of 3
    // leaves room for the timing of the animation steps.
    EXPECT_NEAR(slider->drawnThumbOffset(), (from + to) / 2, 3);
    clock().advance(0.06);
    EXPECT_DOUBLE_EQ(slider->drawnThumbOffset(), to);
    clock().advance(waitForTaps());
    EXPECT_EQ(sets, (QList<double>{1.0})) << "the first click of the pair is no tap";
    EXPECT_EQ(editingEnded, 0);

    // Already at the default: nothing changes.
    QTest::mouseDClick(slider.get(), Qt::LeftButton, {}, QPoint(40, 15));
    clock().advance(waitForTaps());
    EXPECT_EQ(sets.size(), 1);
    EXPECT_EQ(editingEnded, 0);
}

TEST_F(CustomSliderTest, aValueAboveTheRangeDrawsAtTheEndAndStaysUntilMoved)
{
    makeSlider(3.0);
    clock().advance(1);
    // Forces a paint before the checks, so a paint that pulled the value into range and wrote it
    // back would be caught.
    slider->repaint();
    // Without the limit, 3 of 2 would put the thumb at 405, outside the widget.
    EXPECT_DOUBLE_EQ(slider->drawnThumbOffset(), 270);
    const QImage shot = slider->grab().toImage();
    const double ratio = shot.devicePixelRatio();
    EXPECT_EQ(shot.pixelColor(int(285 * ratio), int(15 * ratio)).rgb(), panelColor().rgb());
    EXPECT_EQ(value, 3.0);
    EXPECT_TRUE(sets.isEmpty());
}
