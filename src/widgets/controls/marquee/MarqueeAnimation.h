// The marquee label's steps and the pure machinery under its animations:
// the named timing curves and their cubic solver, the default step
// sequences, the keyframe animations built from a sequence (text position
// and edge-fade alphas), their evaluation at a point in time, and a layer
// clock with speed and time offset for pausing. No widgets.
#pragma once

#include <QList>
#include <QPointF>
#include <QString>

#include <array>
#include <optional>
#include <variant>

enum class MarqueeType { left, leftRight, right, rightLeft, continuous, continuousReverse };
inline constexpr MarqueeType allMarqueeTypes[] = {MarqueeType::left,       MarqueeType::leftRight,
                                                  MarqueeType::right,      MarqueeType::rightLeft,
                                                  MarqueeType::continuous, MarqueeType::continuousReverse};

// The timing curve of a change.
enum class MarqueeCurve { easeInOut, easeIn, easeOut, linear };

// Which edges are faded: an option set.
struct EdgeFade {
    int rawValue = 0;
    static constexpr int leadingEdge = 1;
    static constexpr int trailingEdge = 2;
    bool contains(int option) const { return (rawValue & option) == option; }
    bool operator==(const EdgeFade&) const = default;
};

struct ScrollStep {
    enum class Kind { partial, home, away };
    struct Position {
        Kind kind = Kind::home;
        double fraction = 0.0; // partial
        bool operator==(const Position&) const = default;
    };
    double timeStep = 0.0;
    MarqueeCurve timingFunction = MarqueeCurve::linear;
    Position position;
    EdgeFade edgeFades;
};

// A step that changes only the fades. timeStep >= 0: after the previous
// scroll step; negative: before the end of the following one.
struct FadeStep {
    double timeStep = 0.0;
    MarqueeCurve timingFunction = MarqueeCurve::linear;
    EdgeFade edgeFades;
};

using MarqueeStep = std::variant<ScrollStep, FadeStep>;

// Cubic timing curve through (0,0), p1, p2, (1,1) as its four control points.
using ControlPoints = std::array<QPointF, 4>;
ControlPoints mediaTimingFunction(MarqueeCurve curve);
// Newton's method on y(t) = y for at most 15 evaluations, first guess t = y.
double solveCurveParameter(double y, double epsilon, const ControlPoints& points);
double curveX(double t, const ControlPoints& points);
double curveY(double t, const ControlPoints& points);
// Eased progress (0..1) for a linear time fraction x, as the curve maps it.
double easedProgress(MarqueeCurve curve, double x);

// The default sequence of a type: d delay, D one pass, c the moving curve, s
// the start-fade time (continuous types).
QList<MarqueeStep> defaultMarqueeSequence(MarqueeType type, double d, double D, MarqueeCurve c, double s);
// Start-fade time of the continuous types.
double marqueeStartFadeTime(double homeWidth, double awayOffset, double d, double D, MarqueeCurve c);

// A keyframe animation of a value type: key times are fractions of the
// duration, one timing curve per segment.
template <class Value>
struct KeyframeAnimation {
    QString keyPath;
    QList<float> keyTimes;
    QList<Value> values;
    QList<MarqueeCurve> timingFunctions;
    double duration = 0.0;       // seconds; a transaction gives it when the animation has none
    bool removedOnCompletion = true;
    bool fillsForwards = false;
    bool isFadeSetup = false;    // the mask's set-up animation, told apart when it stops
    QString completionKey;       // "MLAnimationCompletion" on the scroll animation
};

using FadeAlphas = std::array<double, 4>; // the mask's four colours, by opacity (0 clear, 1 black)

// The value at `fraction` (0..1) of the duration.
QPointF evaluate(const KeyframeAnimation<QPointF>& animation, double fraction);
FadeAlphas evaluate(const KeyframeAnimation<FadeAlphas>& animation, double fraction);

struct ScrollAnimation {
    KeyframeAnimation<QPointF> animation;
    double total = 0.0;
};
struct FadeAnimation {
    std::optional<KeyframeAnimation<FadeAlphas>> animation;
    double duration = 0.0;
};

ScrollAnimation makeMarqueeScrollAnimation(const QList<MarqueeStep>& sequence, QPointF home, double awayOffset);
FadeAnimation makeMarqueeFadeAnimation(const QList<MarqueeStep>& sequence, double totalDuration, MarqueeType type);

// The mask's stops for a fade of `length` on a label `width` wide, and its resting colours.
std::array<float, 4> marqueeMaskLocations(double length, double width);
FadeAlphas marqueeRestingAlphas(MarqueeType type, bool needsScrolling);

// A layer's own time: local = (media - beginTime) * speed + timeOffset.
struct MarqueeLayerClock {
    double speed = 1.0;
    double timeOffset = 0.0;
    double beginTime = 0.0;
    double localTime(double mediaTime) const { return (mediaTime - beginTime) * speed + timeOffset; }
    void pause(double mediaTime);
    void resume(double mediaTime);
};
