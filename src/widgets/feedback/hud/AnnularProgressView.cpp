// Ring progress view.
#include "widgets/feedback/hud/AnnularProgressView.h"

#include <QPainter>

#include <cmath>

namespace {
// Builds the ring and its progress arc as paths on one shared circle, then strokes the arc over
// the ring. The circle's radius comes from the width alone, less one point per side so that the
// 2-point pen stays inside: a width of 37 gives a radius of 17.5.
QRectF ringCircle(const QRectF& bounds)
{
    const double radius = (bounds.width() - 2) / 2;
    const QPointF centre = bounds.center();
    return QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
}
} // namespace

QPainterPath AnnularProgressView::backgroundPath(const QRectF& bounds)
{
    QPainterPath path;
    path.arcMoveTo(ringCircle(bounds), 90);
    path.arcTo(ringCircle(bounds), 90, -360);
    return path;
}

QPainterPath AnnularProgressView::arcPath(const QRectF& bounds, float progress)
{
    QPainterPath path;
    path.arcMoveTo(ringCircle(bounds), 90);
    // Qt's angles grow anticlockwise, so the negative sweep runs clockwise from the top: progress
    // 0.25 sweeps −90 degrees and ends at three o'clock.
    path.arcTo(ringCircle(bounds), 90, -sweepRadians(progress) * 180 / M_PI);
    return path;
}

void AnnularProgressView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    painter.strokePath(backgroundPath(bounds), QPen(backgroundTintColor(), 2, Qt::SolidLine, Qt::FlatCap));
    painter.strokePath(arcPath(bounds, progress()), QPen(progressTintColor(), 2, Qt::SolidLine, Qt::SquareCap));
}
