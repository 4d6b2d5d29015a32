// Marquee steps and keyframe animations. Key times are kept in single
// precision, as the keyframe model stores them; a sequence whose scroll
// steps take no time at all builds no animation (its key times would divide
// by zero).
#include "widgets/controls/marquee/MarqueeAnimation.h"

#include <algorithm>
#include <cmath>

namespace {

// Turns a list of scroll and fade steps into two keyframe animations and gives their value at a
// fraction of the duration. The scroll builder sums the scroll times first, and that total goes on
// to the fade builder so that text and edges keep the same time. A curve belongs to the step that
// ends its segment, so an opening scroll step adds none. Evaluation finds the segment, eases the
// time within it and mixes the two values around it. The functions keep no state between calls;
// only the layer clock at the end does.
bool movesRight(MarqueeType type)
{
    return type == MarqueeType::right || type == MarqueeType::rightLeft || type == MarqueeType::continuousReverse;
}

double cubic(double t, double a, double b, double c, double d)
{
    const double u = 1.0 - t;
    return u * u * u * a + 3 * u * u * t * b + 3 * u * t * t * c + t * t * t * d;
}

ScrollStep S(double time, MarqueeCurve curve, ScrollStep::Kind kind, int fades)
{
    return ScrollStep{time, curve, {kind, 0.0}, EdgeFade{fades}};
}

FadeStep F(double time, MarqueeCurve curve, int fades)
{
    return FadeStep{time, curve, EdgeFade{fades}};
}

constexpr int L = EdgeFade::leadingEdge;
constexpr int T = EdgeFade::trailingEdge;
constexpr int LT = L | T;

// Only declared here, so each value type that is animated needs its own specialisation below, or
// the program does not link.
template <class Value>
Value mix(const Value& a, const Value& b, double x);

template <>
QPointF mix(const QPointF& a, const QPointF& b, double x)
{
    return a + (b - a) * x;
}

template <>
FadeAlphas mix(const FadeAlphas& a, const FadeAlphas& b, double x)
{
    FadeAlphas out{};
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = a[i] + (b[i] - a[i]) * x;
    return out;
}

template <class Value>
Value evaluateKeyframes(const KeyframeAnimation<Value>& animation, double fraction)
{
    const QList<Value>& values = animation.values;
    if (values.isEmpty())
        return Value{};
    const qsizetype count = std::min(values.size(), animation.keyTimes.size());
    if (count == 0 || fraction <= animation.keyTimes[0])
        return values[0];
    qsizetype j = 0;
    // Stops at the last key that is not after `fraction`, so of several equal keys the later one
    // wins and a jump takes effect at once.
    while (j + 1 < count && animation.keyTimes[j + 1] <= fraction)
        ++j;
    if (j + 1 >= count)
        return values[count - 1];
    const double k0 = animation.keyTimes[j];
    const double k1 = animation.keyTimes[j + 1];
    // Keeps the division below from a zero width; written as a negation so that NaN key times end
    // here too.
    if (!(k1 > k0))
        return values[j + 1];
    const MarqueeCurve curve =
        j < animation.timingFunctions.size() ? animation.timingFunctions[j] : MarqueeCurve::linear;
    return mix(values[j], values[j + 1], easedProgress(curve, (fraction - k0) / (k1 - k0)));
}

} // namespace

ControlPoints mediaTimingFunction(MarqueeCurve curve)
{
    switch (curve) {
    case MarqueeCurve::easeInOut:
        return {QPointF(0, 0), QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1)};
    case MarqueeCurve::easeIn:
        return {QPointF(0, 0), QPointF(0.42, 0), QPointF(1, 1), QPointF(1, 1)};
    case MarqueeCurve::easeOut:
        return {QPointF(0, 0), QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1)};
    case MarqueeCurve::linear:
        break;
    }
    return {QPointF(0, 0), QPointF(0, 0), QPointF(1, 1), QPointF(1, 1)};
}

double curveX(double t, const ControlPoints& p)
{
    return cubic(t, p[0].x(), p[1].x(), p[2].x(), p[3].x());
}

double curveY(double t, const ControlPoints& p)
{
    return cubic(t, p[0].y(), p[1].y(), p[2].y(), p[3].y());
}

// Each round moves t by error over slope. It gives up where the slope is nearly flat, as at t = 0
// of easeInOut, because the division would throw t far off; the caller then gets the best t so
// far.
double solveCurveParameter(double y, double epsilon, const ControlPoints& p)
{
    double t = y;
    for (int evaluation = 0; evaluation < 15; ++evaluation) {
        const double error = curveY(t, p) - y;
        if (std::fabs(error) < epsilon)
            return t;
        const double u = 1.0 - t;
        const double slope = 3 * u * u * (p[1].y() - p[0].y()) + 6 * u * t * (p[2].y() - p[1].y()) +
                             3 * t * t * (p[3].y() - p[2].y());
        if (std::fabs(slope) < 1e-6 || evaluation == 14)
            return t;
        t -= error / slope;
    }
    return t;
}

