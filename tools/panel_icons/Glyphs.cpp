// Glyphs are drawn in a unit square (0..1, y down) with round-capped white
// strokes about three pixels wide at 56 px, so they read as line icons at
// 28 points. The tool cells tint them through their alpha, so only the
// alpha matters; filled areas stand for the dark half of a two-tone glyph.
#include "Glyphs.h"

#include <QLinearGradient>
#include <QMap>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <functional>

namespace glyphs {

namespace {

using Draw = std::function<void(QPainter&)>;

// Measured in unit-square coordinates, not pixels, so the painter's scale in drawUnit turns it
// into a real width: 0.055 gives about 4.4 pixels in an 80 pixel picture.
constexpr double kStroke = 0.055;
const QColor kWhite(255, 255, 255);

// Callers pass the width as a multiple of kStroke to keep line weights related. The round caps
// also matter to the dash patterns below: a dash of 0.1 pen widths shows as a round dot only
// because its caps bulge out at both ends.
QPen linePen(double width = kStroke)
{
    QPen pen(kWhite, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// Sets the pen and the brush together because painter state persists between calls. Without
// clearing the brush, a closed shape or an open path drawn after fill() would be filled in as well
// as outlined.
void stroke(QPainter& p, double width = kStroke)
{
    p.setPen(linePen(width));
    p.setBrush(Qt::NoBrush);
}

// Dropping the pen keeps a filled shape at exactly its given size; a leftover pen would widen it
// by half a stroke on each side. The alpha runs from 0 to 255 and sets how strongly the area
// shows.
void fill(QPainter& p, int alpha = 255)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, alpha));
}

// Goes through QPointF on purpose: the drawLine overload taking four plain numbers takes ints, and
// would cut unit coordinates such as 0.84 down to 0.
void line(QPainter& p, double x1, double y1, double x2, double y2)
{
    p.drawLine(QPointF(x1, y1), QPointF(x2, y2));
}

// r is the radius to the middle of the outline. With the stroke pen the ring reaches half a width
// further, so r = 0.3 extends to 0.3275; with fill() it ends at r.
void circle(QPainter& p, double cx, double cy, double r)
{
    p.drawEllipse(QPointF(cx, cy), r, r);
}

// An arrow head at (x, y) pointing along the angle (radians, screen coordinates).
void arrowHead(QPainter& p, double x, double y, double angle, double size = 0.09)
{
    // Turning 0.8 pi (144 degrees) either way from the pointing direction makes both barbs trail
    // back, 36 degrees off the shaft. For the import arrow, tip (0.5, 0.6), angle pi / 2 and size
    // 0.14, they end near (0.42, 0.49) and (0.58, 0.49).
    const double a1 = angle + M_PI * 0.8, a2 = angle - M_PI * 0.8;
    line(p, x, y, x + size * std::cos(a1), y + size * std::sin(a1));
    line(p, x, y, x + size * std::cos(a2), y + size * std::sin(a2));
}

// Rays run from radius r0 to r1 around the fixed centre (0.5, 0.5), evenly spaced from the one
// pointing right; a count of 8 puts them 45 degrees apart. A caller drawing a disc in the middle
// keeps r0 larger than its radius to leave a gap.
void sunRays(QPainter& p, double r0, double r1, int count)
{
    for (int i = 0; i < count; ++i) {
        const double a = 2 * M_PI * i / count;
        line(p, 0.5 + r0 * std::cos(a), 0.5 + r0 * std::sin(a), 0.5 + r1 * std::cos(a), 0.5 + r1 * std::sin(a));
    }
}

QPainterPath dropPath(double cx, double top, double bottom, double r)
{
    // A drop: a circle at the bottom with a point above it.
    QPainterPath path;
    // The round part's centre sits one radius above the bottom, so the drop ends exactly at that
    // height. With bottom 0.56 and r 0.15 it lies at 0.41; top has to be above it for the point to
    // form.
    const double cy = bottom - r;
    path.moveTo(cx, top);
    // The second control point lies straight above the end point, so the curve arrives vertically
    // and runs into the circle without a kink.
    path.cubicTo(cx + r * 0.4, top + (cy - top) * 0.45, cx + r, cy - r * 0.35, cx + r, cy);
    // Qt counts angles anticlockwise from three o'clock, so a sweep of -180 goes from the right
    // side under the bottom to the left side. A positive sweep would cut across the top instead.
    path.arcTo(QRectF(cx - r, cy - r, 2 * r, 2 * r), 0, -180);
    // Mirror image of the first curve, ending on the starting point, which closes the outline
    // without closeSubpath().
    path.cubicTo(cx - r, cy - r * 0.35, cx - r * 0.4, top + (cy - top) * 0.45, cx, top);
    return path;
}

// Approximates a sine with 48 straight pieces, so two periods get 24 each; many more periods would
// look angular. As y grows downwards, the wave first dips below its middle line. The path is open,
// so callers draw it after stroke(), with no brush to fill it.
QPainterPath wavePath(double y, double x0, double x1, double amplitude, int periods)
{
    QPainterPath path;
    const int steps = 48;
    for (int i = 0; i <= steps; ++i) {
        // The conversion to double comes before the division; in integers every step but the last
        // would give 0.
        const double t = double(i) / steps;
        const QPointF pt(x0 + (x1 - x0) * t, y + amplitude * std::sin(t * periods * 2 * M_PI));
        if (i == 0)
            path.moveTo(pt);
        else
            path.lineTo(pt);
    }
    return path;
}

// Walks around the centre switching between the outer and inner radius, which needs two corners
// per point: five points give ten corners 36 degrees apart. The smaller inner is against outer,
// the thinner the spikes.
QPainterPath starPath(double cx, double cy, double outer, double inner, int points)
{
    QPainterPath path;
    for (int i = 0; i < points * 2; ++i) {
        const double r = i % 2 ? inner : outer;
        // Starting at -pi / 2 places the first tip straight up, since y grows downwards.
        const double a = -M_PI / 2 + M_PI * i / points;
        const QPointF pt(cx + r * std::cos(a), cy + r * std::sin(a));
        if (i == 0)
            path.moveTo(pt);
        else
            path.lineTo(pt);
    }
    path.closeSubpath();
    return path;
}

// A mountain and its mirror image below a water line.
void mirroredPeak(QPainter& p, int reflectionStyle)
{
    // Styles 0 and 1 draw the mirrored outline solid or dotted; any other value draws the fading
    // lines.
    stroke(p);
    QPolygonF peak{QPointF(0.2, 0.5), QPointF(0.42, 0.2), QPointF(0.55, 0.36), QPointF(0.64, 0.27), QPointF(0.8, 0.5)};
    p.drawPolyline(peak);
    line(p, 0.12, 0.5, 0.88, 0.5);
    QPolygonF mirror;
    // The water line is at y = 0.5, so 1 - y reflects a point across it: the summit (0.42, 0.2)
    // lands on (0.42, 0.8), while the two foot points at 0.5 stay put and the outlines meet.
    for (const QPointF& pt : peak)
        mirror << QPointF(pt.x(), 1.0 - pt.y());
    if (reflectionStyle == 0) {
        p.drawPolyline(mirror);
    } else if (reflectionStyle == 1) {
        QPen dotted = linePen();
        // Dash lengths count in pen widths. The tiny 0.1 dash becomes a dot through the round
        // caps, and the 2.2 gap has to exceed one width or the caps of neighbouring dots would
        // touch.
        dotted.setDashPattern({0.1, 2.2});
        p.setPen(dotted);
        p.drawPolyline(mirror);
    } else {
        // Fading: shorter and shorter strokes below the line.
        fill(p);
        // The half lengths go 0.26, 0.18, 0.10 and the pen narrows to 1, 0.75 and 0.5 of kStroke.
        // Each round sets its own pen, which replaces the empty one left by fill().
        for (int i = 0; i < 3; ++i) {
            const double y = 0.6 + i * 0.1, half = 0.26 - i * 0.08;
            p.setPen(linePen(kStroke * (1.0 - i * 0.25)));
            line(p, 0.5 - half, y, 0.5 + half, y);
        }
    }
}

// Maps each icon name to the function that draws it. Every function gets a fresh painter from
// drawUnit, so it may leave a rotation, pen or brush behind, but it must set its own pen and brush
// before drawing. Assigning to a name that is already present would replace the earlier glyph
// without notice.
QMap<QString, Draw> makeGlyphs()
{
    QMap<QString, Draw> g;

    // The scene toolbar's tools.
    g["scene-home"] = [](QPainter& p) {
        // A house.
        stroke(p);
        p.drawPolyline(QPolygonF{QPointF(0.16, 0.5), QPointF(0.5, 0.18), QPointF(0.84, 0.5)});
        p.drawPolyline(QPolygonF{QPointF(0.26, 0.42), QPointF(0.26, 0.82), QPointF(0.74, 0.82), QPointF(0.74, 0.42)});
        p.drawRect(QRectF(0.43, 0.6, 0.14, 0.22));
    };
    g["scene-skies"] = [](QPainter& p) {
        // A cloud in front of a sun.
        stroke(p);
        circle(p, 0.62, 0.36, 0.13);
        QPainterPath cloud;
        cloud.moveTo(0.24, 0.74);
        // Three clockwise arcs form the puffs from left to right. Where one arc's end and the next
        // one's start differ, arcTo() adds a short connecting line. The last arc stops at the
        // bottom, y = 0.74, level with the starting point, so closing the path draws a flat base.
        cloud.arcTo(QRectF(0.14, 0.5, 0.24, 0.24), 270, -180);
        cloud.arcTo(QRectF(0.3, 0.4, 0.3, 0.3), 180, -150);
        cloud.arcTo(QRectF(0.56, 0.52, 0.22, 0.22), 120, -210);
        cloud.closeSubpath();
        p.setBrush(Qt::black);
        p.drawPath(cloud);
    };
    g["scene-elements"] = [](QPainter& p) {
        // A balloon on its string.
        stroke(p);
        p.drawEllipse(QRectF(0.3, 0.14, 0.4, 0.46));
        p.drawPolygon(QPolygonF{QPointF(0.47, 0.6), QPointF(0.53, 0.6), QPointF(0.5, 0.65)});
        QPainterPath string;
        string.moveTo(0.5, 0.65);
        string.cubicTo(0.42, 0.72, 0.58, 0.78, 0.5, 0.88);
        p.drawPath(string);
    };
    g["scene-lensFlares"] = [](QPainter& p) {
        // A bright centre with rays and a ghost.
        stroke(p);
        circle(p, 0.38, 0.38, 0.1);
        for (int i = 0; i < 8; ++i) {
            const double a = M_PI * i / 4;
            // Even rays are long and odd ones short. All start at 0.15, clear of the centre
            // circle's radius of 0.1.
            const double r1 = i % 2 ? 0.2 : 0.27;
            line(p, 0.38 + 0.15 * std::cos(a), 0.38 + 0.15 * std::sin(a), 0.38 + r1 * std::cos(a),
                 0.38 + r1 * std::sin(a));
        }
        circle(p, 0.72, 0.72, 0.08);
        fill(p, 150);
        circle(p, 0.6, 0.6, 0.04);
    };
    g["scene-water"] = [](QPainter& p) {
        // A drop over waves.
        stroke(p);
        p.drawPath(dropPath(0.5, 0.14, 0.56, 0.15));
        p.drawPath(wavePath(0.7, 0.16, 0.84, 0.035, 2));
        p.drawPath(wavePath(0.84, 0.22, 0.78, 0.03, 2));
    };
    g["scene-adjust"] = [](QPainter& p) {
        // Three sliders.
        stroke(p);
        const double knobs[] = {0.34, 0.64, 0.46};
        for (int i = 0; i < 3; ++i) {
            const double y = 0.28 + i * 0.22;
            line(p, 0.16, y, 0.84, y);
            p.setBrush(Qt::black);
            circle(p, knobs[i], y, 0.07);
            p.setBrush(Qt::NoBrush);
        }
    };
    g["scene-import"] = [](QPainter& p) {
        // An arrow into a tray.
        stroke(p);
        line(p, 0.5, 0.14, 0.5, 0.6);
        arrowHead(p, 0.5, 0.6, M_PI / 2, 0.14);
        p.drawPolyline(QPolygonF{QPointF(0.18, 0.56), QPointF(0.18, 0.84), QPointF(0.82, 0.84), QPointF(0.82, 0.56)});
    };
    g["scene-crop"] = [](QPainter& p) {
        // Two crossing crop corners.
        stroke(p);
        p.drawPolyline(QPolygonF{QPointF(0.3, 0.14), QPointF(0.3, 0.7), QPointF(0.86, 0.7)});
        p.drawPolyline(QPolygonF{QPointF(0.14, 0.3), QPointF(0.7, 0.3), QPointF(0.7, 0.86)});
    };
    g["scene-filters"] = [](QPainter& p) {
        // Three overlapping colour circles.
        stroke(p);
        circle(p, 0.5, 0.36, 0.2);
        circle(p, 0.37, 0.6, 0.2);
        circle(p, 0.63, 0.6, 0.2);
    };
    g["scene-lensBlur"] = [](QPainter& p) {
        // An aperture: a hexagon with a soft ring.
        stroke(p);
        QPolygonF hexagon;
        for (int i = 0; i < 6; ++i) {
            // The offset of pi / 6 puts corners at 90 and 270 degrees, so the hexagon stands on a
            // point with upright sides.
            const double a = M_PI / 6 + M_PI * i / 3;
            hexagon << QPointF(0.5 + 0.2 * std::cos(a), 0.5 + 0.2 * std::sin(a));
        }
        p.drawPolygon(hexagon);
        stroke(p, kStroke * 0.6);
        circle(p, 0.5, 0.5, 0.34);
    };
    g["scene-text"] = [](QPainter& p) {
        // A capital T in a frame.
        stroke(p);
        p.drawRoundedRect(QRectF(0.16, 0.16, 0.68, 0.68), 0.08, 0.08);
        line(p, 0.32, 0.34, 0.68, 0.34);
        line(p, 0.5, 0.34, 0.5, 0.7);
    };

    g["icon-opacity"] = [](QPainter& p) {
        stroke(p);
        p.drawRoundedRect(QRectF(0.2, 0.2, 0.6, 0.6), 0.06, 0.06);
        fill(p);
        // A four by four chessboard inside the frame, of which only columns 2 and 3 are painted.
        // The left half stays empty; row 0 fills the cell at x = 0.5 and row 1 the one at x =
        // 0.65.
        const double cell = 0.6 / 4;
        for (int row = 0; row < 4; ++row)
            for (int col = 0; col < 4; ++col)
                if ((row + col) % 2 == 0 && col >= 2)
                    p.drawRect(QRectF(0.2 + col * cell, 0.2 + row * cell, cell, cell));
    };
    g["icon-tilt-linear"] = [](QPainter& p) {
        stroke(p);
        line(p, 0.15, 0.5, 0.85, 0.5);
        QPen dashed = linePen(kStroke * 0.8);
        // Dots again, made by round caps on very short dashes; the solid line between the two
        // dotted ones marks the middle.
        dashed.setDashPattern({0.1, 2.0});
        p.setPen(dashed);
        line(p, 0.15, 0.3, 0.85, 0.3);
        line(p, 0.15, 0.7, 0.85, 0.7);
        fill(p);
        circle(p, 0.5, 0.5, 0.07);
    };
    g["icon-brightness"] = [](QPainter& p) {
        // A light bulb.
        stroke(p);
        QPainterPath bulb;
        bulb.moveTo(0.4, 0.64);
        bulb.cubicTo(0.4, 0.55, 0.28, 0.5, 0.28, 0.38);
        // The arc begins at (0.28, 0.38), exactly where the curve before it ends, and passes over
        // the top to (0.72, 0.38), where the next one begins. Moving the rectangle means moving
        // those points too.
        bulb.arcTo(QRectF(0.28, 0.16, 0.44, 0.44), 180, -180);
        bulb.cubicTo(0.72, 0.5, 0.6, 0.55, 0.6, 0.64);
        bulb.closeSubpath();
        p.drawPath(bulb);
        line(p, 0.42, 0.74, 0.58, 0.74);
        line(p, 0.45, 0.83, 0.55, 0.83);
    };
    g["icon-contrast"] = [](QPainter& p) {
        stroke(p);
        circle(p, 0.5, 0.5, 0.3);
        fill(p);
        // Pie, chord and arc angles are given in sixteenths of a degree, anticlockwise from three
        // o'clock. From 90 through 180 degrees covers the left half.
        p.drawPie(QRectF(0.2, 0.2, 0.6, 0.6), 90 * 16, 180 * 16);
    };
    g["icon-saturation"] = [](QPainter& p) {
        stroke(p);
        p.drawPath(dropPath(0.5, 0.16, 0.84, 0.24));
        fill(p, 255);
        QPainterPath inner = dropPath(0.5, 0.16, 0.84, 0.24);
        p.save();
        // Clipping leaves only the part of the drop below y = 0.58 filled, just above the middle
        // of its round part at 0.6. The surrounding save and restore keep the clip from outlasting
        // this one path.
        p.setClipRect(QRectF(0.0, 0.58, 1.0, 0.42));
        p.drawPath(inner);
        p.restore();
    };
    g["icon-color"] = [](QPainter& p) {
        // A colour wheel in six segments.
        stroke(p);
        circle(p, 0.5, 0.5, 0.32);
        for (int i = 0; i < 3; ++i) {
            // Diameters at 30, 90 and 150 degrees cut the wheel into six sectors of 60 degrees.
            // The pies below start at 30, 150 and 270, so they fill every other sector and their
            // edges fall on these lines.
            const double a = M_PI / 3 * i + M_PI / 6;
            line(p, 0.5 - 0.32 * std::cos(a), 0.5 - 0.32 * std::sin(a), 0.5 + 0.32 * std::cos(a),
                 0.5 + 0.32 * std::sin(a));
        }
        fill(p);
        p.drawPie(QRectF(0.18, 0.18, 0.64, 0.64), 30 * 16, 60 * 16);
        p.drawPie(QRectF(0.18, 0.18, 0.64, 0.64), 150 * 16, 60 * 16);
        p.drawPie(QRectF(0.18, 0.18, 0.64, 0.64), 270 * 16, 60 * 16);
    };
    g["icon-temperature"] = [](QPainter& p) {
        // A thermometer.
        stroke(p);
        QPainterPath tube;
        tube.moveTo(0.44, 0.6);
        tube.lineTo(0.44, 0.22);
        tube.arcTo(QRectF(0.44, 0.16, 0.12, 0.12), 180, -180);
        tube.lineTo(0.56, 0.6);
        // The bulb's arc leaves a 60 degree opening at the top. With radius 0.12 that opening is
        // 0.12 wide, the same as the tube from 0.44 to 0.56, so the sides meet it without a step.
        tube.arcTo(QRectF(0.38, 0.56, 0.24, 0.24), 60, -300);
        tube.closeSubpath();
        p.drawPath(tube);
        fill(p);
        circle(p, 0.5, 0.68, 0.07);
        // The column reaches down to 0.66, inside the filled disc that starts at 0.61, so the two
        // read as one body of liquid.
        p.drawRect(QRectF(0.48, 0.4, 0.04, 0.26));
        stroke(p, kStroke * 0.7);
        for (int i = 0; i < 3; ++i)
            line(p, 0.64, 0.26 + i * 0.1, 0.72, 0.26 + i * 0.1);
    };
    g["icon-tint"] = [](QPainter& p) {
        // An eyedropper.
        stroke(p);
        // Moving the centre to the origin, rotating and moving back turns the drawing around (0.5,
        // 0.5) instead of the top left corner. Positive angles turn clockwise on screen, so the
        // upright dropper below ends with its tip at the lower left, near (0.23, 0.77).
        p.translate(0.5, 0.5);
        p.rotate(45);
        p.translate(-0.5, -0.5);
        p.drawRoundedRect(QRectF(0.44, 0.34, 0.12, 0.42), 0.05, 0.05);
        line(p, 0.36, 0.34, 0.64, 0.34);
        fill(p);
        p.drawRoundedRect(QRectF(0.42, 0.12, 0.16, 0.2), 0.07, 0.07);
        stroke(p);
        line(p, 0.5, 0.76, 0.5, 0.88);
    };
    g["icon-clarity"] = [](QPainter& p) {
        // A cut gem.
        stroke(p);
        QPolygonF gem{QPointF(0.2, 0.38), QPointF(0.32, 0.22), QPointF(0.68, 0.22), QPointF(0.8, 0.38), QPointF(0.5, 0.8)};
        p.drawPolygon(gem);
        line(p, 0.2, 0.38, 0.8, 0.38);
        line(p, 0.4, 0.22, 0.36, 0.38);
        line(p, 0.6, 0.22, 0.64, 0.38);
        line(p, 0.36, 0.38, 0.5, 0.8);
        line(p, 0.64, 0.38, 0.5, 0.8);
    };
    g["icon-exposure"] = [](QPainter& p) {
        // A sun.
        stroke(p);
        circle(p, 0.5, 0.5, 0.15);
        sunRays(p, 0.24, 0.34, 8);
    };
    g["icon-gamma"] = [](QPainter& p) {
        // A tone curve between two axes.
        stroke(p, kStroke * 0.8);
        line(p, 0.2, 0.2, 0.2, 0.8);
        line(p, 0.2, 0.8, 0.8, 0.8);
        stroke(p);
        QPainterPath curve;
        curve.moveTo(0.2, 0.8);
        curve.cubicTo(0.3, 0.4, 0.5, 0.25, 0.8, 0.2);
        p.drawPath(curve);
        fill(p);
        // Sits close to the curve's halfway point, which works out at about (0.425, 0.37);
        // changing the control points means moving this dot as well.
        circle(p, 0.43, 0.39, 0.06);
    };
    g["icon-skyColor"] = [](QPainter& p) {
        // A cloud with a sun behind it.
        stroke(p, kStroke * 0.8);
        circle(p, 0.62, 0.36, 0.13);
        fill(p);
        QPainterPath cloud;
        cloud.addEllipse(QPointF(0.36, 0.6), 0.14, 0.13);
        cloud.addEllipse(QPointF(0.52, 0.52), 0.16, 0.16);
        cloud.addEllipse(QPointF(0.66, 0.62), 0.12, 0.11);
        cloud.addRoundedRect(QRectF(0.24, 0.58, 0.52, 0.15), 0.07, 0.07);
        // The ellipses and the base overlap, and the default odd-even rule would leave holes
        // there. The winding rule has to be set before simplified() merges the parts into one
        // outline.
        cloud.setFillRule(Qt::WindingFill);
        p.drawPath(cloud.simplified());
    };
    g["icon-horizonFade"] = [](QPainter& p) {
        // A horizon with a haze of dots above it, thinning upwards.
        stroke(p);
        line(p, 0.14, 0.7, 0.86, 0.7);
        for (int row = 0; row < 3; ++row) {
            // Rows hold 5, 4 and 3 dots, with radii 0.045, 0.033, 0.021 and alphas 255, 195, 135.
            // The x offset centres each row: in row 1 the columns run from -1.5 to 1.5 steps, that
            // is from 0.275 to 0.725, and dividing by 2.0 keeps that half step.
            const double y = 0.56 - row * 0.15, r = 0.045 - row * 0.012;
            fill(p, 255 - row * 60);
            for (int col = 0; col < 5 - row; ++col)
                circle(p, 0.5 + (col - (4 - row) / 2.0) * 0.15, y, r);
        }
    };
    g["icon-maskEdgeShift"] = [](QPainter& p) {
        QPen dashed = linePen(kStroke * 0.8);
        // Dashes of 1.2 pen widths with gaps of 1.6; the round caps lengthen each dash by one
        // width and shorten the gap to 0.6, so a gap of 1 or less would look solid.
        dashed.setDashPattern({1.2, 1.6});
        p.setPen(dashed);
        line(p, 0.5, 0.16, 0.5, 0.84);
        stroke(p);
        line(p, 0.16, 0.5, 0.38, 0.5);
        arrowHead(p, 0.16, 0.5, M_PI);
        line(p, 0.62, 0.5, 0.84, 0.5);
        arrowHead(p, 0.84, 0.5, 0);
    };
    g["icon-videoSlider"] = [](QPainter& p) {
        // A film frame with a play mark.
        stroke(p);
        p.drawRoundedRect(QRectF(0.16, 0.26, 0.68, 0.48), 0.07, 0.07);
        fill(p);
        p.drawPolygon(QPolygonF{QPointF(0.43, 0.38), QPointF(0.62, 0.5), QPointF(0.43, 0.62)});
    };
    g["icon-topGradient"] = [](QPainter& p) {
        // A frame darkened from the top.
        stroke(p);
        p.drawRoundedRect(QRectF(0.2, 0.2, 0.6, 0.6), 0.05, 0.05);
        fill(p);
        // The bars get thinner downwards, 0.12, 0.07 and 0.03 high with equal gaps of 0.04, which
        // suggests a gradient without using partial alpha.
        p.drawRect(QRectF(0.2, 0.2, 0.6, 0.12));
        p.drawRect(QRectF(0.2, 0.36, 0.6, 0.07));
        p.drawRect(QRectF(0.2, 0.47, 0.6, 0.03));
    };
    g["icon-water"] = [](QPainter& p) {
        // A horizon over water.
        stroke(p);
        line(p, 0.14, 0.38, 0.86, 0.38);
        p.drawPath(wavePath(0.56, 0.18, 0.82, 0.04, 2));
        p.drawPath(wavePath(0.72, 0.26, 0.74, 0.035, 2));
    };
    g["icon-waves"] = [](QPainter& p) {
        stroke(p);
        for (int i = 0; i < 3; ++i)
            p.drawPath(wavePath(0.3 + i * 0.2, 0.16, 0.84, 0.06, 2));
    };
    g["icon-waterBlendMode"] = [](QPainter& p) {
        // Two overlapping circles, the overlap filled.
        stroke(p);
        circle(p, 0.4, 0.46, 0.2);
        circle(p, 0.6, 0.46, 0.2);
        fill(p);
        QPainterPath a, b;
        a.addEllipse(QPointF(0.4, 0.46), 0.2, 0.2);
        b.addEllipse(QPointF(0.6, 0.46), 0.2, 0.2);
        // Intersecting the two paths yields just the lens shared by both circles, so its shape has
        // to use the same centres and radii as the outlines above.
        p.drawPath(a.intersected(b));
        stroke(p, kStroke * 0.8);
        p.drawPath(wavePath(0.8, 0.22, 0.78, 0.03, 2));
    };
    g["icon-waterOverlay"] = [](QPainter& p) {
        // Two stacked sheets over a wave.
        stroke(p);
        p.drawPolygon(QPolygonF{QPointF(0.5, 0.16), QPointF(0.82, 0.32), QPointF(0.5, 0.48), QPointF(0.18, 0.32)});
        QPainterPath lower;
        lower.moveTo(0.18, 0.46);
        lower.lineTo(0.5, 0.62);
        lower.lineTo(0.82, 0.46);
        p.drawPath(lower);
        p.drawPath(wavePath(0.78, 0.2, 0.8, 0.035, 2));
    };
    g["icon-stretchY"] = [](QPainter& p) {
        stroke(p);
        line(p, 0.3, 0.16, 0.7, 0.16);
        line(p, 0.3, 0.84, 0.7, 0.84);
        line(p, 0.5, 0.26, 0.5, 0.74);
        // Up is -pi / 2 and down is pi / 2, because screen y grows downwards.
        arrowHead(p, 0.5, 0.26, -M_PI / 2);
        arrowHead(p, 0.5, 0.74, M_PI / 2);
    };
    g["icon-shadow"] = [](QPainter& p) {
        fill(p, 255);
        p.drawRoundedRect(QRectF(0.34, 0.34, 0.46, 0.46), 0.05, 0.05);
        // Clear mode erases whatever the shape covers, whatever the brush colour. The erased
        // square is 0.04 larger on each side than the front square drawn last, which leaves a thin
        // gap between it and the shadow. Normal mode must return before the outline, or the stroke
        // would erase too.
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        p.drawRoundedRect(QRectF(0.16, 0.16, 0.5, 0.5), 0.06, 0.06);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        stroke(p);
        p.drawRoundedRect(QRectF(0.2, 0.2, 0.42, 0.42), 0.05, 0.05);
    };
    g["icon-shadowBlur"] = [](QPainter& p) {
        // Goes from the largest and faintest layer to the smallest: alpha 70 grown by 0.09, then
        // 140 by 0.06, then 210 by 0.03. The layers add up, so the shadow is densest inside and
        // softens at its edge.
        for (int i = 3; i >= 1; --i) {
            fill(p, 70 * (4 - i));
            const double grow = i * 0.03;
            p.drawRoundedRect(QRectF(0.36 - grow, 0.36 - grow, 0.44 + 2 * grow, 0.44 + 2 * grow), 0.08, 0.08);
        }
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        p.drawRoundedRect(QRectF(0.16, 0.16, 0.5, 0.5), 0.06, 0.06);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        stroke(p);
        p.drawRoundedRect(QRectF(0.2, 0.2, 0.42, 0.42), 0.05, 0.05);
    };
    g["icon-reflection"] = [](QPainter& p) { mirroredPeak(p, 0); };
    g["icon-reflectionBlur"] = [](QPainter& p) { mirroredPeak(p, 1); };
    g["icon-reflectionFade"] = [](QPainter& p) { mirroredPeak(p, 2); };
    g["icon-bottomFade"] = [](QPainter& p) {
        // Haze: lines lengthening and thickening towards the bottom.
        for (int i = 0; i < 4; ++i) {
            // From top to bottom the half length grows from 0.12 to 0.42 and the pen from 0.5 to
            // 1.25 of kStroke.
            const double y = 0.26 + i * 0.16, half = 0.12 + i * 0.1;
            p.setPen(linePen(kStroke * (0.5 + i * 0.25)));
            line(p, 0.5 - half, y, 0.5 + half, y);
        }
    };
    g["icon-filterIntensity"] = [](QPainter& p) {
        // Three overlapping colour filters.
        stroke(p, kStroke * 0.9);
        circle(p, 0.5, 0.36, 0.18);
        circle(p, 0.38, 0.58, 0.18);
        circle(p, 0.62, 0.58, 0.18);
    };
    g["icon-filmGrain"] = [](QPainter& p) {
        stroke(p, kStroke * 0.8);
        p.drawRoundedRect(QRectF(0.18, 0.18, 0.64, 0.64), 0.06, 0.06);
        fill(p);
        // A fixed scatter of dots.
        const double dots[][3] = {{0.3, 0.3, 0.03},  {0.46, 0.27, 0.025}, {0.64, 0.33, 0.035}, {0.36, 0.46, 0.035},
                                  {0.55, 0.47, 0.03}, {0.7, 0.52, 0.025},  {0.29, 0.64, 0.025}, {0.45, 0.66, 0.035},
                                  {0.62, 0.7, 0.03},  {0.73, 0.7, 0.02}};
        // Each entry holds the centre's x and y and the radius. The positions are constants, so
        // the icon comes out the same each time it is drawn.
        for (const auto& d : dots)
            circle(p, d[0], d[1], d[2]);
    };
    g["icon-edgeGlare"] = [](QPainter& p) {
        // A four-pointed sparkle with a small one beside it.
        fill(p);
        p.drawPath(starPath(0.44, 0.54, 0.32, 0.07, 4));
        p.drawPath(starPath(0.74, 0.24, 0.12, 0.03, 4));
    };
    g["icon-rgbsplit"] = [](QPainter& p) {
        stroke(p, kStroke * 0.85);
        circle(p, 0.4, 0.4, 0.2);
        circle(p, 0.5, 0.5, 0.2);
        circle(p, 0.6, 0.6, 0.2);
    };
    g["icon-vignette"] = [](QPainter& p) {
        fill(p);
        QPainterPath frame;
        frame.addRoundedRect(QRectF(0.16, 0.22, 0.68, 0.56), 0.06, 0.06);
        QPainterPath hole;
        hole.addEllipse(QPointF(0.5, 0.5), 0.27, 0.2);
        // Subtracting the ellipse from the frame leaves the centre fully transparent, which keeps
        // it open when the icon is tinted.
        p.drawPath(frame.subtracted(hole));
    };
    g["icon-vibrance"] = [](QPainter& p) {
        // A drop with rays.
        stroke(p);
        p.drawPath(dropPath(0.46, 0.22, 0.84, 0.2));
        stroke(p, kStroke * 0.8);
        line(p, 0.74, 0.2, 0.74, 0.32);
        line(p, 0.68, 0.26, 0.8, 0.26);
        line(p, 0.8, 0.42, 0.86, 0.42);
    };
    g["icon-negative2"] = [](QPainter& p) {
        // A square split on the diagonal, each half holding the other's colour.
        stroke(p);
        p.drawRect(QRectF(0.2, 0.2, 0.6, 0.6));
        fill(p);
        p.drawPolygon(QPolygonF{QPointF(0.8, 0.2), QPointF(0.8, 0.8), QPointF(0.2, 0.8)});
        circle(p, 0.36, 0.36, 0.07);
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        // Punches a hole through the filled triangle, matching the solid dot that lies mirrored
        // across the diagonal in the empty half. The pen and brush from fill() are still in force.
        circle(p, 0.64, 0.64, 0.07);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    };
    g["icon-zoomBlur"] = [](QPainter& p) {
        stroke(p, kStroke * 0.85);
        sunRays(p, 0.16, 0.36, 12);
        circle(p, 0.5, 0.5, 0.07);
    };
    g["icon-scaleXY"] = [](QPainter& p) {
        stroke(p);
        p.drawRect(QRectF(0.18, 0.52, 0.3, 0.3));
        line(p, 0.42, 0.58, 0.8, 0.2);
        arrowHead(p, 0.8, 0.2, -M_PI / 4, 0.12);
        line(p, 0.62, 0.2, 0.8, 0.2);
        line(p, 0.8, 0.2, 0.8, 0.38);
    };
    g["icon-flipX"] = [](QPainter& p) {
        QPen dashed = linePen(kStroke * 0.8);
        dashed.setDashPattern({1.0, 1.6});
        p.setPen(dashed);
        line(p, 0.5, 0.14, 0.5, 0.86);
        stroke(p);
        p.drawPolygon(QPolygonF{QPointF(0.42, 0.26), QPointF(0.42, 0.74), QPointF(0.14, 0.74)});
        fill(p);
        // Mirrors the outlined triangle across the dashed axis at x = 0.5: 0.42 becomes 0.58 and
        // 0.14 becomes 0.86. Change both together.
        p.drawPolygon(QPolygonF{QPointF(0.58, 0.26), QPointF(0.58, 0.74), QPointF(0.86, 0.74)});
    };
    g["icon-starFade"] = [](QPainter& p) {
        stroke(p);
        p.drawPath(starPath(0.46, 0.54, 0.3, 0.13, 5));
        fill(p, 160);
        circle(p, 0.8, 0.2, 0.04);
        fill(p, 100);
        circle(p, 0.84, 0.36, 0.025);
    };
    g["icon-elementReset"] = [](QPainter& p) {
        // An arrow turning back on itself.
        stroke(p);
        // Sweeps 290 degrees anticlockwise from 120, leaving a 70 degree opening at the top
        // between 50 and 120 degrees.
        p.drawArc(QRectF(0.2, 0.2, 0.6, 0.6), 120 * 16, 290 * 16);
        const double a = 120.0 * M_PI / 180.0;
        // Finds the arc's starting point for the arrow head. The sine is subtracted because Qt's
        // arc angles run anticlockwise while y grows downwards; 120 degrees gives about (0.35,
        // 0.24).
        const QPointF start(0.5 + 0.3 * std::cos(a), 0.5 - 0.3 * std::sin(a));
        arrowHead(p, start.x(), start.y(), -M_PI * 0.12, 0.12);
    };

    // The mask tools' two brushes.
    g["icon-maskErase"] = [](QPainter& p) {
        // An eraser lying aslant over the line it wipes out.
        stroke(p);
        p.save();
        // Places the origin at the eraser's middle, so the rectangles below are centred on it and
        // turn in place. The restore undoes this before the ground line, which has to stay level.
        p.translate(0.5, 0.44);
        p.rotate(-40);
        p.drawRoundedRect(QRectF(-0.3, -0.13, 0.6, 0.26), 0.05, 0.05);
        fill(p, 150);
        p.drawRect(QRectF(-0.3, -0.13, 0.22, 0.26));
        p.restore();
        stroke(p);
        line(p, 0.2, 0.84, 0.8, 0.84);
    };
    g["icon-maskRestore"] = [](QPainter& p) {
        // A round brush: handle, ferrule and a painted tip.
        stroke(p);
        line(p, 0.78, 0.18, 0.54, 0.44);
        p.save();
        p.translate(0.47, 0.52);
        // Turning by -48 degrees lines the ferrule's x axis up with the handle, so its 0.1 side
        // runs along the handle and its 0.14 side across.
        p.rotate(-48);
        p.drawRoundedRect(QRectF(-0.05, -0.07, 0.1, 0.14), 0.02, 0.02);
        p.restore();
        fill(p);
        QPainterPath tip;
        tip.moveTo(0.43, 0.57);
        tip.cubicTo(0.36, 0.62, 0.3, 0.7, 0.2, 0.82);
        tip.cubicTo(0.34, 0.78, 0.44, 0.72, 0.5, 0.64);
        tip.closeSubpath();
        p.drawPath(tip);
    };

    // Icons of the adjustments table.
    g["icon-blur"] = [](QPainter& p) {
        for (int i = 3; i >= 0; --i) {
            // Discs shrink from radius 0.31 to 0.16 while alpha climbs 60, 125, 190, 255. The
            // largest has to come first, or the solid core would be overlaid by the faint ones.
            fill(p, 60 + 65 * (3 - i));
            circle(p, 0.5, 0.5, 0.16 + i * 0.05);
        }
    };
    g["icon-fade"] = [](QPainter& p) {
        stroke(p, kStroke * 0.8);
        p.drawRect(QRectF(0.2, 0.2, 0.6, 0.6));
        fill(p, 255);
        for (int i = 0; i < 4; ++i) {
            // Four columns of 0.15 fill the 0.6 wide square, with alphas 230, 170, 110 and 50 from
            // left to right.
            fill(p, 230 - i * 60);
            p.drawRect(QRectF(0.2 + i * 0.15, 0.2, 0.15, 0.6));
        }
    };
    g["icon-grain"] = [](QPainter& p) {
        fill(p);
        for (int row = 0; row < 5; ++row)
            for (int col = 0; col < 5; ++col) {
                // Remainders of the row and column stand in for random numbers, so the pattern
                // looks uneven but is the same every time. The shift is 0 to 0.048 and the radius
                // 0.02, 0.03 or 0.04. The distance test keeps dots within about 0.316 of the
                // centre; row 0, column 0 at (0.22, 0.22) is dropped.
                const double jitter = ((row * 7 + col * 3) % 5) * 0.012;
                const double r = 0.02 + ((row * 3 + col * 5) % 3) * 0.01;
                const double x = 0.22 + col * 0.14 + jitter, y = 0.22 + row * 0.14 - jitter;
                if ((x - 0.5) * (x - 0.5) + (y - 0.5) * (y - 0.5) < 0.1)
                    circle(p, x, y, r);
            }
    };
    g["icon-highlights"] = [](QPainter& p) {
        stroke(p);
        circle(p, 0.5, 0.5, 0.3);
        fill(p);
        // Zero to 180 degrees anticlockwise is the upper half; the shadows icon starts at 180 to
        // fill the lower one.
        p.drawChord(QRectF(0.2, 0.2, 0.6, 0.6), 0, 180 * 16);
    };
    g["icon-shadows"] = [](QPainter& p) {
        stroke(p);
        circle(p, 0.5, 0.5, 0.3);
        fill(p);
        p.drawChord(QRectF(0.2, 0.2, 0.6, 0.6), 180 * 16, 180 * 16);
    };
    g["icon-sharpen"] = [](QPainter& p) {
        stroke(p);
        p.drawPolygon(QPolygonF{QPointF(0.5, 0.16), QPointF(0.82, 0.8), QPointF(0.18, 0.8)});
        fill(p);
        p.drawPolygon(QPolygonF{QPointF(0.5, 0.16), QPointF(0.82, 0.8), QPointF(0.5, 0.8)});
    };
    g["icon-straighten"] = [](QPainter& p) {
        stroke(p, kStroke * 0.8);
        line(p, 0.12, 0.5, 0.88, 0.5);
        stroke(p);
        // Set after the level line is drawn, so only the frame tilts, 12 degrees anticlockwise
        // around the centre.
        p.translate(0.5, 0.5);
        p.rotate(-12);
        p.translate(-0.5, -0.5);
        p.drawRect(QRectF(0.26, 0.3, 0.48, 0.4));
    };
    return g;
}

// The table is built on the first call and kept until the program ends, so references and
// iterators into it stay valid. Being const, it cannot change between a lookup and the drawing.
const QMap<QString, Draw>& glyphTable()
{
    static const QMap<QString, Draw> table = makeGlyphs();
    return table;
}

QImage canvas(int width, int height)
{
    QImage img(width, height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so it must be cleared before painting; otherwise stray
    // values would show around the strokes.
    img.fill(Qt::transparent);
    return img;
}

QImage drawUnit(int size, const Draw& draw)
{
    QImage img = canvas(size, size);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Maps the unit square onto the whole image, so (0.5, 0.5) becomes (40, 40) at size 80. Pen
    // widths scale along with it, which is why the glyphs never mention pixels.
    p.scale(size, size);
    draw(p);
    // Ends painting before the image is returned, so no painter is still active on it.
    p.end();
    return img;
}

// Unlike the glyphs, this works in pixels, as the tile may be wider than high. The background runs
// from a slightly lighter shade at the top to fillColour at the bottom.
QImage darkTile(int width, int height, const QColor& fillColour, const QColor& markColour)
{
    QImage img = canvas(width, height);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, height);
    g.setColorAt(0, fillColour.lighter(115));
    g.setColorAt(1, fillColour);
    p.fillRect(img.rect(), g);
    // A faint picture mark in the middle: a frame with a small peak.
    const double s = std::min(width, height) * 0.32;
    // The frame is s wide and 0.8 s high, so half of each is taken off the middle. A 156 by 100
    // tile has s = 32, which puts the frame at (62, 37.2) with a size of 32 by 25.6.
    const QRectF mark(width / 2.0 - s / 2, height / 2.0 - s * 0.4, s, s * 0.8);
    // The line is 6 percent of the mark's width, but at least 1.5 pixels; the lower limit takes
    // over once s falls below 25.
    QPen pen(markColour, std::max(1.5, s * 0.06));
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(mark, s * 0.08, s * 0.08);
    p.drawPolyline(QPolygonF{QPointF(mark.left() + s * 0.12, mark.bottom() - s * 0.12),
                             QPointF(mark.left() + s * 0.42, mark.top() + s * 0.35),
                             QPointF(mark.left() + s * 0.6, mark.top() + s * 0.5),
                             QPointF(mark.left() + s * 0.72, mark.top() + s * 0.42),
                             QPointF(mark.right() - s * 0.12, mark.bottom() - s * 0.12)});
    p.end();
    return img;
}

} // namespace

