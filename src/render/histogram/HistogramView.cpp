// See HistogramView.h.
#include "render/histogram/HistogramView.h"

#include "render/histogram/Histogram.h"
#include "render/histogram/HistogramChannel.h"

#include <QPainter>
#include <QPainterPath>
#include <QRectF>

#include <algorithm>
#include <vector>

namespace {

// The height of a channel's outline at each of `columns` equally spaced
// sample places across `width`: the smooth curve through the bins' points
// (the cubic segments of HistogramChannel::addSmoothCurve), then the straight
// edge from the last point down to the bottom right corner.
std::vector<double> outlineTops(const HistogramChannel& channel, double width, double height, int columns)
{
    const QList<QPointF> p = channel.points(width, height);
    std::vector<double> tops(std::size_t(columns), height);
    const qsizetype n = p.size();
    if (n < 2)
        return tops;
    const double k = 1.0 / 6.0; // the curve's smoothing of 1/3, halved
    auto segment = [&](qsizetype i, double x) {
        // The cubic from p[i - 1] to p[i], solved for its x by bisection
        // (x grows along every segment).
        const QPointF before = i >= 2 ? p[i - 2] : p[i - 1];
        const QPointF next = i + 1 < n ? p[i + 1] : p[i];
        const QPointF a = p[i - 1], d = p[i];
        const QPointF b = i >= 2 ? a + (d - before) * k : a + (d - a) * k;
        const QPointF c = d - (next - a) * k;
        auto at = [&](double s) {
            const double u = 1 - s;
            return a * (u * u * u) + b * (3 * u * u * s) + c * (3 * u * s * s) + d * (s * s * s);
        };
        double lo = 0, hi = 1;
        for (int step = 0; step < 14; ++step) {
            const double mid = (lo + hi) / 2;
            (at(mid).x() < x ? lo : hi) = mid;
        }
        return at((lo + hi) / 2).y();
    };
    const double spacing = width / double(n);
    const QPointF last = p[n - 1];
    for (int j = 0; j < columns; ++j) {
        const double x = (j + 0.5) * width / columns;
        double top;
        if (x >= last.x())
            top = last.y() + (height - last.y()) * (x - last.x()) / std::max(width - last.x(), 1e-9);
        else
            top = segment(std::clamp<qsizetype>(qsizetype(x / spacing) + 1, 1, n - 1), x);
        tops[std::size_t(j)] = top;
    }
    return tops;
}

} // namespace

QImage renderHistogramGroup(const ImageHistogram& counts, const QSize& size, double channelOpacity, double scale)
{
    if (size.isEmpty())
        return {};
    QImage group(size, QImage::Format_ARGB32_Premultiplied);
    if (group.isNull())
        return {};
    // Each channel fills the area under its outline; the fill's coverage of
    // a pixel is measured on four sample columns across it. The channels are
    // red, green and blue, each at `channelOpacity`, combined with the screen
    // blend: each colour keeps its own channel's coverage and the alpha is
    // what none of the three leaves uncovered.
    constexpr int sub = 4;
    const int w = size.width(), h = size.height();
    const HistogramBins* bins[3] = {&counts.red, &counts.green, &counts.blue};
    std::vector<double> tops[3];
    for (int c = 0; c < 3; ++c)
        tops[c] = outlineTops(HistogramChannel{*bins[c], scale}, w, h, w * sub);
    const double opacity = std::clamp(channelOpacity, 0.0, 1.0);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(group.scanLine(y));
        for (int x = 0; x < w; ++x) {
            double cover[3];
            for (int c = 0; c < 3; ++c) {
                double sum = 0;
                for (int j = 0; j < sub; ++j)
                    sum += std::clamp(y + 1 - tops[c][std::size_t(x * sub + j)], 0.0, 1.0);
                cover[c] = sum / sub * opacity;
            }
            const double alpha = 1 - (1 - cover[0]) * (1 - cover[1]) * (1 - cover[2]);
            auto byte = [](double v) { return int(v * 255 + 0.5); };
            line[x] = qRgba(byte(cover[0]), byte(cover[1]), byte(cover[2]), byte(alpha));
        }
    }
    return group;
}

void paintHistogram(QPainter& painter, const QRectF& rect, const ImageHistogram& counts, double channelOpacity,
                    double scale)
{
    const QImage group = renderHistogramGroup(counts, rect.size().toSize(), channelOpacity, scale);
    if (!group.isNull())
        painter.drawImage(rect.topLeft(), group);
}

QImage HistogramView::renderGroup(const QSize& size) const
{
    const auto counts = histogram(image);
    if (!counts)
        return {};
    return renderHistogramGroup(*counts, size, channelOpacity, scale);
}

void HistogramView::paint(QPainter& painter, const QRectF& rect) const
{
    const QImage group = renderGroup(rect.size().toSize());
    if (!group.isNull())
        painter.drawImage(rect.topLeft(), group);
}
