// Writes the element handles into one folder.
// Usage: vl_flare_images <output dir>
//
// Handles are 22-point squares drawn at two pixels per point (44 pixels),
// so they stay crisp on a high-density screen. The same build always writes
// the same bytes.
#include "generator_support/PngOutput.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr int handlePixels = 44; // 22 points at 2 pixels per point

// --- handles ---------------------------------------------------------------

QImage handle(const std::function<void(QPainter&)>& glyph)
{
    QImage img(handlePixels, handlePixels, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // A dark disc with a white rim, the glyph in white on top.
    p.setPen(QPen(Qt::white, 2.5));
    p.setBrush(QColor(20, 24, 30, 200));
    p.drawEllipse(QRectF(2.5, 2.5, handlePixels - 5, handlePixels - 5));
    p.setPen(QPen(Qt::white, 3.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    glyph(p);
    p.end();
    return img.convertToFormat(QImage::Format_ARGB32);
}

QImage closeHandle()
{
    return handle([](QPainter& p) {
        p.drawLine(QPointF(15, 15), QPointF(29, 29));
        p.drawLine(QPointF(29, 15), QPointF(15, 29));
    });
}

QImage stretchHandle()
{
    return handle([](QPainter& p) {
        // A diagonal double arrow: rotate and scale from the corner.
        p.drawLine(QPointF(14, 14), QPointF(30, 30));
        p.drawPolyline(QPolygonF({QPointF(14, 21), QPointF(14, 14), QPointF(21, 14)}));
        p.drawPolyline(QPolygonF({QPointF(23, 30), QPointF(30, 30), QPointF(30, 23)}));
    });
}

QImage flipHandle()
{
    return handle([](QPainter& p) {
        // Two triangles mirrored about a dashed axis.
        p.setBrush(Qt::white);
        p.setPen(QPen(Qt::white, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolygon(QPolygonF({QPointF(19.5, 14), QPointF(19.5, 30), QPointF(11, 30)}));
        p.setBrush(Qt::NoBrush);
        p.drawPolygon(QPolygonF({QPointF(24.5, 14), QPointF(24.5, 30), QPointF(33, 30)}));
        p.setPen(QPen(Qt::white, 1.5, Qt::DashLine));
        p.drawLine(QPointF(22, 10), QPointF(22, 34));
    });
}

QImage centerHandle()
{
    return handle([](QPainter& p) {
        p.drawEllipse(QPointF(22, 22), 5, 5);
        for (const QLineF& l : {QLineF(22, 10, 22, 15), QLineF(22, 29, 22, 34), QLineF(10, 22, 15, 22),
                                QLineF(29, 22, 34, 22)})
            p.drawLine(l);
    });
}

QImage shadowHandle()
{
    return handle([](QPainter& p) {
        // A sphere lit from the upper left: its lower right half in shadow.
        p.drawEllipse(QPointF(22, 22), 9, 9);
        QPainterPath half;
        half.moveTo(22 - 9 * std::cos(pi / 4), 22 + 9 * std::sin(pi / 4));
        half.arcTo(QRectF(13, 13, 18, 18), 225, 180);
        half.closeSubpath();
        p.setBrush(Qt::white);
        p.drawPath(half);
    });
}

bool write(const QString& dir, const QString& fileName, const QImage& image)
{
    return generator_support::writePng(image, dir + u'/' + fileName);
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const std::optional<QString> folder = generator_support::outputFolder(argc, argv, "vl_flare_images");
    if (!folder)
        return 2;
    const QString& out = *folder;
    const std::pair<const char*, QImage (*)()> pictures[] = {
        {"element_close.png", closeHandle},
        {"element_stretch.png", stretchHandle},
        {"element_flip.png", flipHandle},
        {"element_center.png", centerHandle},
        {"element_shadow.png", shadowHandle},
    };
    bool ok = true;
    for (const auto& [name, draw] : pictures)
        ok = write(out, QString::fromLatin1(name), draw()) && ok;
    return ok ? 0 : 1;
}
