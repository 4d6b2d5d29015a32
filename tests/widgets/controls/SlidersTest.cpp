// The notched precision slider (notch layout by width, the value under the
// centre mark, the spring to a set value on the virtual clock, the events of
// a kinetic drag, equal ends) and the horizontal slider with its track
// indicator (both ranges, the thumb centre, haptics only while sliding).
#include "widgets/controls/HorizontalSliderView.h"
#include "widgets/controls/KineticScrollView.h"
#include "widgets/controls/PrecisionLevelSlider.h"
#include "widgets/controls/SelectionFeedbackGenerator.h"

#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QScrollEvent>
#include <QScroller>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <string>
#include <vector>

namespace {

class SlidersTest : public testing_support::ServicesTest {
protected:
    // Qt lays a widget out when it is shown, so the window is on screen.
    SlidersTest()
    {
        window.resize(400, 120);
        window.show();
    }
    QWidget window;
};

// --- PrecisionLevelSlider -----------------------------------------------------

TEST_F(SlidersTest, NotchLayoutByWidth)
{
    const struct {
        int width;
        double spacing;
        double contentWidth;
        double inset;
    } rows[] = {
        {310, 10, 299.5, 155},
        {100, 3, 89.5, 50},
        {62, 2, 59.5, 31},
        {400, 12, 359.5, 200},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.width);
        PrecisionLevelSlider slider(&window);
        slider.show();
        slider.resize(row.width, 50);
        const auto& notches = slider.notchLayers();
        ASSERT_EQ(notches.size(), 31);
        EXPECT_EQ(notches[1].frame, QRectF(row.spacing, 22, 1, 6));
        EXPECT_EQ(notches[30].frame.center().x(), 30 * row.spacing);
        EXPECT_DOUBLE_EQ(slider.contentFrame().width(), row.contentWidth);
        EXPECT_EQ(slider.scrollView()->contentSize(), QSizeF(row.contentWidth, 50));
        EXPECT_DOUBLE_EQ(slider.scrollView()->contentInset().left(), row.inset);
        EXPECT_DOUBLE_EQ(slider.scrollView()->contentInset().right(), row.inset);
        EXPECT_EQ(slider.centerNotchLayer().frame, QRectF(row.width / 2.0, 5, 1, 40));
        EXPECT_EQ(slider.gradientLayerFrame(), QRectF(0, 0, row.width, 50));
    }
}

TEST_F(SlidersTest, NotchesOfA310PointSlider)
{
    PrecisionLevelSlider slider(&window);
    slider.show();
    slider.resize(310, 50);
    const auto& notches = slider.notchLayers();
    for (int i = 0; i < 31; ++i) {
        SCOPED_TRACE(i);
        const QRectF frame = notches[i].frame;
        if (i == 15) {
            EXPECT_EQ(frame, QRectF(148, 15, 4, 20));
            EXPECT_EQ(notches[i].backgroundColor, QColor(Qt::white));
        } else if (i % 5 == 0) {
            EXPECT_EQ(frame, QRectF(i * 10 - 0.5, 20, 1, 10));
            EXPECT_EQ(notches[i].backgroundColor, QColor(Qt::white));
        } else {
            EXPECT_EQ(frame, QRectF(i * 10, 22, 1, 6));
            EXPECT_EQ(notches[i].backgroundColor, QColor::fromRgbF(1, 1, 1, 0.8f));
        }
    }
    EXPECT_EQ(slider.centerNotchLayer().backgroundColor, QColor::fromRgbF(0.9f, 0.1f, 0.9f, 1.0f));
    EXPECT_EQ(slider.sizeHint().height(), 50);

    // A value of 0 in -5 ... 5 puts the 4 by 20 notch under the centre mark,
    // right after the first layout.
    const double onScreen =
        slider.contentFrame().left() + notches[15].frame.center().x() - slider.scrollView()->contentOffset().x();
    EXPECT_NEAR(onScreen, 155, 0.5);

    // A colour change recolours the notches at once.
    slider.setShortNotchColor(Qt::green);
    EXPECT_EQ(slider.notchLayers()[1].backgroundColor, QColor(Qt::green));
    EXPECT_EQ(slider.notchLayers()[5].backgroundColor, QColor(Qt::white));
    slider.setLongNotchColor(Qt::yellow);
    EXPECT_EQ(slider.notchLayers()[15].backgroundColor, QColor(Qt::yellow));
    slider.setCenterNotchColor(Qt::red);
    window.show();
    EXPECT_EQ(slider.grab().toImage().pixelColor(155, 7), QColor(Qt::red));
}

