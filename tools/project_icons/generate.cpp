// Writes the button images of the project options alert into one output
// folder: "project-copy-icon.png" (two overlapping sheets),
// "project-delete-icon.png" (a bin) and "project-cancel-icon.png" (a cross),
// white outline glyphs, 28 by 28 points drawn at 2x on a transparent ground.
// Usage: vl_project_icons <output dir>
#include "generator_support/PngOutput.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>
#include <functional>
#include <utility>
#include <vector>

namespace {

// Glyph coordinates run from 0 to kSize; only draw() deals in real pixels, 56 to a side.
constexpr int kSize = 28;
constexpr int kScale = 2;

using Glyph = std::function<void(QPainter&)>;

void copy(QPainter& p)
{
    p.drawRoundedRect(QRectF(9, 9, 14, 15), 2.5, 2.5);
    // Only the left and top edges of the rear sheet are drawn, as an open path, so the front sheet
    // needs no fill to hide the rest.
    QPainterPath back;
    back.moveTo(6, 19);
    back.lineTo(6, 6.5);
    back.quadTo(6, 4, 8.5, 4);
    back.lineTo(18, 4);
    p.drawPath(back);
}

void bin(QPainter& p)
{
    p.drawLine(QPointF(5, 8), QPointF(23, 8));
    QPainterPath lid;
    lid.moveTo(11, 8);
    lid.lineTo(11, 5);
    lid.lineTo(17, 5);
    lid.lineTo(17, 8);
    p.drawPath(lid);
    QPainterPath body;
    body.moveTo(7.5, 8);
    body.lineTo(9, 24);
    body.lineTo(19, 24);
    body.lineTo(20.5, 8);
    p.drawPath(body);
    // The two ribs lean inwards by 0.4 to follow the tapering sides.
    p.drawLine(QPointF(12, 12), QPointF(12.4, 20));
    p.drawLine(QPointF(16, 12), QPointF(15.6, 20));
}

void cross(QPainter& p)
{
    p.drawLine(QPointF(8, 8), QPointF(20, 20));
    p.drawLine(QPointF(20, 8), QPointF(8, 20));
}

// Sets pen, brush and scale before calling the glyph, so the glyph functions hold nothing but
// coordinates. The scale applies to the pen too: a width of 1.7 becomes 3.4 pixels.
QImage draw(const Glyph& glyph)
{
    QImage image(kSize * kScale, kSize * kScale, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(kScale, kScale);
    painter.setPen(QPen(QColor(255, 255, 255), 1.7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    glyph(painter);
    painter.end();
    // Set only after painting, because QPainter applies an image's pixel ratio by itself and the
    // glyph would be enlarged twice.
    image.setDevicePixelRatio(kScale);
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    // Comes before the arguments are read, since Qt takes the options it recognises out of argc
    // and argv.
    QGuiApplication app(argc, argv);
    const std::optional<QString> folder = generator_support::outputFolder(argc, argv, "vl_project_icons");
    if (!folder)
        return 2;
    const QString& out = *folder;
    const std::vector<std::pair<const char*, Glyph>> glyphs = {
        {"project-copy-icon.png", copy},
        {"project-delete-icon.png", bin},
        {"project-cancel-icon.png", cross},
    };
    for (const auto& [name, glyph] : glyphs) {
        // The first failed write ends the run with 1, leaving the remaining icons unwritten.
        if (!generator_support::writePng(draw(glyph), out + QLatin1Char('/') + QString::fromLatin1(name)))
            return 1;
    }
    return 0;
}
