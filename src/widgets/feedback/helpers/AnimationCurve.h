// Timing curves shared by the toast, the activity HUD and the loading
// indicators: the usual cubic ease curves, a damped spring, and a repeating
// animation (rest -> target, forever, with or without reversing) evaluated at
// a point in time. Pure functions of time, so tests can check them directly.
#pragma once

namespace feedback_anim {

enum class Curve { linear, easeIn, easeOut, easeInOut };

// Eased fraction for a linear fraction `x` in [0, 1].
double ease(Curve curve, double x);

// A damped spring that settles at 1 within `duration` seconds; `damping` is
// the damping ratio and `initialVelocity` is in units of the whole distance
// per second. Returns the position at `elapsed` (1 from `duration` on).
double spring(double elapsed, double duration, double damping, double initialVelocity);

// One value animated between its rest value and its target by a repeating
// animation: `duration` per leg, `cycleDelay` before every leg, `startDelay`
// before the first leg only. Reversing runs rest -> target -> rest ...;
// not reversing jumps back to rest at the end of each leg.
struct RepeatingAnimation {
    Curve curve = Curve::linear;
    double duration = 1.0;
    bool reversing = false;
    double cycleDelay = 0.0;
    double startDelay = 0.0;

    // Fraction of the way from rest to target at `elapsed` seconds after the start.
    double fraction(double elapsed) const;
};

double lerp(double from, double to, double fraction);

} // namespace feedback_anim
