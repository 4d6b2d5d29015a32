/*
 * Draws square pictures in memory, each function building its own QImage and returning it by
 * value, with no shared state and no order of calls. The checkerboard is written straight into the
 * pixel rows, and the rocket and the arrows go through QPainter with lengths scaled from the side,
 * so they keep their proportions at any size. Pictures with transparency are cleared first,
 * because a new QImage holds undefined pixels.
 */
#include "EditCanvases.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace edit_canvases {

QImage maskBackground(int side, int cell)
{
    QImage image(side, side, QImage::Format_RGB32);
    const QRgb light = qRgb(204, 204, 204);
    const QRgb dark = qRgb(153, 153, 153);
    // With a cell of 8, pixel (8, 0) gives 1 + 0, odd and dark, and (8, 8) gives 1 + 1, even and
    // light. A cell of 0 would divide by zero.
    for (int y = 0; y < side; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < side; ++x)
            row[x] = ((x / cell + y / cell) % 2 == 0) ? light : dark;
    }
    return image;
}

QImage transparentCanvas(int side)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

QImage rocketLaunch(int side)
{
    QImage image(side, side, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, side);
    sky.setColorAt(0, QColor(18, 20, 48));
    sky.setColorAt(1, QColor(88, 46, 96));
    p.fillRect(image.rect(), sky);
    // One unit is a hundredth of the side: at 200 pixels s is 2, and the body spans 86 to 114
    // across.
    const double s = side / 100.0;
    // Pad.
    p.fillRect(QRectF(30 * s, 86 * s, 40 * s, 4 * s), QColor(70, 70, 80));
    // Exhaust.
    QPainterPath flame;
    flame.moveTo(44 * s, 70 * s);
    flame.quadTo(50 * s, 92 * s, 56 * s, 70 * s);
    flame.closeSubpath();
    p.fillPath(flame, QColor(255, 160, 40));
    // Body and nose.
    p.setBrush(QColor(235, 235, 240));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(43 * s, 30 * s, 14 * s, 42 * s), 3 * s, 3 * s);
    p.setBrush(QColor(220, 60, 70));
    p.drawPolygon(QPolygonF({QPointF(43 * s, 31 * s), QPointF(50 * s, 14 * s), QPointF(57 * s, 31 * s)}));
    // Fins and window.
    p.drawPolygon(QPolygonF({QPointF(43 * s, 58 * s), QPointF(35 * s, 72 * s), QPointF(43 * s, 70 * s)}));
    // Both fins still use the red brush set for the nose.
    p.drawPolygon(QPolygonF({QPointF(57 * s, 58 * s), QPointF(65 * s, 72 * s), QPointF(57 * s, 70 * s)}));
    p.setBrush(QColor(80, 160, 230));
    p.drawEllipse(QPointF(50 * s, 42 * s), 4 * s, 4 * s);
    return image;
}

QImage expandArrows(int side)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const double c = side / 2.0;
    const double reach = side * 0.42;
    const double head = side * 0.12;
    QPen pen(Qt::white, side * 0.05, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    for (const QPointF direction : {QPointF(-1, -1), QPointF(1, -1), QPointF(1, 1), QPointF(-1, 1)}) {
        const QPointF from(c + direction.x() * side * 0.1, c + direction.y() * side * 0.1);
        const QPointF tip(c + direction.x() * reach, c + direction.y() * reach);
        p.drawLine(from, tip);
        // For a side of 100 the upper left tip is at (8, 8), and its two head strokes run back to
        // (20, 8) and (8, 20).
        p.drawLine(tip, QPointF(tip.x() - direction.x() * head, tip.y()));
        p.drawLine(tip, QPointF(tip.x(), tip.y() - direction.y() * head));
    }
    return image;
}

} // namespace edit_canvases
