/*
 * Paints the title word-mark and the landscape-with-a-mark pictures of the video preset table. A
 * preset's name does double work: it seeds the landscape, and words found in it choose the mark
 * drawn on top, while the model decides between a camera path and an effect shape. Marks are sized
 * as fractions of the picture, but the shared drawing helpers offset their shadows by a fixed 1.5
 * by 2 pixels. These helpers change the painter's pen and brush without restoring them, so code
 * that draws after one must set what it needs.
 */
#include "VideoFxPictures.h"

#include "Painters.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>

#include <cmath>

namespace painters {

namespace {

constexpr double kPi = 3.14159265358979323846;

const QColor kInk(255, 255, 255, 230);

// A line from `a` to `b` with an arrow head at `b`, with a soft shadow.
void arrow(QPainter& p, QPointF a, QPointF b, double width)
{
    const double angle = std::atan2(b.y() - a.y(), b.x() - a.x());
    const double head = width * 3.2;
    QPainterPath path;
    path.moveTo(a);
    // The shaft stops 0.6 of a head length short of `b`; run to the end, its round cap would stick
    // out past the sharp tip. The head reaches back about 0.9 of its length (cos 0.45), so the two
    // still overlap.
    path.lineTo(b - QPointF(std::cos(angle), std::sin(angle)) * head * 0.6);
    QPolygonF tip{b, b - QPointF(std::cos(angle - 0.45), std::sin(angle - 0.45)) * head,
                  b - QPointF(std::cos(angle + 0.45), std::sin(angle + 0.45)) * head};
    // Shaft and head are both drawn in shadow first and then both in ink, so the head's shadow
    // can't darken the finished shaft.
    for (int pass = 0; pass < 2; ++pass) {
        const QPointF shift = pass == 0 ? QPointF(1.5, 2) : QPointF();
        const QColor colour = pass == 0 ? QColor(0, 0, 0, 90) : kInk;
        p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path.translated(shift));
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawPolygon(tip.translated(shift));
    }
}

void strokeShadowed(QPainter& p, const QPainterPath& path, double width)
{
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0, 0, 0, 90), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path.translated(1.5, 2));
    p.setPen(QPen(kInk, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
}

void fillShadowed(QPainter& p, const QPainterPath& path, const QColor& colour)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 90));
    p.drawPath(path.translated(1.5, 2));
    p.setBrush(colour);
    p.drawPath(path);
}