TEST_F(SlidersTest, ValueUnderTheMarkIsClampedToTheRange)
{
    PrecisionLevelSlider slider(&window);
    slider.show();
    slider.resize(310, 50);
    KineticScrollView* scroll = slider.scrollView();
    const struct {
        double offset;
        float value;
    } rows[] = {
        {-155, -5}, {-5.25, 0}, {144.5, 5}, {0.3 * 299.5 - 155, -2},
        {1000, 5},  // past the end: exactly the maximum
        {-1000, -5}, // past the start: exactly the minimum
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.offset);
        scroll->setContentOffset(QPointF(row.offset, 0));
        EXPECT_NEAR(slider.valueOfPosition(), row.value, 1e-5);
        EXPECT_EQ(slider.value(), 0.0f); // nobody is moving the strip: no value taken
    }
    EXPECT_NEAR(slider.offsetForValue(2.5f).x(), 0.75 * 299.5 - 155, 1e-9);
    EXPECT_NEAR(slider.offsetForValue(-5).x(), -155, 1e-9);
}

TEST_F(SlidersTest, SettingTheValueSpringsTheStripOnTheVirtualClock)
{
    PrecisionLevelSlider slider(&window);
    slider.show();
    slider.resize(310, 50);
    KineticScrollView* scroll = slider.scrollView();
    QSignalSpy changed(&slider, &PrecisionLevelSlider::valueChanged);
    const double from = scroll->contentOffset().x();

    slider.setValue(2.5f);
    EXPECT_EQ(slider.value(), 2.5f);
    const double target = slider.offsetForValue(2.5f).x();
    clock().advance(0.1);
    const double midway = scroll->contentOffset().x();
    EXPECT_GT(midway, from);
    EXPECT_LT(midway, target);
    clock().advance(0.25);
    EXPECT_NEAR(scroll->contentOffset().x(), target, 1e-9);
    EXPECT_EQ(changed.count(), 0); // setting in code reports nothing

    // Not clamped: a value beyond the range puts the strip beyond its end.
    slider.setValue(10);
    clock().advance(0.4);
    EXPECT_NEAR(scroll->contentOffset().x(), 1.5 * 299.5 - 155, 1e-9);
    EXPECT_GT(scroll->contentOffset().x(), scroll->offsetRange().right());

    // A new range moves the strip to the value's new place.
    slider.setValue(0);
    slider.setMaximumValue(15);
    clock().advance(0.4);
    EXPECT_NEAR(scroll->contentOffset().x(), 0.25 * 299.5 - 155, 1e-9);
}

TEST_F(SlidersTest, EqualEndsKeepTheValueAtTheMinimum)
{
    PrecisionLevelSlider slider(&window);
    slider.show();
    slider.setMinimumValue(2);
    slider.setMaximumValue(2);
    slider.resize(310, 50);
    clock().advance(0.4);
    const QPointF offset = slider.scrollView()->contentOffset();
    EXPECT_TRUE(std::isfinite(offset.x()));
    EXPECT_DOUBLE_EQ(offset.x(), -155); // the strip's start under the mark
    slider.scrollView()->setContentOffset(QPointF(100, 0));
    EXPECT_EQ(slider.valueOfPosition(), 2.0f);
    slider.setValue(7);
    clock().advance(0.4);
    EXPECT_TRUE(std::isfinite(slider.scrollView()->contentOffset().x()));
}

// Records the slider's events in order.
struct EventLog {
    std::vector<std::string> events;
    std::vector<float> values;
    explicit EventLog(PrecisionLevelSlider* slider)
    {
        QObject::connect(slider, &PrecisionLevelSlider::editingDidBegin, [this] { events.push_back("begin"); });
        QObject::connect(slider, &PrecisionLevelSlider::valueChanged, [this](float v) {
            if (events.empty() || events.back() != "changed")
                events.push_back("changed");
            values.push_back(v);
        });
        QObject::connect(slider, &PrecisionLevelSlider::editingDidEnd, [this] { events.push_back("end"); });
    }
};

