// Marquee steps and keyframe animations, without widgets: default sequences,
// key times, fade lists, the start-fade solver, mask stops and resting
// colours, and the layer clock's pause and resume.
#include "widgets/controls/marquee/MarqueeAnimation.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double d = 1.0;
constexpr double D = 7.0;

TEST(MarqueeAnimationTest, LeftRightScrollKeyTimes)
{
    const QList<MarqueeStep> sequence = defaultMarqueeSequence(MarqueeType::leftRight, d, D, MarqueeCurve::linear, 0);
    ASSERT_EQ(sequence.size(), 9);
    const ScrollAnimation scroll = makeMarqueeScrollAnimation(sequence, QPointF(10, 0), -250);
    EXPECT_DOUBLE_EQ(scroll.total, 16.0);
    EXPECT_EQ(scroll.animation.keyPath, "position");
    EXPECT_EQ(scroll.animation.keyTimes, (QList<float>{0.0f, 1.0f / 16, 8.0f / 16, 9.0f / 16, 1.0f}));
    const QPointF home(10, 0), away(-240, 0);
    EXPECT_EQ(scroll.animation.values, (QList<QPointF>{home, home, away, away, home}));
    EXPECT_EQ(scroll.animation.timingFunctions.size(), 4); // every step but the first
    // Halfway through the movement (8 s of 16 minus the 1 s start: 4.5 s in).
    EXPECT_NEAR(evaluate(scroll.animation, 4.5 / 16).x(), 10 - 125, 1e-3);
}

TEST(MarqueeAnimationTest, LeftFadeListsAtTheirTimes)
{
    const QList<MarqueeStep> sequence = defaultMarqueeSequence(MarqueeType::left, d, D, MarqueeCurve::linear, 0);
    const ScrollAnimation scroll = makeMarqueeScrollAnimation(sequence, QPointF(0, 0), -100);
    const FadeAnimation fade = makeMarqueeFadeAnimation(sequence, scroll.total, MarqueeType::left);
    ASSERT_TRUE(fade.animation.has_value());
    const double total = 2 * d + D;
    const QList<double> times{0, d, d + 0.2, d + D - 0.2, d + D, 2 * d + D};
    ASSERT_EQ(fade.animation->keyTimes.size(), times.size());
    for (qsizetype i = 0; i < times.size(); ++i)
        EXPECT_FLOAT_EQ(fade.animation->keyTimes[i], float(times[i] / total));
    // At rest only the trailing (right) edge is faded; at the far end only the leading one.
    EXPECT_EQ(fade.animation->values.first(), (FadeAlphas{1, 1, 1, 0}));
    EXPECT_EQ(fade.animation->values.last(), (FadeAlphas{0, 1, 1, 1}));
    EXPECT_EQ(fade.animation->values[2], (FadeAlphas{0, 1, 1, 0}));
    EXPECT_DOUBLE_EQ(fade.duration, total);
}

TEST(MarqueeAnimationTest, RightRestingMaskAndFirstFadeListFadeOppositeEdges)
{
    // The resting mask fades the right edge; the first fade list (trailing edge
    // of a right-moving text) fades the left one.
    EXPECT_EQ(marqueeRestingAlphas(MarqueeType::right, true), (FadeAlphas{1, 1, 1, 0}));
    const QList<MarqueeStep> sequence = defaultMarqueeSequence(MarqueeType::right, d, D, MarqueeCurve::linear, 0);
    const FadeAnimation fade = makeMarqueeFadeAnimation(sequence, 9.0, MarqueeType::right);
    ASSERT_TRUE(fade.animation.has_value());
    EXPECT_EQ(fade.animation->values.first(), (FadeAlphas{0, 1, 1, 1}));
    EXPECT_EQ(marqueeRestingAlphas(MarqueeType::continuousReverse, true), (FadeAlphas{0, 1, 1, 1}));
    // A text that fits shows no fade at all.
    EXPECT_EQ(marqueeRestingAlphas(MarqueeType::left, false), (FadeAlphas{1, 1, 1, 1}));
}

