#include "widgets/feedback/helpers/AnimationCurve.h"

#include <algorithm>
#include <cmath>

namespace feedback_anim {

namespace {

// Cubic Bezier from (0,0) to (1,1) with control points (x1,y1), (x2,y2):
// solve x(s) = x for s by bisection, then return y(s).
double bezier(double x1, double y1, double x2, double y2, double x)
{
    auto coord = [](double a, double b, double s) {
        const double u = 1.0 - s;
        return 3 * u * u * s * a + 3 * u * s * s * b + s * s * s;
    };
    double lo = 0.0, hi = 1.0, s = x;
    for (int i = 0; i < 40; ++i) {
        s = (lo + hi) / 2;
        if (coord(x1, x2, s) < x)
            lo = s;
        else
            hi = s;
    }
    return coord(y1, y2, s);
}

} // namespace

double ease(Curve curve, double x)
{
    x = std::clamp(x, 0.0, 1.0);
    switch (curve) {
    case Curve::linear:
        return x;
    case Curve::easeIn:
        return bezier(0.42, 0.0, 1.0, 1.0, x);
    case Curve::easeOut:
        return bezier(0.0, 0.0, 0.58, 1.0, x);
    case Curve::easeInOut:
        return bezier(0.42, 0.0, 0.58, 1.0, x);
    }
    return x;
}

double spring(double elapsed, double duration, double damping, double initialVelocity)
{
    if (duration <= 0 || elapsed >= duration)
        return 1.0;
    if (elapsed <= 0)
        return 0.0;
    const double zeta = std::clamp(damping, 0.05, 0.999);
    // Natural frequency chosen so the envelope has decayed to e^-4 at `duration`.
    const double omega = 4.0 / (zeta * duration);
    const double omegaD = omega * std::sqrt(1.0 - zeta * zeta);
    // x(t) measures the remaining distance (1 at start); x'(0) = -v0.
    const double x0 = 1.0;
    const double v0 = -initialVelocity;
    const double a = x0;
    const double b = (zeta * omega * x0 + v0) / omegaD;
    const double envelope = std::exp(-zeta * omega * elapsed);
    const double remaining = envelope * (a * std::cos(omegaD * elapsed) + b * std::sin(omegaD * elapsed));
    return 1.0 - remaining;
}

double RepeatingAnimation::fraction(double elapsed) const
{
    double t = elapsed - startDelay;
    if (t <= 0 || duration <= 0)
        return 0.0;
    const double period = cycleDelay + duration;
    const double cycles = std::floor(t / period);
    const double within = t - cycles * period;
    const double leg = within <= cycleDelay ? 0.0 : (within - cycleDelay) / duration;
    const double eased = ease(curve, leg);
    if (!reversing)
        return eased;
    // Odd legs run back from the target to rest.
    return (static_cast<long long>(cycles) % 2 == 0) ? eased : 1.0 - eased;
}

double lerp(double from, double to, double fraction) { return from + (to - from) * fraction; }

} // namespace feedback_anim