// A drag of the strip to the left (the value grows): the pointer goes
// through the real scroller (press, moves, release, with explicit times in
// milliseconds), which decides dragging, gliding and stopping. The scroller
// moves the content on its own frame timer in real time; the test delivers
// those frames itself, one scroll event after each move, as the timer would.
void drag(KineticScrollView* view, const QList<std::pair<double, qint64>>& moves)
{
    QScroller* scroller = view->scroller();
    const QPointF from = view->contentOffset();
    const double pressX = moves.first().first;
    scroller->handleInput(QScroller::InputPress, QPointF(pressX, 25), moves.first().second);
    for (qsizetype i = 1; i + 1 < moves.size(); ++i) {
        scroller->handleInput(QScroller::InputMove, QPointF(moves[i].first, 25), moves[i].second);
        if (scroller->state() == QScroller::Dragging) {
            QScrollEvent frame(from + QPointF(pressX - moves[i].first, 0), QPointF(), QScrollEvent::ScrollUpdated);
            QCoreApplication::sendEvent(view, &frame);
        }
    }
    scroller->handleInput(QScroller::InputRelease, QPointF(moves.last().first, 25), moves.last().second);
}

TEST_F(SlidersTest, AContinuousDragReportsBeginEveryChangeAndEnd)
{
    PrecisionLevelSlider slider(&window);
    slider.show();
    slider.resize(310, 50);
    window.show();
    EventLog log(&slider);
    QScroller* scroller = slider.scrollView()->scroller();

    // A slow drag that stops before letting go: no gliding afterwards.
    drag(slider.scrollView(), {{250, 0}, {230, 40}, {200, 80}, {170, 120}, {150, 160}, {150, 1200}, {150, 1300}});
    if (slider.scrollView()->isDecelerating())
        scroller->stop();
    EXPECT_EQ(log.events, (std::vector<std::string>{"begin", "changed", "end"}));
    ASSERT_GE(log.values.size(), 2u);
    EXPECT_GT(log.values.back(), 0.0f);
    EXPECT_LE(log.values.back(), 5.0f);
    EXPECT_EQ(slider.value(), log.values.back());
    EXPECT_NEAR(slider.value(), slider.valueOfPosition(), 1e-6);
    for (size_t i = 1; i < log.values.size(); ++i)
        EXPECT_GE(log.values[i], log.values[i - 1]);
}

TEST_F(SlidersTest, ScrollerStatesMapToTheSliderEvents)
{
    // The scroller's states stand for dragging and decelerating; a fling ends
    // the interaction only when the strip stops.
    for (bool continuous : {true, false}) {
        SCOPED_TRACE(continuous);
        PrecisionLevelSlider slider(&window);
        slider.show();
        slider.resize(310, 50);
        slider.setContinuous(continuous);
        window.show();
        EventLog log(&slider);
        KineticScrollView* scroll = slider.scrollView();
        QScroller* scroller = scroll->scroller();

        // A fast fling: the strip keeps moving after the release.
        drag(scroll, {{280, 0}, {260, 10}, {220, 20}, {170, 30}, {120, 40}, {80, 50}});
        ASSERT_TRUE(scroll->isDecelerating());
        const std::vector<std::string> whileGliding =
            continuous ? std::vector<std::string>{"begin", "changed"} : std::vector<std::string>{"begin"};
        EXPECT_EQ(log.events, whileGliding);

        // Setting the value in code while the strip glides only stores it.
        const QPointF offset = scroll->contentOffset();
        slider.setValue(-4);
        clock().advance(0.4);
        EXPECT_EQ(scroll->contentOffset(), offset);

        scroller->stop(); // the glide ends
        const std::vector<std::string> after = continuous ? std::vector<std::string>{"begin", "changed", "end"}
                                                          : std::vector<std::string>{"begin", "changed"};
        EXPECT_EQ(log.events, after);
        if (continuous) {
            EXPECT_EQ(slider.value(), -4.0f); // the stored value stands until the next movement
        } else {
            EXPECT_EQ(log.values.size(), 1u); // one report per interaction, taken where the strip stopped
            EXPECT_NEAR(slider.value(), slider.valueOfPosition(), 1e-6);
            EXPECT_GT(slider.value(), 0.0f);
        }
    }
}

// --- HorizontalSliderView -----------------------------------------------------