// The curve gives both x and y in terms of t, so t must first be found from x before y can be
// read. The 40 halvings narrow t to about 1e-12.
double easedProgress(MarqueeCurve curve, double x)
{
    x = std::clamp(x, 0.0, 1.0);
    if (curve == MarqueeCurve::linear)
        return x;
    const ControlPoints p = mediaTimingFunction(curve);
    // x(t) is monotonic on [0, 1]: bisection finds t to well below a pixel.
    double lo = 0.0, hi = 1.0;
    for (int i = 0; i < 40; ++i) {
        const double mid = 0.5 * (lo + hi);
        (curveX(mid, p) < x ? lo : hi) = mid;
    }
    return curveY(0.5 * (lo + hi), p);
}

double marqueeStartFadeTime(double homeWidth, double awayOffset, double d, double D, MarqueeCurve c)
{
    double p = std::fabs(homeWidth / awayOffset);
    // A zero offset divides to infinity or NaN; the fade time then comes out as 0.
    if (!std::isfinite(p))
        p = 0.0;
    const ControlPoints points = mediaTimingFunction(c);
    const double epsilon = 1.0 / ((d + D) * 100.0);
    const double t = solveCurveParameter(p, epsilon, points);
    return curveX(t, points) * D;
}

// The opening step of zero length puts a key at time 0, and the next one holds the text there for
// d. The mirrored types share a sequence, since the fade builder swaps the edges for those that
// move right.
QList<MarqueeStep> defaultMarqueeSequence(MarqueeType type, double d, double D, MarqueeCurve c, double s)
{
    using K = ScrollStep::Kind;
    const auto lin = MarqueeCurve::linear;
    switch (type) {
    case MarqueeType::left:
    case MarqueeType::right:
        return {S(0, lin, K::home, T), S(d, lin, K::home, T), F(0.2, lin, LT), F(-0.2, lin, LT),
                S(D, c, K::away, L),   S(d, lin, K::away, L)};
    case MarqueeType::leftRight:
    case MarqueeType::rightLeft:
        return {S(0, lin, K::home, T), S(d, lin, K::home, T), F(0.2, lin, LT),  F(-0.2, lin, LT),
                S(D, c, K::away, L),   S(d, lin, K::away, L), F(0.2, lin, LT),  F(-0.2, lin, LT),
                S(D, c, K::home, T)};
    case MarqueeType::continuous:
    case MarqueeType::continuousReverse:
        break;
    }
    // Ends away from home without a hold: by then the following copy stands where the first one
    // began, so starting over shows no jump. The offset s - D counts back from the end of the
    // pass, which places that fade s seconds into it.
    return {S(0, lin, K::home, T), S(d, lin, K::home, T), F(0.2, lin, LT), F(s - D, lin, LT), S(D, c, K::away, T)};
}

// Fade steps are skipped, as they take no time of their own. With d = 1 and D = 7 the `left`
// sequence lasts 9 seconds, and its keys are 0, 0.11, 0.89 and 1 for home, home, away, away.
ScrollAnimation makeMarqueeScrollAnimation(const QList<MarqueeStep>& sequence, QPointF home, double awayOffset)
{
    ScrollAnimation result;
    result.animation.keyPath = QStringLiteral("position");
    double total = 0.0;
    for (const MarqueeStep& step : sequence) {
        if (const auto* scroll = std::get_if<ScrollStep>(&step))
            total += scroll->timeStep;
    }
    result.total = total;
    if (!(total > 0.0) || !std::isfinite(total))
        return result; // nothing to move through
    double running = 0.0;
    bool first = true;
    for (const MarqueeStep& step : sequence) {
        const auto* scroll = std::get_if<ScrollStep>(&step);
        if (!scroll)
            continue;
        running += scroll->timeStep;
        result.animation.keyTimes.append(float(running / total));
        QPointF value = home;
        if (scroll->position.kind == ScrollStep::Kind::away)
            value.rx() += awayOffset;
        else if (scroll->position.kind == ScrollStep::Kind::partial)
            value.rx() += scroll->position.fraction * awayOffset;
        result.animation.values.append(value);
        // The first key has no segment before it, so its curve is left out; curve j then leads
        // from value j to value j + 1.
        if (!first)
            result.animation.timingFunctions.append(scroll->timingFunction);
        first = false;
    }
    return result;
}

