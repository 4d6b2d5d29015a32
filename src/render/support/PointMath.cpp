// Point arithmetic; see PointMath.h.
#include "render/support/PointMath.h"

#include <cmath>

QPointF operator*(const QPointF& p, const QPointF& q) { return {p.x() * q.x(), p.y() * q.y()}; }
// The product is built as a new point before the assignment, so `p *= p` squares both components
// correctly.
QPointF& operator*=(QPointF& p, const QPointF& q) { return p = p * q; }
// Divisors are not checked: a zero component in `q` gives an infinity or NaN in that component.
QPointF operator/(const QPointF& p, const QPointF& q) { return {p.x() / q.x(), p.y() / q.y()}; }
QPointF& operator/=(QPointF& p, const QPointF& q) { return p = p / q; }
QPointF operator+(const QPointF& p, qreal s) { return {p.x() + s, p.y() + s}; }

namespace point {

qreal length(const QPointF& p) { return std::sqrt(squaredLength(p)); }
qreal squaredLength(const QPointF& p) { return p.x() * p.x() + p.y() * p.y(); }

// For (3, 4) the length is 5 and the result (0.6, 0.8).
QPointF normalized(const QPointF& p)
{
    const qreal l = length(p);
    // Written as a negated comparison so that a NaN length also gives (0, 0).
    if (!(l > 0))
        return {0, 0};
    return p / l;
}

void normalize(QPointF& p) { p = normalized(p); }

qreal distance(const QPointF& p, const QPointF& q)
{
    const qreal dx = q.x() - p.x();
    const qreal dy = q.y() - p.y();
    return std::sqrt(dx * dx + dy * dy);
}

// The result lies within −π to π, and the zero point gives 0.
qreal angle(const QPointF& p) { return std::atan2(p.y(), p.x()); }
qreal angleInDegrees(const QPointF& p) { return std::atan2(p.y(), p.x()) * 180.0 / M_PI; }
QPointF fromAngle(qreal radians) { return {std::cos(radians), std::sin(radians)}; }
// `t` is not clamped: from x = 2 to x = 6, 0.25 gives 3 and 1.5 gives 8, beyond `q`.
QPointF interpolate(const QPointF& p, const QPointF& q, qreal t) { return p + (q - p) * t; }

} // namespace point
