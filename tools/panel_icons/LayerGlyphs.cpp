// Drawn in a unit square (0..1, y down) with round-capped white strokes, so
// they read as line icons from 20 to 40 points; the buttons dim them through
// their alpha.
#include "LayerGlyphs.h"

#include <QPainter>
#include <QPainterPath>

#include <functional>

namespace glyphs {

namespace {

constexpr double kLine = 0.06;

void pen(QPainter& p, double width = kLine)
{
    QPen line(Qt::white, width);
    line.setCapStyle(Qt::RoundCap);
    line.setJoinStyle(Qt::RoundJoin);
    p.setPen(line);
    p.setBrush(Qt::NoBrush);
}

void solid(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
}

QImage draw(const std::function<void(QPainter&)>& glyph)
{
    QImage image(layerGlyphSize, layerGlyphSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(layerGlyphSize, layerGlyphSize);
    glyph(p);
    p.end();
    return image;
}

void padlock(QPainter& p)
{
    // The shackle over a solid body with a keyhole cut out.
    pen(p, 0.07);
    QPainterPath shackle;
    shackle.moveTo(0.34, 0.47);
    shackle.lineTo(0.34, 0.33);
    shackle.arcTo(QRectF(0.34, 0.17, 0.32, 0.32), 180, -180);
    shackle.lineTo(0.66, 0.47);
    p.drawPath(shackle);
    QPainterPath body;
    body.addRoundedRect(QRectF(0.24, 0.45, 0.52, 0.38), 0.06, 0.06);
    QPainterPath keyhole;
    keyhole.addEllipse(QPointF(0.5, 0.6), 0.05, 0.05);
    keyhole.addRect(QRectF(0.48, 0.6, 0.04, 0.12));
    solid(p);
    p.drawPath(body.subtracted(keyhole.simplified()));
}

void eye(QPainter& p)
{
    // An almond outline around a solid iris with a clear pupil.
    pen(p);
    QPainterPath outline;
    outline.moveTo(0.1, 0.5);
    outline.quadTo(0.5, 0.12, 0.9, 0.5);
    outline.quadTo(0.5, 0.88, 0.1, 0.5);
    p.drawPath(outline);
    QPainterPath iris;
    iris.addEllipse(QPointF(0.5, 0.5), 0.15, 0.15);
    QPainterPath pupil;
    pupil.addEllipse(QPointF(0.5, 0.5), 0.05, 0.05);
    solid(p);
    p.drawPath(iris.subtracted(pupil));
}

void ellipsis(QPainter& p)
{
    solid(p);
    for (double x : {0.26, 0.5, 0.74})
        p.drawEllipse(QPointF(x, 0.5), 0.065, 0.065);
}

void overlappingDiscs(QPainter& p)
{
    // Two discs, the overlap left clear so both outlines read.
    QPainterPath left;
    left.addEllipse(QPointF(0.39, 0.5), 0.24, 0.24);
    QPainterPath right;
    right.addEllipse(QPointF(0.61, 0.5), 0.24, 0.24);
    pen(p);
    p.drawPath(left);
    p.drawPath(right);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 140));
    p.drawPath(left.intersected(right));
}

void cross(QPainter& p)
{
    pen(p, 0.07);
    p.drawLine(QPointF(0.28, 0.28), QPointF(0.72, 0.72));
    p.drawLine(QPointF(0.72, 0.28), QPointF(0.28, 0.72));
}

void trayWithArrow(QPainter& p)
{
    pen(p);
    // The tray: an open box seen from the front.
    QPainterPath tray;
    tray.moveTo(0.16, 0.56);
    tray.lineTo(0.16, 0.82);
    tray.lineTo(0.84, 0.82);
    tray.lineTo(0.84, 0.56);
    p.drawPath(tray);
    // The arrow down into it.
    p.drawLine(QPointF(0.5, 0.14), QPointF(0.5, 0.64));
    p.drawPolyline(QPolygonF{QPointF(0.34, 0.48), QPointF(0.5, 0.64), QPointF(0.66, 0.48)});
}

} // namespace

QStringList layerGlyphNames()
{
    return {"layers-lock-icon.png", "layers-eye-icon.png",  "layers-more-icon.png",
            "layers-blendMode-icon.png", "icon-cancel.png", "layers-import-icon.png"};
}

QImage layerGlyph(const QString& fileName)
{
    if (fileName == "layers-lock-icon.png")
        return draw(padlock);
    if (fileName == "layers-eye-icon.png")
        return draw(eye);
    if (fileName == "layers-more-icon.png")
        return draw(ellipsis);
    if (fileName == "layers-blendMode-icon.png")
        return draw(overlappingDiscs);
    if (fileName == "icon-cancel.png")
        return draw(cross);
    if (fileName == "layers-import-icon.png")
        return draw(trayWithArrow);
    return {};
}

} // namespace glyphs
