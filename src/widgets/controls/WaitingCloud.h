// What the two waiting animations (the word sphere and the dot galaxy) share:
// random points in the unit ball, the turn about the vertical axis, the
// perspective factor, the absolute clock they read and the periodic tick that
// repaints them. A frame keeps no animation state: it is recomputed from the
// absolute time and the particles made when the view came on screen.
#pragma once

#include <QObject>
#include <QtGlobal>

#include <functional>

namespace waiting_cloud {

// A source of uniform 64-bit integers; tests pass a seeded generator.
using RandomSource = std::function<quint64()>;
// Seconds since 1 January 2001, 00:00 UTC.
using Clock = std::function<double()>;

RandomSource systemRandomSource();
double secondsSinceReferenceDate();

// A uniform draw from the closed interval [0, 1]: an integer in 0 ... 2^53
// times 2^-53.
double unitDraw(const RandomSource& random);

struct BallPoint {
    double x = 0;
    double y = 0;
    double z = 0;
};

// A point uniformly distributed in the unit ball, from three draws (angle,
// polar cosine, cube-root radius) in that order.
BallPoint randomUnitBallPoint(const RandomSource& random);

// The golden-spiral direction of index i of n: height y0 in [-1, 1], ring
// radius rho and angle theta.
struct SpiralPoint {
    double y0 = 0;
    double rho = 0;
    double theta = 0;
};
SpiralPoint goldenSpiral(int i, int n);

// A point turned by `angle` radians about the vertical axis.
struct Turned {
    double x = 0;
    double z = 0;
};
Turned turn(double x, double z, double angle);

// 300 / (z' + 300), with the distance to the eye held at 30 points or more:
// the cloud reaches 320 points from its axis, and without the floor a point
// at or behind the eye would get an infinite or negative size.
double perspectiveFactor(double turnedZ);

// Repaints a view at a fixed interval on the dispatch clock while it runs:
// each tick reads the clock and hands the time to `tick`.
class PeriodicTimeline : public QObject {
public:
    PeriodicTimeline(double interval, std::function<void(double)> tick, QObject* parent = nullptr);

    void setClock(Clock clock) { clock_ = std::move(clock); }
    double now() const { return clock_(); }
    double interval() const { return interval_; }
    // Fires a first tick now, then one every interval until stopped.
    void start();
    void stop();
    bool isRunning() const { return running_; }

private:
    void schedule();

    double interval_;
    std::function<void(double)> tick_;
    Clock clock_;
    bool running_ = false;
    unsigned generation_ = 0;
};

} // namespace waiting_cloud