// `totalDuration` must be the scroll animation's total for the same sequence. With d = 1 and D = 7
// the `left` fades fall at 0, 1, 1.2, 7.8, 8 and 9 seconds, each divided by 9.
FadeAnimation makeMarqueeFadeAnimation(const QList<MarqueeStep>& sequence, double totalDuration, MarqueeType type)
{
    const auto isScroll = [&](qsizetype i) {
        return i >= 0 && i < sequence.size() && std::holds_alternative<ScrollStep>(sequence[i]);
    };
    QList<qsizetype> kept;
    for (qsizetype i = 0; i < sequence.size(); ++i) {
        if (isScroll(i)) {
            kept.append(i);
            continue;
        }
        if (i == 0)
            continue;
        const double time = std::get<FadeStep>(sequence[i]).timeStep;
        const qsizetype next = std::min(i + 1, sequence.size() - 1);
        // A fade step is timed from a scroll step beside it, the one before or the one after by
        // its sign; without that neighbour it is dropped. This also keeps the read of sequence[i +
        // 1] below within the list.
        if ((time >= 0.0 && isScroll(i - 1)) || (time < 0.0 && isScroll(next)))
            kept.append(i);
    }

    KeyframeAnimation<FadeAlphas> animation;
    animation.keyPath = QStringLiteral("colors");
    double running = 0.0;
    for (qsizetype i : kept) {
        double tau = 0.0;
        EdgeFade fades;
        MarqueeCurve curve;
        if (const auto* scroll = std::get_if<ScrollStep>(&sequence[i])) {
            running += scroll->timeStep;
            tau = running;
            fades = scroll->edgeFades;
            curve = scroll->timingFunction;
        } else {
            const FadeStep& fade = std::get<FadeStep>(sequence[i]);
            tau = fade.timeStep >= 0.0 ? running + fade.timeStep
                                        : running + std::get<ScrollStep>(sequence[i + 1]).timeStep + fade.timeStep;
            fades = fade.edgeFades;
            curve = fade.timingFunction;
        }
        animation.keyTimes.append(float(tau / totalDuration));
        const double lead = fades.contains(EdgeFade::leadingEdge) ? 0.0 : 1.0;
        const double trail = fades.contains(EdgeFade::trailingEdge) ? 0.0 : 1.0;
        // The four values run from the left edge of the label to the right, while the fades are
        // named from the text's direction, so the outer two change places when it moves right.
        animation.values.append(movesRight(type) ? FadeAlphas{trail, 1, 1, lead} : FadeAlphas{lead, 1, 1, trail});
        if (i != 0)
            animation.timingFunctions.append(curve);
    }
    FadeAnimation result;
    result.duration = std::max(running, totalDuration);
    // Without a positive total the key times above are not usable, so the result carries no
    // animation.
    if (!animation.values.isEmpty() && totalDuration > 0.0)
        result.animation = animation;
    return result;
}

QPointF evaluate(const KeyframeAnimation<QPointF>& animation, double fraction)
{
    return evaluateKeyframes(animation, fraction);
}

FadeAlphas evaluate(const KeyframeAnimation<FadeAlphas>& animation, double fraction)
{
    return evaluateKeyframes(animation, fraction);
}

// A fade of 20 on a width of 200 gives 0, 0.1, 0.9 and 1. A width of zero leaves no fade bands and
// avoids the division.
std::array<float, 4> marqueeMaskLocations(double length, double width)
{
    const double stop = width > 0.0 ? length / width : 0.0;
    return {0.0f, float(stop), float(1.0 - stop), 1.0f};
}

FadeAlphas marqueeRestingAlphas(MarqueeType type, bool needsScrolling)
{
    const double edge = needsScrolling ? 0.0 : 1.0;
    if (type == MarqueeType::rightLeft || type == MarqueeType::continuousReverse)
        return {edge, 1, 1, 1};
    return {1, 1, 1, edge};
}

// The local time must be read before the speed drops to 0; from then on the offset alone is the
// frozen time.
void MarqueeLayerClock::pause(double mediaTime)
{
    timeOffset = localTime(mediaTime);
    speed = 0.0;
}

// Call this only on a paused clock, as a running one would jump back. Paused at 13 and resumed at
// 20, a fresh clock gets beginTime 7, so it reads 13 again and goes on from there.
void MarqueeLayerClock::resume(double mediaTime)
{
    const double p = timeOffset;
    speed = 1.0;
    timeOffset = 0.0;
    // With speed 1 and both offsets cleared, localTime returns the media time itself, which the
    // next line relies on.
    beginTime = 0.0;
    beginTime = localTime(mediaTime) - p;
}
