// Capsule progress bar.
#include "widgets/feedback/hud/BarProgressView.h"

#include <QPainter>

#include <cmath>

namespace {

// Adds to `path` a line to the first tangent point and the arc of radius `r`
// that is tangent to the lines (current point → corner) and (corner → to).
void addArcToPoint(QPainterPath& path, QPointF corner, QPointF to, double r)
{
    // The path's current point is the first line's far end, so callers must move or draw to it
    // beforehand.
    const QPointF from = path.currentPosition();
    QPointF v1 = from - corner;
    QPointF v2 = to - corner;
    const double l1 = std::hypot(v1.x(), v1.y());
    const double l2 = std::hypot(v2.x(), v2.y());
    // A zero-length side has no direction to normalise, and a bar 4 points high or less gives a
    // radius of 0 or below; both fall back to a sharp corner.
    if (l1 == 0 || l2 == 0 || r <= 0) {
        path.lineTo(corner);
        return;
    }
    v1 /= l1;
    v2 /= l2;
    // Rounding can push the dot product just past ±1, where acos would return NaN.
    const double cosTheta = std::clamp(v1.x() * v2.x() + v1.y() * v2.y(), -1.0, 1.0);
    const double theta = std::acos(cosTheta);
    // Parallel sides have no tangent circle: the tangent or the bisector's length would come out
    // as zero and be divided by.
    if (theta < 1e-9 || std::abs(theta - M_PI) < 1e-9) {
        path.lineTo(corner);
        return;
    }
    const double tangent = r / std::tan(theta / 2);
    const QPointF t1 = corner + v1 * tangent;
    const QPointF t2 = corner + v2 * tangent;
    QPointF bisector = v1 + v2;
    bisector /= std::hypot(bisector.x(), bisector.y());
    const QPointF centre = corner + bisector * (r / std::sin(theta / 2));
    // Qt's angles run anticlockwise on screen from three o'clock.
    const double a1 = std::atan2(-(t1.y() - centre.y()), t1.x() - centre.x()) * 180 / M_PI;
    const double a2 = std::atan2(-(t2.y() - centre.y()), t2.x() - centre.x()) * 180 / M_PI;
    // Wrapping picks the short way round. For the outline's first corner in a 120 × 20 bar, going
    // from ±180 to 90 degrees ends as a sweep of −90, clockwise on screen.
    double sweep = a2 - a1;
    while (sweep > 180)
        sweep -= 360;
    while (sweep < -180)
        sweep += 360;
    path.lineTo(t1);
    path.arcTo(QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r), a1, sweep);
}

} // namespace

BarProgressView::BarProgressView(QWidget* parent)
    : BarProgressView(QRect(0, 0, 120, 20), parent)
{
}

BarProgressView::BarProgressView(const QRect& frame, QWidget* parent)
    : ProgressView(frame, parent)
{
}

void BarProgressView::setProgressColor(const QColor& colour)
{
    if (colour == progressColor_)
        return;
    progressColor_ = colour;
    update();
}

// Runs clockwise from the middle of the left side, inset by 2. At 120 × 20 the radius is 8 and the
// straight edges span x 10 to 110.
QPainterPath BarProgressView::outlinePath(const QSizeF& size)
{
    const double w = size.width();
    const double h = size.height();
    const double c = h / 2;
    const double r = h / 2 - 2;
    QPainterPath path;
    path.moveTo(2, c);
    addArcToPoint(path, QPointF(2, 2), QPointF(r + 2, 2), r);
    path.lineTo(w - r - 2, 2);
    addArcToPoint(path, QPointF(w - 2, 2), QPointF(w - 2, c), r);
    addArcToPoint(path, QPointF(w - 2, h - 2), QPointF(w - r - 2, h - 2), r);
    path.lineTo(r + 2, h - 2);
    addArcToPoint(path, QPointF(2, h - 2), QPointF(2, c), r);
    return path;
}

QPainterPath BarProgressView::progressPath(const QSizeF& size, float progress)
{
    const double w = size.width();
    const double h = size.height();
    const double c = h / 2;
    const double r2 = h / 2 - 2 - 2;
    const double amount = double(progress) * w;
    // Equals h / 2, so it also serves below as the y of the centre line.
    const double left = r2 + 4;
    const double right = w - r2 - 4;
    QPainterPath path;
    // Near the right end each half doubles back to the circle's leftmost point and covers a sliver
    // twice; odd-even filling would leave a hole there.
    path.setFillRule(Qt::WindingFill);
    auto upperStart = [&] {
        path.moveTo(4, c);
        addArcToPoint(path, QPointF(4, 4), QPointF(left, 4), r2);
    };
    auto lowerStart = [&] {
        path.moveTo(4, c);
        addArcToPoint(path, QPointF(4, h - 4), QPointF(left, h - 4), r2);
    };
    // Progress scales the full width, so at 120 × 20 a progress of 0.5 gives 60, between 10 and
    // 110, and the fill ends in a vertical edge.
    if (amount >= left && amount <= right) {
        upperStart();
        path.lineTo(amount, 4);
        path.lineTo(amount, left);
        lowerStart();
        path.lineTo(amount, h - 4);
        path.lineTo(amount, left);
    } else if (amount > right) {
        // Angle at which the circle reaches x = amount. At 120 × 20, progress 0.95 gives 114:
        // acos(4 / 6) is about 48 degrees, so the arc sweeps about 132.
        double t = std::acos((amount - right) / r2);
        // Past the circle's right edge the ratio exceeds 1 and acos gives NaN; zero then makes the
        // arc a full half circle, as at progress 1.
        if (std::isnan(t))
            t = 0;
        const QRectF circle(right - r2, c - r2, 2 * r2, 2 * r2);
        const double over = (M_PI - t) * 180 / M_PI;
        upperStart();
        path.lineTo(right, 4);
        // Over the top of the right end's circle, from its leftmost point.
        path.arcTo(circle, 180, -over);
        path.lineTo(amount, c);
        lowerStart();
        path.lineTo(right, h - 4);
        // Under the bottom of it.
        path.arcTo(circle, 180, over);
        path.lineTo(amount, c);
    } else if (amount > 0) {
        // The left end is filled whole for any amount above 0 and below `left`, so 0.01 and 0.08
        // look the same at 120 × 20.
        upperStart();
        path.lineTo(left, c);
        lowerStart();
        path.lineTo(left, c);
    }
    return path;
}

void BarProgressView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QSizeF size = QSizeF(this->size());
    const QPainterPath outline = outlinePath(size);
    painter.fillPath(outline, progressRemainingColor);
    // The pen covers 1 to 3 points from the edge, leaving a one-point gap before the progress fill
    // at 4.
    painter.strokePath(outline, QPen(lineColor, 2));
    painter.fillPath(progressPath(size, progress()), progressColor_);
}
