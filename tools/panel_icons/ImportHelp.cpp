/*
 * Paints the import help picture in one pass: picture() makes the dark canvas, places two equal
 * panels on it and hands a single painter to drawSkyPanel and then drawLayerPanel. Both panels lay
 * down drawCheckerboard first and paint over it, so later shapes cover earlier ones. The painter's
 * pen and brush carry over from one helper to the next, so each step sets what it needs before
 * drawing.
 */
#include "ImportHelp.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace import_help {

namespace {

constexpr int width = 800;
constexpr int height = 300;
// Panel sizes are whole multiples of the checker cell: 360 / 12 gives 30 columns and 240 / 12
// gives 20 rows, so no cell is cut at an edge.
constexpr int panelWidth = 360;
constexpr int panelHeight = 240;
constexpr int checker = 12;

// Cells are counted from the area's own corner, so the top left cell is light wherever the area
// lies; column 1 of row 0 sums to 1, which is odd, and turns dark. The clip keeps a last partial
// cell inside the area, and save and restore give the caller its own clip back.
void drawCheckerboard(QPainter& p, const QRect& area)
{
    p.save();
    p.setClipRect(area);
    p.fillRect(area, QColor(236, 236, 236));
    for (int y = area.top(); y < area.bottom(); y += checker)
        for (int x = area.left(); x < area.right(); x += checker)
            if (((x - area.left()) / checker + (y - area.top()) / checker) % 2)
                p.fillRect(QRect(x, y, checker, checker), QColor(196, 196, 196));
    p.restore();
}

// A soft cloud made of overlapping discs, centred on `centre`, `size` wide.
void drawCloud(QPainter& p, QPointF centre, double size, int alpha)
{
    const struct {
        double dx, dy, r;
    } puffs[] = {{-0.32, 0.06, 0.2}, {-0.12, -0.08, 0.26}, {0.14, -0.04, 0.24}, {0.34, 0.07, 0.18}, {0.0, 0.1, 0.22}};
    p.setPen(Qt::NoPen);
    for (const auto& puff : puffs) {
        const QPointF c = centre + QPointF(puff.dx * size, puff.dy * size);
        const double r = puff.r * size;
        QRadialGradient shade(c, r);
        shade.setColorAt(0.0, QColor(255, 255, 255, alpha));
        shade.setColorAt(0.7, QColor(250, 246, 240, alpha * 3 / 4));
        // Full transparency at the rim lets the discs melt into each other without visible
        // circles.
        shade.setColorAt(1.0, QColor(250, 246, 240, 0));
        p.setBrush(shade);
        p.drawEllipse(c, r, r);
    }
}

// The sky fills the panel's upper part; its bottom edge is the horizon, and
// below it the checkerboard shows where the picture is transparent.
void drawSkyPanel(QPainter& p, const QRect& panel)
{
    drawCheckerboard(p, panel);
    // Multiplying before dividing keeps the integer result useful: 240 * 62 / 100 is 148, whereas
    // 62 / 100 first would give 0.
    const QRect sky(panel.left(), panel.top(), panel.width(), panel.height() * 62 / 100);
    QLinearGradient blue(sky.topLeft(), sky.bottomLeft());
    blue.setColorAt(0.0, QColor(34, 82, 160));
    blue.setColorAt(0.6, QColor(96, 150, 214));
    blue.setColorAt(0.9, QColor(244, 190, 140));
    blue.setColorAt(1.0, QColor(255, 214, 160));
    p.fillRect(sky, blue);
    p.save();
    // Some puffs reach above the sky, for example the first cloud's by about 7 pixels, and would
    // otherwise spill onto the dark ground.
    p.setClipRect(sky);
    drawCloud(p, QPointF(sky.left() + sky.width() * 0.3, sky.top() + sky.height() * 0.3), 150, 230);
    drawCloud(p, QPointF(sky.left() + sky.width() * 0.75, sky.top() + sky.height() * 0.5), 110, 200);
    drawCloud(p, QPointF(sky.left() + sky.width() * 0.55, sky.top() + sky.height() * 0.12), 80, 170);
    p.restore();
    // The horizon: the bottom edge, marked by a thin bright line.
    p.setPen(QPen(QColor(255, 240, 210), 2));
    // QRect::bottom() and right() name the last row and column inside the rectangle, hence the
    // half pixel to reach that row's middle and the extra 1 to reach the right edge.
    p.drawLine(QPointF(sky.left(), sky.bottom() + 0.5), QPointF(sky.right() + 1, sky.bottom() + 0.5));
    // An arrow under the horizon, pointing at it.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(230, 80, 60));
    const double cx = panel.center().x() + 0.5;
    const double tip = sky.bottom() + 8;
    QPainterPath arrow;
    arrow.moveTo(cx, tip);
    arrow.lineTo(cx - 14, tip + 18);
    arrow.lineTo(cx - 5, tip + 18);
    arrow.lineTo(cx - 5, tip + 48);
    arrow.lineTo(cx + 5, tip + 48);
    arrow.lineTo(cx + 5, tip + 18);
    arrow.lineTo(cx + 14, tip + 18);
    arrow.closeSubpath();
    p.drawPath(arrow);
}

// A square picture with an isolated subject (a balloon) on transparency.
void drawLayerPanel(QPainter& p, const QRect& panel)
{
    p.fillRect(panel, QColor(52, 52, 56));
    const int side = panel.height() - 24;
    // QRect::center() rounds down for an even width, and the added 1 makes up for it: the right
    // panel starts at 412, its centre reads 591, and the 216 pixel square starts at 484, leaving
    // 72 pixels on both sides.
    const QRect square(panel.center().x() - side / 2 + 1, panel.top() + 12, side, side);
    drawCheckerboard(p, square);

    const QPointF centre(square.center().x() + 0.5, square.top() + side * 0.38);
    const double r = side * 0.24;
    p.setPen(QPen(QColor(90, 70, 50), 2));
    // The ropes end at 0.8 of the side, which is also the basket's top edge, and at 0.22 r from
    // the middle, inside the basket's half width of 0.28 r. Change these together or the basket
    // comes loose.
    p.drawLine(centre + QPointF(-r * 0.35, r * 0.95), QPointF(centre.x() - r * 0.22, square.top() + side * 0.8));
    p.drawLine(centre + QPointF(r * 0.35, r * 0.95), QPointF(centre.x() + r * 0.22, square.top() + side * 0.8));
    QRadialGradient fill(centre - QPointF(r * 0.35, r * 0.4), r * 1.4);
    fill.setColorAt(0.0, QColor(255, 170, 120));
    fill.setColorAt(0.6, QColor(226, 72, 52));
    fill.setColorAt(1.0, QColor(150, 36, 30));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    QPainterPath balloon;
    balloon.moveTo(centre.x(), centre.y() + r * 1.15);
    balloon.cubicTo(centre.x() - r * 1.5, centre.y() + r * 0.2, centre.x() - r, centre.y() - r * 1.1, centre.x(),
                    centre.y() - r * 1.05);
    balloon.cubicTo(centre.x() + r, centre.y() - r * 1.1, centre.x() + r * 1.5, centre.y() + r * 0.2, centre.x(),
                    centre.y() + r * 1.15);
    p.drawPath(balloon);
    p.setBrush(QColor(140, 100, 60));
    p.drawRoundedRect(QRectF(centre.x() - r * 0.28, square.top() + side * 0.8, r * 0.56, r * 0.42), 3, 3);

    // The square's outline, dashed.
    p.setBrush(Qt::NoBrush);
    QPen outline(QColor(255, 255, 255, 220), 2, Qt::DashLine);
    p.setPen(outline);
    // The pen is 2 wide and centred on its path, so moving in by 1 keeps the outline within the
    // square.
    p.drawRect(QRectF(square).adjusted(1, 1, -1, -1));
}

} // namespace

QImage picture()
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(28, 28, 30));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The free width is split into three gaps: (800 - 720) / 3 gives 26, so the panels start at 26
    // and 412 and the rounding leaves 28 at the right.
    const int gap = (width - 2 * panelWidth) / 3;
    const int top = (height - panelHeight) / 2;
    const QRect left(gap, top, panelWidth, panelHeight);
    const QRect right(2 * gap + panelWidth, top, panelWidth, panelHeight);
    drawSkyPanel(p, left);
    drawLayerPanel(p, right);
    p.end();
    return image;
}

} // namespace import_help