// The mark of a camera preset, from its name.
bool cameraMark(QPainter& p, const QString& name, double w, double h)
{
    // Words are looked for in lower case and the first match wins, so the order of the tests
    // matters for a name that holds two of them.
    const QString n = name.toLower();
    const QPointF c(w / 2, h / 2);
    const double s = std::min(w, h);
    const double line = s * 0.035;
    if (n.contains("zoom")) {
        // The leading space keeps "in" inside another word from counting. Any zoom name without "
        // in" gets arrows that point outwards.
        const bool in = n.contains(" in");
        for (int i = 0; i < 4; ++i) {
            // The low bit of `i` picks left or right and the next bit top or bottom. In a 320 by
            // 180 picture, i = 3 gives the corner (275.2, 151.2) and an inner end near (208.4,
            // 115.7).
            const QPointF corner((i % 2) ? w * 0.86 : w * 0.14, (i / 2) ? h * 0.84 : h * 0.16);
            const QPointF inner = c + (corner - c) * 0.42;
            in ? arrow(p, corner, inner, line) : arrow(p, inner, corner, line);
        }
        return true;
    }
    if (n.contains("orbit")) {
        QPainterPath ring;
        // Without this move, arcTo would join the arc to the path's start at (0, 0) with a
        // straight line. Qt counts angles counter-clockwise from three o'clock, so a sweep of 300
        // degrees from 200 ends at 140 and leaves the ring open on the left.
        ring.arcMoveTo(QRectF(c.x() - s * 0.55, c.y() - s * 0.16, s * 1.1, s * 0.32), 200);
        ring.arcTo(QRectF(c.x() - s * 0.55, c.y() - s * 0.16, s * 1.1, s * 0.32), 200, 300);
        strokeShadowed(p, ring, line);
        const QPointF end = ring.currentPosition();
        arrow(p, end + QPointF(-s * 0.08, -s * 0.04), end + QPointF(s * 0.01, -s * 0.06), line);
        return true;
    }
    if (n.contains("pan")) {
        const bool left = n.contains("left");
        const QPointF a(w * 0.2, c.y()), b(w * 0.8, c.y());
        left ? arrow(p, b, a, line * 1.3) : arrow(p, a, b, line * 1.3);
        return true;
    }
    if (n.contains("crane") || n.contains("tilt")) {
        arrow(p, QPointF(c.x(), h * 0.85), QPointF(c.x(), h * 0.15), line * 1.3);
        return true;
    }
    if (n.contains("dolly")) {
        // Lines running to the vanishing point, the way forward.
        for (int i = 0; i < 4; ++i) {
            const QPointF edge((i % 2) ? w * 0.95 : w * 0.05, (i / 2) ? h * 0.95 : h * 0.05);
            QPainterPath ray;
            ray.moveTo(edge);
            ray.lineTo(c + (edge - c) * 0.25);
            strokeShadowed(p, ray, line * 0.8);
        }
        arrow(p, QPointF(c.x(), h * 0.82), QPointF(c.x(), h * 0.5), line * 1.2);
        return true;
    }
    if (n.contains("handheld")) {
        QPainterPath wave;
        wave.moveTo(w * 0.12, c.y());
        // Forty short segments approximate the curve. Over t from 0 to 1 the sine runs through 5
        // pi, which is two and a half waves, with a swing of 8% of the height to either side.
        for (int i = 1; i <= 40; ++i) {
            const double t = i / 40.0;
            wave.lineTo(w * (0.12 + 0.76 * t), c.y() + std::sin(t * kPi * 5) * h * 0.08);
        }
        strokeShadowed(p, wave, line);
        return true;
    }
    // No word matched and nothing was drawn; videoPresetPicture ignores the result and keeps the
    // bare landscape.
    return false;
}

