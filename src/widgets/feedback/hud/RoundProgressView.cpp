// Round progress view: thin circle and thick arc.
#include "widgets/feedback/hud/RoundProgressView.h"

#include <QPainter>

#include <cmath>

QPainterPath RoundProgressView::arcPath(const QRectF& bounds, float progress)
{
    constexpr double kLineWidth = 4;
    // Half the line width is taken off so that the stroke's outer edge meets the bounds: a width
    // of 40 gives a radius of 18, and the 4-wide line reaches 20.
    const double radius = bounds.width() / 2 - kLineWidth / 2;
    const QPointF centre = bounds.center();
    const QRectF circle(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    // From twelve o'clock, clockwise on screen (negative sweep in Qt's angles).
    QPainterPath path;
    path.arcMoveTo(circle, 90);
    // Qt wants degrees: a sweep of pi/2 becomes -90 and ends at three o'clock.
    path.arcTo(circle, 90, -sweepRadians(progress) * 180 / M_PI);
    return path;
}

void RoundProgressView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    painter.setPen(QPen(progressTintColor(), 2));
    painter.drawEllipse(bounds.adjusted(1, 1, -1, -1));
    // Source replaces what lies below, so a translucent tint does not build up where the arc
    // covers the thin circle.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.strokePath(arcPath(bounds, progress()), QPen(progressTintColor(), 4, Qt::SolidLine, Qt::FlatCap));
}
