// The shape of one histogram channel: a smooth curve through the bin counts,
// closed along the bottom so that filling it fills the area under the curve.
#pragma once
#include "render/histogram/Histogram.h"

#include <QList>
#include <QPointF>

class QPainterPath;
class QRectF;

struct HistogramChannel {
    HistogramBins data;   // bin counts, bin 0 first
    double scale = 1.0;   // vertical scale of the curve

    // The points of the bins in a rectangle of width `w` and height `h`.
    QList<QPointF> points(double w, double h) const;
    // The filled shape in `rect` (its origin offsets the shape).
    QPainterPath path(const QRectF& rect) const;

    // A Catmull-Rom style curve of cubic segments through `points` with
    // smoothing factor `s`, appended to `path` (nothing for no points).
    static void addSmoothCurve(QPainterPath& path, const QList<QPointF>& points, double s = 1.0 / 3.0);
};