// QMap keeps its keys sorted, so the names come back in ascending order, not in the order they
// were added.
QStringList glyphNames() { return glyphTable().keys(); }

QImage toolIcon(const QString& name)
{
    // An unknown name gives a null image, which callers can test with isNull(). Returning early
    // also avoids dereferencing the end iterator.
    const auto it = glyphTable().constFind(name);
    if (it == glyphTable().constEnd())
        return {};
    return drawUnit(toolIconSize, *it);
}

// These names have to match the comparisons in fixedPicture() letter for letter, case included;
// one listed here but not handled there would yield a null image.
QStringList fixedNames()
{
    return {"iconBackground.png", "elementBackground.png", "playIcon.png", "showToolsIcon.png", "icon-lensBlur.png"};
}

// Unlike toolIcon(), each picture has its own size, and the dark tiles and the video badge carry
// their own colours.
QImage fixedPicture(const QString& fileName)
{
    if (fileName == "iconBackground.png")
        return darkTile(156, 100, QColor(0x20, 0x20, 0x22), QColor(255, 255, 255, 40));
    if (fileName == "elementBackground.png")
        return darkTile(128, 128, QColor(0x1A, 0x1A, 0x1C), QColor(255, 255, 255, 36));
    if (fileName == "playIcon.png") {
        // The video badge: a white play mark on a dark disc with a white ring.
        return drawUnit(40, [](QPainter& p) {
            p.setPen(QPen(kWhite, 0.07));
            p.setBrush(QColor(0, 0, 0, 140));
            circle(p, 0.5, 0.5, 0.42);
            fill(p);
            p.drawPolygon(QPolygonF{QPointF(0.41, 0.31), QPointF(0.7, 0.5), QPointF(0.41, 0.69)});
        });
    }
    if (fileName == "showToolsIcon.png") {
        // Three sliders with their knobs.
        return drawUnit(80, [](QPainter& p) {
            const double knobs[] = {0.64, 0.34, 0.56};
            for (int i = 0; i < 3; ++i) {
                const double y = 0.28 + i * 0.22;
                // Pen and brush are set anew in each round, because fill() removes the pen the
                // next bar needs. The knob comes after its bar and covers it.
                stroke(p, kStroke * 0.8);
                line(p, 0.16, y, 0.84, y);
                fill(p);
                circle(p, knobs[i], y, 0.07);
            }
        });
    }
    if (fileName == "icon-lensBlur.png") {
        // Sliders over an aperture: six blades inside a ring, two slider bars below.
        return drawUnit(80, [](QPainter& p) {
            stroke(p, kStroke * 0.8);
            circle(p, 0.5, 0.4, 0.28);
            const double r = 0.28;
            for (int i = 0; i < 6; ++i) {
                const double a = M_PI / 3 * i;
                const QPointF outer(0.5 + r * std::cos(a), 0.4 + r * std::sin(a));
                // Each blade line runs from the ring to a point at 0.45 of its radius, turned on
                // by 60 degrees plus 0.55 radians, about 91.5 degrees in all. For i = 0 it goes
                // from (0.78, 0.4) to about (0.50, 0.53); the six together leave an opening in the
                // middle.
                const double b = a + M_PI / 3 + 0.55;
                const QPointF inner(0.5 + r * 0.45 * std::cos(b), 0.4 + r * 0.45 * std::sin(b));
                line(p, outer.x(), outer.y(), inner.x(), inner.y());
            }
            line(p, 0.18, 0.8, 0.82, 0.8);
            line(p, 0.18, 0.92, 0.82, 0.92);
            fill(p);
            circle(p, 0.36, 0.8, 0.05);
            circle(p, 0.66, 0.92, 0.05);
        });
    }
    return {};
}

} // namespace glyphs