// The mark of an effect preset: a ball treated the way the effect does.
void effectMark(QPainter& p, const QString& name, double w, double h)
{
    const QString n = name.toLower();
    const QPointF c(w / 2, h * 0.56);
    const double r = std::min(w, h) * 0.2;
    // The highlight sits up and to the left of the middle. The ball's farthest edge is about 1.57
    // r from it, just inside the gradient's 1.6 r, so the shading spans the whole ball.
    QRadialGradient ball(c - QPointF(r * 0.4, r * 0.4), r * 1.6);
    ball.setColorAt(0, QColor(255, 220, 235));
    ball.setColorAt(1, QColor(220, 70, 140));
    // The branches that paint directly with `p`, such as the plain ball at the end, rely on this
    // to stay without an outline.
    p.setPen(Qt::NoPen);
    if (n.contains("inflate")) {
        QPainterPath big;
        big.addEllipse(c, r * 1.5, r * 1.5);
        fillShadowed(p, big, QColor(235, 110, 170));
    } else if (n.contains("deflate") || n.contains("squish") || n.contains("crush")) {
        QPainterPath flat;
        flat.addEllipse(QPointF(c.x(), c.y() + r * 0.7), r * 1.5, r * 0.35);
        fillShadowed(p, flat, QColor(235, 110, 170));
        if (n.contains("crush")) {
            QPainterPath press;
            // The press ends 0.2 r below the centre and the flattened ball starts at 0.35 r, so a
            // narrow gap stays between them.
            press.addRect(QRectF(c.x() - r * 1.7, c.y() - r * 0.4, r * 3.4, r * 0.6));
            fillShadowed(p, press, QColor(90, 90, 100));
        }
    } else if (n.contains("melt")) {
        QPainterPath drip;
        drip.addEllipse(QPointF(c.x(), c.y() - r * 0.3), r, r * 0.8);
        // The remainder term varies the drip lengths: for i from -2 to 2 they are 1.25, 1.6, 0.9,
        // 1.25 and 1.6 times r.
        for (int i = -2; i <= 2; ++i)
            drip.addRoundedRect(QRectF(c.x() + i * r * 0.35 - r * 0.12, c.y() - r * 0.2, r * 0.24,
                                       r * (0.9 + 0.35 * ((i + 3) % 3))),
                                r * 0.12, r * 0.12);
        fillShadowed(p, drip.simplified(), QColor(235, 110, 170));
    } else if (n.contains("explode") || n.contains("ta-da")) {
        for (int i = 0; i < 12; ++i) {
            // Twelve rays stand 30 degrees apart. They start half a radius out, which leaves the
            // middle open, and alternate between long and short ends.
            const double a = i * kPi / 6;
            const QPointF from = c + QPointF(std::cos(a), std::sin(a)) * r * 0.5;
            const QPointF to = c + QPointF(std::cos(a), std::sin(a)) * r * (i % 2 ? 1.3 : 1.7);
            QPainterPath ray;
            ray.moveTo(from);
            ray.lineTo(to);
            strokeShadowed(p, ray, r * 0.12);
        }
    } else if (n.contains("dissolve") || n.contains("crumble")) {
        // Seeding from the name scatters the bits the same way each time the preset is drawn.
        const quint32 seed = seedOf(name);
        for (int i = 0; i < 40; ++i) {
            // The unsigned product wraps on purpose, and the shift drops the low bits. The
            // remainder by 360 then gives the angle, and the quotient gives the distance, from 0.2
            // r to 1.85 r, so one number serves both.
            const quint32 hsh = (seed + quint32(i) * 2654435761u) >> 8;
            const double a = (hsh % 360) * kPi / 180;
            const double d = r * (0.2 + (hsh / 360 % 100) / 60.0);
            QPainterPath bit;
            const double size = r * (n.contains("crumble") ? 0.22 : 0.12);
            bit.addRect(QRectF(c.x() + std::cos(a) * d * 1.3, c.y() + std::sin(a) * d, size, size));
            fillShadowed(p, bit, QColor(235, 110, 170));
        }
    } else if (n.contains("levitate")) {
        QPainterPath shadow;
        // This shadow stays near the ground while the ball is raised by 0.6 r; the gap between
        // them shows the lift, so fillShadowed with its close shadow is not used here.
        shadow.addEllipse(QPointF(c.x(), h * 0.88), r, r * 0.2);
        p.setBrush(QColor(0, 0, 0, 110));
        p.drawPath(shadow);
        QPainterPath up;
        up.addEllipse(QPointF(c.x(), c.y() - r * 0.6), r, r);
        p.setBrush(ball);
        p.drawPath(up);
    } else if (n.contains("cake")) {
        QPainterPath cake;
        for (int layer = 0; layer < 3; ++layer)
            cake.addRect(QRectF(c.x() - r * 1.2, c.y() - r + layer * r * 0.7, r * 2.4, r * 0.5));
        fillShadowed(p, cake, QColor(250, 225, 190));
        // fillShadowed left the cake colour in the brush. The strip below is 0.15 r high and
        // starts 0.15 r above the top layer, so it rests exactly on it.
        p.setBrush(QColor(235, 110, 170));
        p.drawRect(QRectF(c.x() - r * 1.2, c.y() - r * 1.15, r * 2.4, r * 0.15));
    } else {
        p.setBrush(ball);
        p.drawEllipse(c, r, r);
    }
}

} // namespace