TEST(MarqueeAnimationTest, StartFadeTime)
{
    // With a linear curve the position share p is reached at time share p.
    const double p = 450.0 / 500.0;
    EXPECT_NEAR(marqueeStartFadeTime(450, -500, d, D, MarqueeCurve::linear), p * D, 1.0 / ((d + D) * 100) * D);
    // Eased curves reach p at a solved time: check it against the curve itself.
    for (MarqueeCurve curve : {MarqueeCurve::easeIn, MarqueeCurve::easeOut, MarqueeCurve::easeInOut}) {
        const ControlPoints points = mediaTimingFunction(curve);
        const double t = solveCurveParameter(0.3, 1e-6, points);
        EXPECT_NEAR(curveY(t, points), 0.3, 1e-6);
    }
    // The continuous sequence's fourth step counts back from the end of the movement.
    const double s = marqueeStartFadeTime(450, -450, d, D, MarqueeCurve::linear);
    const QList<MarqueeStep> sequence = defaultMarqueeSequence(MarqueeType::continuous, d, D, MarqueeCurve::linear, s);
    ASSERT_EQ(sequence.size(), 5);
    EXPECT_NEAR(std::get<FadeStep>(sequence[3]).timeStep, s - D, 1e-12);
    EXPECT_NEAR(s, D, 0.1); // the copy has travelled its whole width at the end
}

TEST(MarqueeAnimationTest, FadeStepsWithoutANeighbourAreLeftOut)
{
    const ScrollStep home{0, MarqueeCurve::linear, {ScrollStep::Kind::home, 0}, EdgeFade{2}};
    const ScrollStep away{5, MarqueeCurve::linear, {ScrollStep::Kind::away, 0}, EdgeFade{1}};
    const FadeStep fade{0.5, MarqueeCurve::linear, EdgeFade{3}};
    // A fade step first is always left out.
    const QList<MarqueeStep> first{fade, home, away};
    const FadeAnimation a = makeMarqueeFadeAnimation(first, 5, MarqueeType::left);
    ASSERT_TRUE(a.animation.has_value());
    EXPECT_EQ(a.animation->values.size(), 2);
    // Only fade steps: no key frames to scroll through, and no animation built.
    const QList<MarqueeStep> fadesOnly{fade, fade};
    const ScrollAnimation none = makeMarqueeScrollAnimation(fadesOnly, QPointF(), -10);
    EXPECT_TRUE(none.animation.keyTimes.isEmpty());
    // Scroll steps that take no time build nothing (no division by zero).
    const QList<MarqueeStep> instant{home, ScrollStep{0, MarqueeCurve::linear, {ScrollStep::Kind::away, 0}, {}}};
    const ScrollAnimation zero = makeMarqueeScrollAnimation(instant, QPointF(), -10);
    EXPECT_TRUE(zero.animation.values.isEmpty());
    for (float t : zero.animation.keyTimes)
        EXPECT_TRUE(std::isfinite(t));
}

TEST(MarqueeAnimationTest, MaskStopsFollowTheFadeLength)
{
    const auto ten = marqueeMaskLocations(10, 200);
    EXPECT_FLOAT_EQ(ten[1], 0.05f);
    EXPECT_FLOAT_EQ(ten[2], 0.95f);
    const auto twenty = marqueeMaskLocations(20, 200);
    EXPECT_FLOAT_EQ(twenty[1], 0.1f);
    EXPECT_FLOAT_EQ(twenty[2], 0.9f);
}

TEST(MarqueeAnimationTest, LayerClockPausesAndResumesWhereItStood)
{
    MarqueeLayerClock clock;
    EXPECT_DOUBLE_EQ(clock.localTime(3), 3);
    clock.pause(3);
    EXPECT_DOUBLE_EQ(clock.localTime(10), 3);
    clock.resume(10);
    EXPECT_DOUBLE_EQ(clock.localTime(10), 3);
    EXPECT_DOUBLE_EQ(clock.localTime(12), 5);
}

TEST(MarqueeAnimationTest, EasedProgressMatchesNamedCurves)
{
    EXPECT_DOUBLE_EQ(easedProgress(MarqueeCurve::linear, 0.25), 0.25);
    EXPECT_NEAR(easedProgress(MarqueeCurve::easeInOut, 0.5), 0.5, 1e-6);
    EXPECT_LT(easedProgress(MarqueeCurve::easeIn, 0.3), 0.3);
    EXPECT_GT(easedProgress(MarqueeCurve::easeOut, 0.3), 0.3);
}

} // namespace
