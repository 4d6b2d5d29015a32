// The loading animations: step-driven views cycle through their steps on
// the virtual clock, flag-driven views follow their starters, and the
// repeating animations keep their delays.
#include "widgets/feedback/helpers/AnimationCurve.h"
#include "widgets/feedback/loading/LoadingCircleBars.h"
#include "widgets/feedback/loading/LoadingDoubleHelix.h"
#include "widgets/feedback/loading/LoadingFiveLinesCenter.h"
#include "widgets/feedback/loading/LoadingFiveLinesPulse.h"
#include "widgets/feedback/loading/LoadingPulseOutline.h"
#include "widgets/feedback/loading/LoadingPulseOutlineRepeater.h"
#include "widgets/feedback/loading/LoadingText.h"
#include "widgets/feedback/loading/LoadingThreeBalls.h"
#include "widgets/feedback/loading/LoadingThreeBallsRotation.h"

#include "support/TestEnvironment.h"

#include <QImage>
#include <QPainter>

#include <cmath>

namespace {

using feedback_anim::Curve;
using feedback_anim::RepeatingAnimation;

// Tests the loading views by the way each kind is driven. Step-driven views are read through their
// counter and through appearance(item, counter), which gives an item's look for any counter
// without waiting for it. Flag-driven views are checked through isAnimating(), and their delays by
// drawing them enlarged into an image and measuring the lit pixels. Animation starts with show(),
// so these tests show a view, advance the virtual clock and then read. The last two tests call the
// timing functions directly with an elapsed time.
class LoadingAnimationsTest : public testing_support::ServicesTest {};

// Advances one interval before each reading, so the first entry is the counter after the first
// step and not the starting 0.
QList<int> countersOver(LoadingStepView& view, double interval, int steps, platform::VirtualClock& clock)
{
    QList<int> seen;
    for (int i = 0; i < steps; ++i) {
        clock.advance(interval);
        seen << view.counter();
    }
    return seen;
}

TEST_F(LoadingAnimationsTest, ThreeBallsCyclesThroughItsStepsWhileShown)
{
    LoadingThreeBalls view(Qt::white, 50, 0.5);
    EXPECT_EQ(view.counter(), 0);
    clock().advance(2.0);
    EXPECT_EQ(view.counter(), 0); // not shown: no timer
    view.show();
    // Three balls give the counters 0, 1 and 2, and the step after 2 goes back to 0.
    EXPECT_EQ(countersOver(view, 0.5, 5, clock()), (QList<int>{1, 2, 0, 1, 2}));
    // The ball whose index equals the counter has full size, the others half.
    EXPECT_DOUBLE_EQ(view.appearance(2, 2).scale, 1.0);
    EXPECT_DOUBLE_EQ(view.appearance(1, 2).scale, 0.5);
    view.hide();
    clock().advance(3.0);
    EXPECT_EQ(view.counter(), 2);
}

TEST_F(LoadingAnimationsTest, StepIntervalsBySpeed)
{
    struct Case {
        double speed;
        double interval;
    };
    for (const Case& c : {Case{1.0, 0.25}, Case{0.5, 0.125}, Case{0.25, 0.0625}}) {
        SCOPED_TRACE(c.speed);
        LoadingCircleBars bars(Qt::white, 50, c.speed);
        // The third argument is a speed, and this view steps every quarter of it: 0.5 gives 0.125
        // s.
        EXPECT_DOUBLE_EQ(bars.timing, c.interval);
        bars.show();
        // Reading at 0.99 and then at 1.01 intervals brackets the step, so the test does not hang
        // on a timer that is due at exactly the time reached.
        clock().advance(c.interval * 0.99);
        EXPECT_EQ(bars.counter(), 0);
        clock().advance(c.interval * 0.02);
        EXPECT_EQ(bars.counter(), 1);
        // Ten further steps are one full round of the ten bars, which brings the counter back to
        // 1.
        clock().advance(c.interval * 10);
        EXPECT_EQ(bars.counter(), 1);
    }
}

TEST_F(LoadingAnimationsTest, FiveLinesPulseCountsToThreeAndRestsAtHalfHeight)
{
    LoadingFiveLinesPulse view(Qt::white, 50, 0.5);
    view.show();
    // There are five lines but four counter values, 0 to 3; the last of them is the step at which
    // no line is raised.
    EXPECT_EQ(countersOver(view, 0.25, 8, clock()), (QList<int>{1, 2, 3, 0, 1, 2, 3, 0}));
    for (int i = 0; i < 5; ++i)
        EXPECT_DOUBLE_EQ(view.appearance(i, 3).height, 25.0);
    EXPECT_DOUBLE_EQ(view.appearance(2, 0).height, 50.0);
    EXPECT_DOUBLE_EQ(view.appearance(1, 0).height, 25.0);
    EXPECT_DOUBLE_EQ(view.appearance(4, 2).height, 50.0);
}

TEST_F(LoadingAnimationsTest, CircleBarsLightsTheCurrentBarAndHalfLightsTheOneBefore)
{
    LoadingCircleBars view(Qt::white, 50, 0.5);
    QList<double> opacities;
    for (int i = 0; i < 10; ++i)
        opacities << view.appearance(i, 3).opacity;
    // The view is never shown; asking for counter 3 directly lights bar 3 fully and bar 2 by half.
    EXPECT_EQ(opacities, (QList<double>{0, 0, 0.5, 1, 0, 0, 0, 0, 0, 0}));
    // The bar before bar 0 is bar 9, so the half-lit bar has to wrap around.
    EXPECT_DOUBLE_EQ(view.appearance(9, 0).opacity, 0.5);
}

TEST_F(LoadingAnimationsTest, StepAnimatesToTheNewAppearance)
{
    LoadingThreeBalls view(Qt::white, 60, 1.0); // linear(1 s) steps every second
    view.show();
    clock().advance(1.0);
    ASSERT_EQ(view.counter(), 1);
    // Half way through the 1 s linear change from counter 0 to 1, ball 0 shrinks from 1.0 to 0.5
    // and ball 1 grows from 0.5 to 1.0, so both are at 0.75. Ball 2 is small in both states and
    // does not move.
    clock().advance(0.5);
    EXPECT_NEAR(view.currentAppearance(0).scale, 0.75, 1e-9);
    EXPECT_NEAR(view.currentAppearance(1).scale, 0.75, 1e-9);
    EXPECT_NEAR(view.currentAppearance(2).scale, 0.5, 1e-9);
}

TEST_F(LoadingAnimationsTest, TextLiftsOneLetterOfLoadingAtATime)
{
    LoadingText view(Qt::white, 50, 0.5);
    EXPECT_EQ(view.items.join(QString()), "Loading...");
    EXPECT_DOUBLE_EQ(view.timing, 0.125);
    // Widget y grows downwards, so the negative offset lifts the letter, here by an eighth of the
    // size 50.
    EXPECT_DOUBLE_EQ(view.appearance(9, 9).offsetY, -6.25);
    EXPECT_DOUBLE_EQ(view.appearance(0, 9).offsetY, 0.0);
    view.show();
    // Seven letters and three dots make ten steps to a round. 0.125 and 1.25 are exact in binary,
    // so the tenth step falls on the final time without rounding.
    clock().advance(0.125 * 10);
    EXPECT_EQ(view.counter(), 0); // after the third dot the "L" again
}

TEST_F(LoadingAnimationsTest, StartersFlipOrSetTheFlag)
{
    LoadingDoubleHelix helix(1.0, 10, QSizeF(50, 50), Qt::white);
    LoadingThreeBallsRotation rotation(1.5, 3, QSizeF(50, 50), Qt::white);
    EXPECT_FALSE(helix.isAnimating());
    helix.show();
    rotation.show();
    EXPECT_TRUE(helix.isAnimating());
    EXPECT_TRUE(rotation.isAnimating());
    helix.hide();
    rotation.hide();
    helix.show();
    rotation.show();
    // The helix flips its flag at each show, so the second one turns it off again; the rotation
    // sets the flag to true and stays on.
    EXPECT_FALSE(helix.isAnimating());
    EXPECT_TRUE(rotation.isAnimating());
}

// The view drawn `scale` times larger, so sub-point geometry can be measured.
QImage drawnAt(QWidget& view, double scale)
{
    QImage image((QSizeF(view.size()) * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined contents, and the pixel tests below need alpha 0 wherever nothing
    // is painted.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // Scaling the painter enlarges the shapes before they become pixels, so edges stay sharp
    // instead of being a blown-up small picture.
    painter.scale(scale, scale);
    // DrawChildren alone leaves out the window background, which would otherwise fill the image
    // and make each pixel count as lit.
    view.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Alpha runs to 255, so faint anti-aliased edge pixels do not count and a measured edge is good to
// about a pixel.
bool lit(const QImage& image, int x, int y) { return qAlpha(image.pixel(x, y)) > 100; }

// The [start, end) runs of lit pixels along a row or a column.
QList<std::pair<int, int>> runs(const QImage& image, int fixed, bool alongRow)
{
    QList<std::pair<int, int>> out;
    const int length = alongRow ? image.width() : image.height();
    int start = -1;
    // Goes one position past the end, where nothing is lit, so that a run touching the border is
    // closed as well. In a row of three with pixels 1 and 2 lit, the run {1, 3} is added at i = 3.
    for (int i = 0; i <= length; ++i) {
        // The bounds test has to come first, because the last position has no pixel to read.
        const bool on = i < length && (alongRow ? lit(image, i, fixed) : lit(image, fixed, i));
        if (on && start < 0)
            start = i;
        if (!on && start >= 0) {
            out.append({start, i});
            start = -1;
        }
    }
    return out;
}

// The end is exclusive, so {10, 14} covers pixels 10 to 13 and its middle is 12.0.
double middle(const std::pair<int, int>& run) { return (run.first + run.second) / 2.0; }

constexpr double kScale = 8; // 50-point views drawn 400 pixels wide

TEST_F(LoadingAnimationsTest, DoubleHelixLaysOutItsDotsAndStaggersThem)
{
    // 50 x 50, t = 1, n = 10: 1.25 points between dots of 3.875 points; at
    // rest the first row sits 8.33 points above the centre (dots at 0.8
    // scale), the second 8.33 below (full size).
    LoadingDoubleHelix helix(1.0, 10, QSizeF(50, 50), Qt::white);
    // Sized but not shown, the view draws its resting state, since its animation has not been
    // started.
    helix.resize(50, 50);
    const QImage rest = drawnAt(helix, kScale);
    const int lowerRow = qRound((25 + 50.0 / 6) * kScale);
    const auto lower = runs(rest, lowerRow, true);
    ASSERT_EQ(lower.size(), 10);
    for (int i = 0; i < 10; ++i) {
        // 3.875 points are 31 pixels and a gap of 1.25 points is 10. Ten dots and nine gaps, 38.75
        // + 11.25, fill the 50 points exactly.
        EXPECT_NEAR(lower[i].second - lower[i].first, 3.875 * kScale, 2) << "dot " << i;
        if (i > 0) {
            EXPECT_NEAR(lower[i].first - lower[i - 1].second, 1.25 * kScale, 2) << "gap before dot " << i;
        }
    }
    const auto upper = runs(rest, qRound((25 - 50.0 / 6) * kScale), true);
    ASSERT_EQ(upper.size(), 10);
    // 0.8 x 31 gives about 25 pixels.
    EXPECT_NEAR(upper[0].second - upper[0].first, 0.8 * 3.875 * kScale, 2);

    // Each dot's column: the two rows' dots, 8.33 points either side of the centre.
    const auto dotColumn = [&](int i) { return qRound(middle(lower[i])); };
    const auto column = runs(rest, dotColumn(9), false);
    ASSERT_EQ(column.size(), 2);
    EXPECT_NEAR(middle(column[0]), (25 - 50.0 / 6) * kScale, 1.5);
    EXPECT_NEAR(middle(column[1]), (25 + 50.0 / 6) * kScale, 1.5);

    // Dot 9 starts 0.9 s after dot 0: at 0.3 s dot 0 has left its place and
    // dot 9 has not; at 0.85 s dot 9 still rests; at 1.2 s it has moved too.
    const double upperRest = (25 - 50.0 / 6) * kScale;
    // Draws the view afresh at the current time and returns the centre of the topmost dot in the
    // column, or -1 if the column is empty. The column comes from the resting picture, so this
    // relies on dots moving up and down in place.
    const auto upperDot = [&](int i) {
        const auto found = runs(drawnAt(helix, kScale), dotColumn(i), false);
        return found.isEmpty() ? -1.0 : middle(found.first());
    };
    helix.show();
    ASSERT_TRUE(helix.isAnimating());
    clock().advance(0.3);
    // 8 pixels are one point at this scale, far more than the 1.5 pixels allowed for a dot at
    // rest.
    EXPECT_GT(upperDot(0) - upperRest, 8) << "dot 0 moves down at once";
    EXPECT_NEAR(upperDot(9), upperRest, 1.5);
    clock().advance(0.55);
    EXPECT_NEAR(upperDot(9), upperRest, 1.5) << "dot 9 waits 0.9 s";
    // Brings the clock to 1.2 s, 0.3 s after dot 9's start: the same moment of its movement at
    // which dot 0 was checked.
    clock().advance(0.35);
    EXPECT_GT(upperDot(9) - upperRest, 8) << "dot 9 moves down once its delay is over";
}

TEST_F(LoadingAnimationsTest, FiveLinesCenterCollapsesFromTheMiddleOutwards)
{
    // Line 2 first, lines 1 and 3 after t/3, lines 0 and 4 after 2t/3.
    LoadingFiveLinesCenter view(1.0, 5, QSizeF(50, 50), Qt::white);
    view.resize(50, 50);
    // Tells for each line, left to right, whether it is shorter than at rest at the current time.
    const auto shortened = [&] {
        const QImage image = drawnAt(view, kScale);
        QList<bool> out;
        for (int i = 0; i < 5; ++i) {
            // Lines are 6 points wide with 5 points between them.
            const int x = qRound((i * 11 + 3) * kScale);
            int height = 0;
            for (const auto& run : runs(image, x, false))
                height += run.second - run.first;
            // Full height is 400 pixels; the 6 pixels of tolerance keep soft or rounded line ends
            // from counting as a shortened line.
            out << (height < 50 * kScale - 6);
        }
        return out;
    };
    EXPECT_EQ(shortened(), (QList<bool>{false, false, false, false, false})); // at rest: full height
    view.show();
    // The readings at 0.3, 0.6 and 0.9 s fall on either side of the starts at 0.333 and 0.667 s,
    // so each adds one pair of lines at most.
    clock().advance(0.3);
    EXPECT_EQ(shortened(), (QList<bool>{false, false, true, false, false}));
    clock().advance(0.3);
    EXPECT_EQ(shortened(), (QList<bool>{false, true, true, true, false}));
    clock().advance(0.3);
    EXPECT_EQ(shortened(), (QList<bool>{true, true, true, true, true}));
}

TEST_F(LoadingAnimationsTest, PulseRepeaterStartsItsRingsANinthOfTheTimingApart)
{
    // n = 3, t = 2: the repeater starts its rings at 0, 0.222 and 0.444 s;
    // the plain outline at 0, 0.667 and 1.333 s. A plain outline of nine
    // rings at t = 2 starts its first three at 0, 0.222 and 0.444 s too, so
    // until its fourth ring (0.667 s) it must look exactly like the repeater.
    LoadingPulseOutlineRepeater repeater(2.0, 3, QSizeF(50, 50), Qt::white);
    LoadingPulseOutline outline(2.0, 3, QSizeF(50, 50), Qt::white);
    LoadingPulseOutline nine(2.0, 9, QSizeF(50, 50), Qt::white);
    for (QWidget* view : {static_cast<QWidget*>(&repeater), static_cast<QWidget*>(&outline),
                          static_cast<QWidget*>(&nine)}) {
        view->resize(50, 50);
        // The three views are shown at the same virtual time, so their animations share a starting
        // point and their pictures can be compared.
        view->show();
    }
    // Compares whole images pixel by pixel, so a ring of a different size or opacity is enough to
    // make two views differ.
    const auto same = [&](QWidget& a, QWidget& b) { return drawnAt(a, 4) == drawnAt(b, 4); };
    clock().advance(0.2);
    EXPECT_TRUE(same(repeater, outline)) << "only the first ring runs before 0.222 s";
    EXPECT_TRUE(same(repeater, nine));
    clock().advance(0.05);
    EXPECT_FALSE(same(repeater, outline)) << "the second ring has started at 0.222 s";
    EXPECT_TRUE(same(repeater, nine));
    // The steps stop at 0.65 s, just before the nine-ring outline starts its fourth ring at 0.667
    // s and stops being a valid model.
    for (double step : {0.2, 0.1, 0.1}) { // 0.45, 0.55, 0.65 s: the third ring runs
        clock().advance(step);
        EXPECT_TRUE(same(repeater, nine)) << "after a further " << step << " s";
    }
}

TEST(RepeatingAnimationTest, DelaysAndDirections)
{
    struct Case {
        const char* name;
        // Its values are the curve, the length of one leg, whether it reverses, the delay inside
        // each cycle and the delay before the first.
        RepeatingAnimation animation;
        double elapsed;
        double expected;
    };
    // At 1.25 s with 1 s legs, a reversing animation is 0.25 back from the target, at 0.75, while
    // a restarting one is at 0.25. With a 1 s delay inside each cycle and 0.5 s legs, a cycle
    // lasts 1.5 s: at 1.25 s it is half way, and at 2.0 s it waits in the second cycle's delay at
    // the value 1 it had reached.
    const Case cases[] = {
        {"before the start delay", {Curve::linear, 1.0, true, 0, 0.9}, 0.8, 0.0},
        {"after the start delay", {Curve::linear, 1.0, true, 0, 0.9}, 1.4, 0.5},
        {"reversing second leg", {Curve::linear, 1.0, true, 0, 0}, 1.25, 0.75},
        {"not reversing restarts", {Curve::linear, 1.0, false, 0, 0}, 1.25, 0.25},
        {"delay inside each cycle", {Curve::linear, 0.5, true, 1.0, 0}, 0.5, 0.0},
        {"delay inside each cycle, moving", {Curve::linear, 0.5, true, 1.0, 0}, 1.25, 0.5},
        {"held at the target during the next cycle's delay", {Curve::linear, 0.5, true, 1.0, 0}, 2.0, 1.0},
        {"ease-in-out midpoint", {Curve::easeInOut, 2.0, false, 0, 0}, 1.0, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.animation.fraction(c.elapsed), c.expected, 1e-6);
    }
}

TEST(SpringTest, StartsAtZeroAndSettlesAtOne)
{
    EXPECT_DOUBLE_EQ(feedback_anim::spring(0, 0.75, 0.8, 0), 0.0);
    // A damped spring by itself merely approaches its target, so the exact 1.0 at the end of its
    // 0.75 s is a rule of the function: an animation finishes precisely on its target.
    EXPECT_DOUBLE_EQ(feedback_anim::spring(0.75, 0.75, 0.8, 0), 1.0);
    // Close to the target before the end, with room for a small overshoot on either side of 1.
    EXPECT_NEAR(feedback_anim::spring(0.6, 0.75, 0.8, 0), 1.0, 0.05);
    EXPECT_GT(feedback_anim::spring(0.2, 0.75, 0.8, 0), 0.3);
}

} // namespace