QImage kestruneTitle(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    // The film frame: a rounded square with sprocket holes, left of the word.
    const double frame = height * 0.72;
    const QRectF box(height * 0.1, (height - frame) / 2, frame * 0.8, frame);
    QPainterPath film;
    film.addRoundedRect(box, frame * 0.12, frame * 0.12);
    for (int i = 0; i < 4; ++i) {
        const double y = box.top() + frame * (0.12 + i * 0.22);
        film.addRect(QRectF(box.left() + frame * 0.07, y, frame * 0.1, frame * 0.1));
        film.addRect(QRectF(box.right() - frame * 0.17, y, frame * 0.1, frame * 0.1));
    }
    // With the odd-even rule the rectangles inside the outline become see-through holes instead of
    // being filled along with it.
    film.setFillRule(Qt::OddEvenFill);
    // The gradient runs from corner to corner of the whole picture and is used for both film and
    // word, so the colours continue from one to the other.
    QLinearGradient ink(0, 0, width, height);
    ink.setColorAt(0.0, QColor(64, 200, 224));
    ink.setColorAt(0.55, QColor(120, 140, 255));
    ink.setColorAt(1.0, QColor(190, 110, 255));
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawPath(film);
    // A play triangle in the frame.
    const QPointF mid = box.center();
    p.setBrush(Qt::black);
    // DestinationOut removes what is already there according to the source's alpha, so black
    // matters only for being opaque. The mode must be set back before the word is drawn, or the
    // word would erase too.
    p.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    p.drawPolygon(QPolygonF{mid + QPointF(-frame * 0.1, -frame * 0.14), mid + QPointF(frame * 0.16, 0),
                            mid + QPointF(-frame * 0.1, frame * 0.14)});
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);

    // The word, fitted into what is left.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setLetterSpacing(QFont::PercentageSpacing, 118);
    const QString word = QStringLiteral("KESTRUNE");
    const double left = box.right() + height * 0.22;
    const double room = width - left - height * 0.1;
    font.setPixelSize(std::max(8, int(height * 0.62)));
    const double wordWidth = QFontMetricsF(font).horizontalAdvance(word);
    // Letter spacing is a percentage, so the width shrinks roughly in step with the pixel size,
    // and the cast rounds down. When little or no room is left, the size stops at 8 and the word
    // may run over.
    if (wordWidth > room)
        font.setPixelSize(std::max(8, int(font.pixelSize() * room / wordWidth)));
    QPainterPath text;
    const QFontMetricsF metrics(font);
    // addText takes the baseline, so half the capitals' height is added to the middle line to
    // centre them. The metrics must come from the font after it was fitted.
    text.addText(QPointF(left, (height + metrics.capHeight()) / 2), font, word);
    p.setBrush(ink);
    p.drawPath(text);
    return image;
}

QImage videoPresetPicture(int width, int height, const QString& name, const QString& model)
{
    const quint32 seed = seedOf(name);
    static const TimeOfDay times[] = {TimeOfDay::day, TimeOfDay::golden, TimeOfDay::sunset, TimeOfDay::dusk};
    // Night is not among the choices, and the divisor must match the length of the array.
    const TimeOfDay time = times[seed % 4];
    if (name == QLatin1String("Transform")) {
        // Two scenes side by side, the second at another time of day.
        QImage image = landscape(width, height, seed, TimeOfDay::day);
        // Both scenes are painted at full size and only the right half of this one is copied
        // across, at the same place and scale.
        const QImage second = landscape(width, height, seed + 1, TimeOfDay::sunset);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.drawImage(QRectF(width / 2.0, 0, width / 2.0, height), second,
                    QRectF(width / 2.0, 0, width / 2.0, height));
        p.setPen(QPen(kInk, 2));
        p.drawLine(QPointF(width / 2.0, 0), QPointF(width / 2.0, height));
        arrow(p, QPointF(width * 0.36, height * 0.5), QPointF(width * 0.64, height * 0.5), height * 0.035);
        return image;
    }
    QImage image = landscape(width, height, seed, time);
    // These names are compared exactly, with case, and get the scene without a mark.
    if (name == QLatin1String("None") || name == QLatin1String("Custom"))
        return image;
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    if (model == QLatin1String("pika"))
        effectMark(p, name, width, height);
    else
        cameraMark(p, name, width, height);
    return image;
}

} // namespace painters
