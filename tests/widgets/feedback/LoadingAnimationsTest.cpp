// The loading animations: step-driven views cycle through their steps on
// the virtual clock, flag-driven views follow their starters, and the
// repeating animations keep their delays.
#include "widgets/feedback/helpers/AnimationCurve.h"
#include "widgets/feedback/loading/LoadingCircleBars.h"
#include "widgets/feedback/loading/LoadingDoubleHelix.h"
#include "widgets/feedback/loading/LoadingFiveLinesPulse.h"
#include "widgets/feedback/loading/LoadingText.h"
#include "widgets/feedback/loading/LoadingThreeBalls.h"
#include "widgets/feedback/loading/LoadingThreeBallsRotation.h"

#include "support/TestEnvironment.h"

#include <QImage>

namespace {

using feedback_anim::Curve;
using feedback_anim::RepeatingAnimation;

class LoadingAnimationsTest : public testing_support::ServicesTest {};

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
    EXPECT_EQ(countersOver(view, 0.5, 5, clock()), (QList<int>{1, 2, 0, 1, 2}));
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
        EXPECT_DOUBLE_EQ(bars.timing, c.interval);
        bars.show();
        clock().advance(c.interval * 0.99);
        EXPECT_EQ(bars.counter(), 0);
        clock().advance(c.interval * 0.02);
        EXPECT_EQ(bars.counter(), 1);
        clock().advance(c.interval * 10);
        EXPECT_EQ(bars.counter(), 1);
    }
}

TEST_F(LoadingAnimationsTest, FiveLinesPulseCountsToThreeAndRestsAtHalfHeight)
{
    LoadingFiveLinesPulse view(Qt::white, 50, 0.5);
    view.show();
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
    EXPECT_EQ(opacities, (QList<double>{0, 0, 0.5, 1, 0, 0, 0, 0, 0, 0}));
    EXPECT_DOUBLE_EQ(view.appearance(9, 0).opacity, 0.5);
}

TEST_F(LoadingAnimationsTest, StepAnimatesToTheNewAppearance)
{
    LoadingThreeBalls view(Qt::white, 60, 1.0); // linear(1 s) steps every second
    view.show();
    clock().advance(1.0);
    ASSERT_EQ(view.counter(), 1);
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
    EXPECT_DOUBLE_EQ(view.appearance(9, 9).offsetY, -6.25);
    EXPECT_DOUBLE_EQ(view.appearance(0, 9).offsetY, 0.0);
    view.show();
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
    EXPECT_FALSE(helix.isAnimating());
    EXPECT_TRUE(rotation.isAnimating());
}

TEST_F(LoadingAnimationsTest, FlagViewDrawsAndMoves)
{
    LoadingDoubleHelix helix(1.0, 10, QSizeF(50, 50), Qt::white);
    const QImage atRest = helix.grab().toImage();
    helix.show();
    clock().advance(0.5);
    const QImage moving = helix.grab().toImage();
    EXPECT_NE(atRest, moving);
    // Something is drawn in the primary colour.
    bool lit = false;
    for (int y = 0; y < moving.height() && !lit; ++y)
        for (int x = 0; x < moving.width() && !lit; ++x)
            lit = moving.pixelColor(x, y).alpha() > 200;
    EXPECT_TRUE(lit);
}

TEST(RepeatingAnimationTest, DelaysAndDirections)
{
    struct Case {
        const char* name;
        RepeatingAnimation animation;
        double elapsed;
        double expected;
    };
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
    EXPECT_DOUBLE_EQ(feedback_anim::spring(0.75, 0.75, 0.8, 0), 1.0);
    EXPECT_NEAR(feedback_anim::spring(0.6, 0.75, 0.8, 0), 1.0, 0.05);
    EXPECT_GT(feedback_anim::spring(0.2, 0.75, 0.8, 0), 0.3);
}

} // namespace
