// Writes the settings screen's row icons into one output folder: for each
// name, "settings-<name>.png" (a light outline glyph) and
// "settings-<name>-highlighted.png" (the same glyph in the accent indigo),
// 28 by 28 points on a transparent ground.
// Usage: vl_settings_icons <output dir>
#include "generator_support/PngOutput.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <cstdio>
#include <functional>
#include <utility>
#include <vector>

namespace {

// Both the image's side in pixels and the grid the glyphs are laid out on. The glyph functions use
// literal coordinates centred on (14, 14) and draw() applies no scale, so changing this alone
// would crop the shapes or leave them off centre.
constexpr int kSize = 28;

using Glyph = std::function<void(QPainter&)>;

void globe(QPainter& p)
{
    p.drawEllipse(QRectF(4, 4, 20, 20));
    p.drawEllipse(QRectF(10, 4, 8, 20));
    p.drawLine(QPointF(4, 14), QPointF(24, 14));
    // At 5 units from the centre, a circle of radius 10 is about 8.66 wide on each side, so a line
    // reaching 8 each way stops just inside the ring.
    p.drawLine(QPointF(6, 9), QPointF(22, 9));
    p.drawLine(QPointF(6, 19), QPointF(22, 19));
}

void video(QPainter& p)
{
    p.drawRoundedRect(QRectF(3, 8, 16, 12), 3, 3);
    // Left open on the side facing the body, whose right edge at x = 19 closes the shape.
    QPainterPath lens;
    lens.moveTo(19, 12);
    lens.lineTo(25, 9);
    lens.lineTo(25, 19);
    lens.lineTo(19, 16);
    p.drawPath(lens);
}

void help(QPainter& p)
{
    p.drawEllipse(QRectF(4, 4, 20, 20));
    QPainterPath q;
    q.moveTo(10.5, 11.5);
    q.cubicTo(10.5, 7.5, 17.5, 7.5, 17.5, 11.5);
    q.cubicTo(17.5, 14, 14, 14, 14, 17);
    p.drawPath(q);
    // A point takes the pen's width and round cap, so it shows as a round dot.
    p.drawPoint(QPointF(14, 20.5));
}

void image(QPainter& p)
{
    p.drawRoundedRect(QRectF(4, 6, 20, 16), 2, 2);
    QPainterPath hills;
    hills.moveTo(5, 20);
    hills.lineTo(11, 13);
    hills.lineTo(15, 17);
    hills.lineTo(18, 14);
    hills.lineTo(23, 20);
    p.drawPath(hills);
    p.drawEllipse(QPointF(18.5, 10.5), 1.5, 1.5);
}

void more(QPainter& p)
{
    // The remainder picks the column and the quotient the row: i = 3 puts the last square at (15,
    // 15), ending at 23, which leaves the same margin of 5 on both sides.
    for (int i = 0; i < 4; ++i)
        p.drawRoundedRect(QRectF(5 + (i % 2) * 10, 5 + (i / 2) * 10, 8, 8), 2, 2);
}

void newsletter(QPainter& p)
{
    p.drawRoundedRect(QRectF(5, 4, 18, 20), 2, 2);
    p.drawRect(QRectF(8, 7, 5, 5));
    p.drawLine(QPointF(15, 8), QPointF(20, 8));
    p.drawLine(QPointF(15, 11), QPointF(20, 11));
    for (double y : {15.0, 18.0, 21.0})
        p.drawLine(QPointF(8, y), QPointF(20, y));
}

void info(QPainter& p)
{
    p.drawEllipse(QRectF(4, 4, 20, 20));
    p.drawPoint(QPointF(14, 9));
    p.drawLine(QPointF(14, 13), QPointF(14, 19.5));
}

void tos(QPainter& p)
{
    QPainterPath page;
    page.moveTo(6, 4);
    page.lineTo(17, 4);
    page.lineTo(22, 9);
    page.lineTo(22, 24);
    page.lineTo(6, 24);
    page.closeSubpath();
    p.drawPath(page);
    // These two lines fold the corner that the outline cuts off between (17, 4) and (22, 9).
    p.drawLine(QPointF(17, 4), QPointF(17, 9));
    p.drawLine(QPointF(17, 9), QPointF(22, 9));
    for (double y : {13.0, 16.5, 20.0})
        p.drawLine(QPointF(9, y), QPointF(19, y));
}

void mail(QPainter& p)
{
    p.drawRoundedRect(QRectF(3, 7, 22, 15), 2, 2);
    QPainterPath flap;
    flap.moveTo(4, 8);
    flap.lineTo(14, 16);
    flap.lineTo(24, 8);
    p.drawPath(flap);
}

void instagram(QPainter& p)
{
    p.drawRoundedRect(QRectF(4, 4, 20, 20), 6, 6);
    p.drawEllipse(QPointF(14, 14), 4.5, 4.5);
    p.drawPoint(QPointF(19.5, 8.5));
}

void twitter(QPainter& p)
{
    QPainterPath bubble;
    bubble.addRoundedRect(QRectF(3, 5, 22, 14), 6, 6);
    p.drawPath(bubble);
    // Both ends sit on the bubble's lower edge, y = 19, so the open path needs no line of its own
    // there.
    QPainterPath tail;
    tail.moveTo(9, 19);
    tail.lineTo(7, 24);
    tail.lineTo(14, 19);
    p.drawPath(tail);
}

void facebook(QPainter& p)
{
    p.drawRoundedRect(QRectF(4, 4, 20, 20), 4, 4);
    p.drawEllipse(QPointF(14, 11.5), 3.5, 3.5);
    QPainterPath shoulders;
    shoulders.moveTo(7.5, 22);
    // The control points pull the curve up only to y = 17.875 at its middle, which keeps it clear
    // of the head ending at y = 15.
    shoulders.cubicTo(8.5, 16.5, 19.5, 16.5, 20.5, 22);
    p.drawPath(shoulders);
}

void build(QPainter& p)
{
    // A gear: eight teeth around a ring.
    const double pi = std::acos(-1.0);
    for (int i = 0; i < 8; ++i) {
        const double a = i * pi / 4;
        // Teeth start on the ring's radius of 7, so they join it without a gap; i = 2 gives one
        // from (14, 21) to (14, 24).
        p.drawLine(QPointF(14 + 7 * std::cos(a), 14 + 7 * std::sin(a)),
                   QPointF(14 + 10 * std::cos(a), 14 + 10 * std::sin(a)));
    }
    p.drawEllipse(QPointF(14, 14), 7, 7);
    p.drawEllipse(QPointF(14, 14), 2.5, 2.5);
}

// Colour and line style are set here and the glyph adds only geometry, so one glyph serves both
// variants.
QImage draw(const Glyph& glyph, const QColor& color)
{
    QImage image(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so it must be cleared before anything is blended
    // onto it.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    glyph(painter);
    // The painter is still in scope at the return, so it is ended first to release the image.
    painter.end();
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const std::optional<QString> folder = generator_support::outputFolder(argc, argv, "vl_settings_icons");
    if (!folder)
        return 2;
    const QString& out = *folder;
    // The name becomes part of the file name, so "globe" yields settings-globe.png and
    // settings-globe-highlighted.png.
    const std::vector<std::pair<const char*, Glyph>> glyphs = {
        {"globe", globe},         {"video", video},   {"help", help},         {"image", image},
        {"more", more},           {"newsletter", newsletter}, {"info", info}, {"tos", tos},
        {"mail", mail},           {"instagram", instagram},   {"twitter", twitter},
        {"facebook", facebook},   {"build", build},
    };
    const QColor normal(255, 255, 255, 230);
    const QColor highlighted(94, 92, 230);
    for (const auto& [name, glyph] : glyphs) {
        const QString base = out + QStringLiteral("/settings-") + QString::fromLatin1(name);
        // The first failed write ends the run with status 1; icons written before it stay in the
        // folder.
        if (!generator_support::writePng(draw(glyph, normal), base + QStringLiteral(".png")) ||
            !generator_support::writePng(draw(glyph, highlighted), base + QStringLiteral("-highlighted.png")))
            return 1;
    }
    return 0;
}
