// See HistogramView.h.
#include "render/histogram/HistogramView.h"

#include "render/histogram/Histogram.h"
#include "render/histogram/HistogramChannel.h"

#include <QPainter>
#include <QPainterPath>
#include <QRectF>

QImage renderHistogramGroup(const ImageHistogram& counts, const QSize& size, double channelOpacity, double scale)
{
    if (size.isEmpty())
        return {};
    QImage group(size, QImage::Format_ARGB32_Premultiplied);
    if (group.isNull())
        return {};
    group.fill(Qt::transparent);
    QPainter p(&group);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setOpacity(channelOpacity);
    p.setCompositionMode(QPainter::CompositionMode_Screen);
    const QRectF rect(QPointF(0, 0), QSizeF(size));
    const std::pair<const HistogramBins*, QColor> channels[] = {
        {&counts.red, QColor(255, 0, 0)},
        {&counts.green, QColor(0, 255, 0)},
        {&counts.blue, QColor(0, 0, 255)},
    };
    for (const auto& [bins, colour] : channels) {
        p.setBrush(colour);
        p.drawPath(HistogramChannel{*bins, scale}.path(rect));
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