TEST_F(SlidersTest, IndicatorFollowsTheThumbCentre)
{
    HorizontalSliderView view(&window);
    view.show();
    view.setGeometry(20, 10, 300, 40);
    window.show();
    TrackHiddenSlider* slider = view.slider;
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->geometry(), QRect(0, 0, 300, 40));

    const auto thumbCentre = [&] { return QRectF(slider->thumbRect()).translated(slider->pos()).center().x(); };
    const QRectF track = QRectF(slider->trackRect()).translated(slider->pos());
    EXPECT_EQ(view.trackFrame(), QRectF(track.left(), track.center().y(), track.width(), 1));
    EXPECT_EQ(view.trackView->geometry().width(), qRound(track.width()));

    const struct {
        SliderValueRange range;
        int value;
        const char* name;
    } rows[] = {
        {SliderValueRange::zeroToHundred, 0, "zero to hundred, minimum"},
        {SliderValueRange::zeroToHundred, 70, "zero to hundred, 70"},
        {SliderValueRange::zeroToHundred, 100, "zero to hundred, maximum"},
        {SliderValueRange::negHundredToHundred, 50, "centred, middle"},
        {SliderValueRange::negHundredToHundred, 20, "centred, left"},
        {SliderValueRange::negHundredToHundred, 90, "centred, right"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        view.valueRange = row.range;
        slider->setValue(row.value);
        view.layoutSubviews();
        const QRectF frame = view.indicatorFrame();
        EXPECT_DOUBLE_EQ(frame.y(), track.center().y());
        EXPECT_DOUBLE_EQ(frame.height(), 1);
        // Either way the indicator ends at the thumb's centre.
        EXPECT_DOUBLE_EQ(frame.x() + frame.width(), thumbCentre());
        if (row.range == SliderValueRange::zeroToHundred) {
            EXPECT_DOUBLE_EQ(frame.x(), track.left());
        } else {
            EXPECT_DOUBLE_EQ(frame.x(), track.center().x());
            if (row.value == 50) {
                EXPECT_NEAR(frame.width(), 0, 0.5);
            }
            if (row.value == 20) {
                EXPECT_LT(frame.width(), 0);
            }
        }
        EXPECT_EQ(view.trackAdjustmentIndicator->geometry(), frame.normalized().toRect());
    }

    // Other ranges leave the indicator where it was.
    const QRectF kept = view.indicatorFrame();
    view.valueRange = SliderValueRange::normalized;
    slider->setValue(10);
    EXPECT_EQ(view.indicatorFrame(), kept);

    // A resize re-centres the slider and stretches the track line.
    view.valueRange = SliderValueRange::zeroToHundred;
    view.resize(200, 60);
    EXPECT_EQ(slider->geometry(), QRect(0, 0, 200, 60));
    EXPECT_LT(view.trackFrame().width(), track.width());
    EXPECT_DOUBLE_EQ(view.indicatorFrame().right(), thumbCentre());
}

TEST_F(SlidersTest, EndsGiveHapticsOnlyWhileSliding)
{
    HorizontalSliderView view(&window);
    view.show();
    view.setGeometry(0, 0, 300, 40);
    window.show();
    TrackHiddenSlider* slider = view.slider;
    slider->setValue(50);

    // Not sliding: reaching the ends is silent.
    slider->setValue(0);
    slider->setValue(100);
    EXPECT_EQ(view.feedbackGenerator->selectionCount(), 0);

    // A real drag of the thumb to the left end and back to the right end.
    const QPoint thumb = slider->thumbRect().center();
    QTest::mousePress(slider, Qt::LeftButton, {}, thumb);
    EXPECT_TRUE(view.isSliding);
    QTest::mouseMove(slider, QPoint(150, thumb.y()));
    QTest::mouseMove(slider, QPoint(-20, thumb.y()));
    EXPECT_EQ(slider->value(), 0);
    EXPECT_EQ(view.feedbackGenerator->selectionCount(), 1);
    QTest::mouseMove(slider, QPoint(150, thumb.y()));
    QTest::mouseMove(slider, QPoint(320, thumb.y()));
    EXPECT_EQ(slider->value(), 100);
    EXPECT_EQ(view.feedbackGenerator->selectionCount(), 2);
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(320, thumb.y()));
    EXPECT_FALSE(view.isSliding);

    slider->setValue(0);
    EXPECT_EQ(view.feedbackGenerator->selectionCount(), 2);
}

} // namespace
