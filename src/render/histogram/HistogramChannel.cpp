// See HistogramChannel.h.
#include "render/histogram/HistogramChannel.h"

#include <QPainterPath>
#include <QRectF>
#include <algorithm>

// Heights are relative to the fullest bin, which at scale 1 touches the top (y grows downwards).
// Bin i sits at i/n of the width, so with 256 bins over 256 pixels the last point is at 255, short
// of the right edge.
QList<QPointF> HistogramChannel::points(double w, double h) const
{
    QList<QPointF> out;
    const qsizetype n = data.size();
    if (n == 0)
        return out;
    const double m = double(*std::max_element(data.begin(), data.end()));
    out.reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
        // An all-zero channel lies along the bottom rather than dividing by zero.
        const double fraction = m > 0 ? double(data[i]) / m : 0.0;
        out.append(QPointF(double(i) / double(n) * w, h - fraction * h * scale));
    }
    return out;
}

void HistogramChannel::addSmoothCurve(QPainterPath& path, const QList<QPointF>& p, double s)
{
    if (p.isEmpty())
        return;
    path.moveTo(p[0]);
    const qsizetype n = p.size();
    if (n < 2)
        return;
    const double k = s / 2.0;
    const QPointF next1 = n > 2 ? p[2] : p[1];
    // Each control point leans along the line between a point's two neighbours. The ends lack one
    // neighbour, so the end point itself stands in for it.
    path.cubicTo(p[0] + (p[1] - p[0]) * k, p[1] - (next1 - p[0]) * k, p[1]);
    for (qsizetype i = 2; i < n; ++i) {
        const QPointF next = i + 1 < n ? p[i + 1] : p[i];
        path.cubicTo(p[i - 1] + (p[i] - p[i - 2]) * k, p[i] - (next - p[i - 1]) * k, p[i]);
    }
}

QPainterPath HistogramChannel::path(const QRectF& rect) const
{
    const double w = rect.width();
    const double h = rect.height();
    QPainterPath shape;
    shape.moveTo(0, h);
    QPainterPath curve;
    addSmoothCurve(curve, points(w, h));
    // The curve brings its own starting point at the left edge, and filling closes the outline
    // back to it from the bottom left corner.
    shape.addPath(curve);
    shape.lineTo(w, h);
    shape.lineTo(0, h);
    shape.translate(rect.topLeft());
    return shape;
}
