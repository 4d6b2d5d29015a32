/*
 * Supplies the geometry and the clock for a cloud of points: random points in the unit ball,
 * points on a spiral, turning, perspective and a repeating tick. PeriodicTimeline chains one
 * delayed call after another and uses a generation counter to drop those left over from an earlier
 * start.
 */
#include "widgets/controls/WaitingCloud.h"

#include "platform/dispatch/Dispatch.h"

#include <QDateTime>
#include <QPointer>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace waiting_cloud {

RandomSource systemRandomSource()
{
    return [] { return QRandomGenerator::global()->generate64(); };
}

double secondsSinceReferenceDate()
{
    // 1 January 2001, 00:00 UTC in seconds after the Unix epoch.
    constexpr double referenceDate = 978307200.0;
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0 - referenceDate;
}

double unitDraw(const RandomSource& random)
{
    constexpr quint64 top = (quint64(1) << 53) + 1; // 0 ... 2^53, both ends included
    // The shift leaves 56 bits, the remainder gives 0 to 2^53, and the scaling maps that onto 0.0
    // to 1.0.
    return double((random() >> 8) % top) * 0x1p-53;
}

BallPoint randomUnitBallPoint(const RandomSource& random)
{
    const double u1 = unitDraw(random);
    const double u2 = unitDraw(random);
    const double u3 = unitDraw(random);
    const double theta = 2.0 * std::numbers::pi * u1;
    const double phi = std::acos(std::clamp(2.0 * u2 - 1.0, -1.0, 1.0));
    // Volume grows with the cube of the radius, so the cube root spreads points evenly: a draw of
    // 0.125 gives r = 0.5.
    const double r = std::cbrt(u3);
    return {std::cos(theta) * std::sin(phi) * r, std::sin(theta) * std::sin(phi) * r, std::cos(phi) * r};
}

SpiralPoint goldenSpiral(int i, int n)
{
    // One point alone sits on the equator instead of dividing by zero.
    const double y0 = n > 1 ? 1.0 - 2.0 * double(i) / double(n - 1) : 0.0;
    // With n = 3 the heights are 1, 0, -1 and the radii 0, 1, 0; max keeps a rounding error from
    // giving sqrt a negative.
    return {y0, std::sqrt(std::max(0.0, 1.0 - y0 * y0)), double(i) * 2.399963229728653};
}

Turned turn(double x, double z, double angle)
{
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    return {c * x - s * z, c * z + s * x};
}

double perspectiveFactor(double turnedZ)
{
    // Depth 0 gives 1 and 300 gives 0.5; the floor of 30 caps the factor at 10 and prevents
    // dividing by zero.
    return 300.0 / std::max(turnedZ + 300.0, 30.0);
}

PeriodicTimeline::PeriodicTimeline(double interval, std::function<void(double)> tick, QObject* parent)
    : QObject(parent), interval_(interval), tick_(std::move(tick)), clock_(secondsSinceReferenceDate)
{
}

void PeriodicTimeline::start()
{
    stop();
    running_ = true;
    ++generation_;
    tick_(clock_());
    schedule();
}

void PeriodicTimeline::stop()
{
    running_ = false;
    ++generation_;
}

void PeriodicTimeline::schedule()
{
    QPointer<PeriodicTimeline> self(this);
    const unsigned generation = generation_;
    platform::Dispatch::mainAfter(interval_, [self, generation] {
        // A pending call is not cancelled; after stop or a new start it finds a changed generation
        // and ends its chain here.
        if (!self || !self->running_ || self->generation_ != generation)
            return;
        self->tick_(self->clock_());
        self->schedule();
    });
}

} // namespace waiting_cloud
