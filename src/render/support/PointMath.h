// Arithmetic on points: component-wise operators beyond the ones QPointF
// already has, lengths, distances, angles and interpolation. Available to
// every module; the operators live in the global namespace beside QPointF so
// that argument-dependent lookup finds them.
#pragma once
#include <QPointF>

// Component-wise product and quotient of two points.
QPointF operator*(const QPointF& p, const QPointF& q);
QPointF& operator*=(QPointF& p, const QPointF& q);
QPointF operator/(const QPointF& p, const QPointF& q);
QPointF& operator/=(QPointF& p, const QPointF& q);
// `s` added to both components.
QPointF operator+(const QPointF& p, qreal s);

namespace point {

// √(x² + y²)
qreal length(const QPointF& p);
// x² + y²
qreal squaredLength(const QPointF& p);
// p divided by its length; (0, 0) when the length is not greater than 0.
QPointF normalized(const QPointF& p);
void normalize(QPointF& p);
qreal distance(const QPointF& p, const QPointF& q);
// atan2(y, x) in radians and in degrees.
qreal angle(const QPointF& p);
qreal angleInDegrees(const QPointF& p);
// (cos a, sin a)
QPointF fromAngle(qreal radians);
// p + (q − p) × t
QPointF interpolate(const QPointF& p, const QPointF& q, qreal t);

} // namespace point
