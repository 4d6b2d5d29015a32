/*
 * Paints a stylised standing figure in front of a studio backdrop, and a card that invites the
 * user to import a picture. A seed is scrambled by mixBits and reduced by pick to choose skin,
 * hair and hair length, while the caller's index chooses backdrop and clothes. Both pictures are
 * laid out in fractions of their size and painted back to front, so the order of the drawing calls
 * decides what covers what. No state is kept between calls.
 */
#include "Portraits.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace painters {

namespace {

// Scrambles a number so that neighbouring seeds lead to unrelated picks. Each step can be undone,
// so two different inputs never give the same output.
quint32 mixBits(quint32 h)
{
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

// The n-th pick of `count` choices for a seed.
int pick(quint32 seed, int n, int count) { return int(mixBits(seed + quint32(n) * 0x9E3779B9u) % quint32(count)); }

// Backdrops and clothes come in pairs chosen to sit far apart in colour and
// brightness, so the figure's outline is plain to see.
struct Look {
    // The torso runs from clothes on the left to clothesShade on the right, and the trousers are a
    // darker clothesShade.
    QColor backdropTop, backdropBottom, clothes, clothesShade;
};

// The number of rows must equal portraitLooks, which portrait checks at compile time.
const Look looks[] = {
    {QColor(38, 118, 124), QColor(16, 62, 70), QColor(196, 48, 42), QColor(120, 24, 22)},     // teal, red coat
    {QColor(222, 206, 182), QColor(170, 150, 126), QColor(28, 44, 86), QColor(12, 20, 44)},   // linen, navy
    {QColor(44, 58, 110), QColor(18, 24, 52), QColor(232, 178, 52), QColor(160, 108, 22)},    // deep blue, mustard
    {QColor(150, 168, 140), QColor(96, 116, 92), QColor(78, 30, 70), QColor(44, 14, 40)},     // sage, plum
    {QColor(120, 34, 44), QColor(62, 14, 22), QColor(236, 232, 222), QColor(170, 166, 156)},  // maroon, white shirt
    {QColor(196, 198, 204), QColor(132, 136, 146), QColor(214, 96, 32), QColor(140, 56, 14)}, // studio grey, orange
};

// Picks take a remainder by the number of entries, so adding or removing one changes the skin that
// existing seeds get. The same holds for the hair colours.
const QColor skins[] = {QColor(241, 204, 176), QColor(224, 172, 138), QColor(198, 140, 100),
                        QColor(150, 98, 64), QColor(106, 68, 44)};
const QColor hairs[] = {QColor(34, 24, 18), QColor(92, 56, 30), QColor(196, 150, 84), QColor(60, 60, 64),
                        QColor(140, 62, 30)};

// Multiplies the brightness by k; below 1 darkens, above 1 lightens. The clamp is needed because a
// light skin times 1.06 can pass 1. Alpha is not carried over.
QColor shaded(const QColor& c, double k)
{
    return QColor::fromRgbF(float(std::clamp(c.redF() * k, 0.0, 1.0)), float(std::clamp(c.greenF() * k, 0.0, 1.0)),
                            float(std::clamp(c.blueF() * k, 0.0, 1.0)));
}

} // namespace

// Works in head heights: each part is placed at a multiple of u below `top` and beside `cx`, so
// the figure scales with the picture's height. It spans about 2.4 u across the hands, so a width
// below roughly 0.23 of the height would cut them off.
QImage portrait(int width, int height, int lookIndex, quint32 seed)
{
    static_assert(std::size(looks) == portraitLooks);
    // Wraps any index into the table: 6 gives 0 and 8 gives 2. Adding the count before the second
    // remainder lifts a negative one, so -1 becomes 5.
    const Look& look = looks[((lookIndex % portraitLooks) + portraitLooks) % portraitLooks];
    // Each trait has its own pick number, so skin, hair and hair length vary independently.
    const QColor skin = skins[pick(seed, 1, int(std::size(skins)))];
    const QColor hair = hairs[pick(seed, 2, int(std::size(hairs)))];
    const bool longHair = pick(seed, 3, 2) == 1;
    const double w = width, h = height;
    // The figure stands centred from 16 % to 88 % of the height, clear of the
    // edges; `u` is the height of its head (a figure is 7.5 heads tall).
    const double cx = w / 2;
    const double top = h * 0.16;
    // At a height of 1000 a head is 96 pixels, the figure starts at row 160 and ends at 880. The
    // floor line at 800 therefore passes behind the shins, and the feet stand on the floor.
    const double u = h * 0.72 / 7.5;
    const double floorY = h * 0.8;

    QImage out(width, height, QImage::Format_RGB32);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);

    // The backdrop: a studio sweep, the wall shading evenly from top to floor
    // and the floor a little darker. (A pool of light behind the figure would
    // show nowhere near the edges, and a segmenter would take it for part of
    // the figure.)
    QLinearGradient wall(0, 0, 0, floorY);
    wall.setColorAt(0, look.backdropTop);
    wall.setColorAt(1, look.backdropBottom);
    p.fillRect(QRectF(0, 0, w, floorY), wall);
    QLinearGradient floor(0, floorY, 0, h);
    floor.setColorAt(0, look.backdropBottom);
    floor.setColorAt(1, shaded(look.backdropBottom, 0.8));
    // Wall and floor together cover every pixel, which matters because the new image starts with
    // undefined content.
    p.fillRect(QRectF(0, floorY, w, h - floorY), floor);
    // Body parts are filled without outlines; the pen stays off until the brows.
    p.setPen(Qt::NoPen);

    // A soft shadow under the feet.
    QRadialGradient shadow(QPointF(cx, top + 7.45 * u), u);
    // The gradient reaches zero at u, inside the ellipse's half width of 1.1 u, so the shadow has
    // no edge at its ends.
    shadow.setColorAt(0, QColor(0, 0, 0, 90));
    shadow.setColorAt(1, QColor(0, 0, 0, 0));
    p.setBrush(shadow);
    p.drawEllipse(QPointF(cx, top + 7.45 * u), u * 1.1, u * 0.22);

    // Long hair falls behind the shoulders.
    if (longHair) {
        p.setBrush(shaded(hair, 0.85));
        p.drawRoundedRect(QRectF(cx - u * 0.46, top + u * 0.1, u * 0.92, u * 1.5), u * 0.3, u * 0.3);
    }

    // Legs and shoes.
    const QColor trousers = look.clothesShade.darker(160);
    p.setBrush(trousers);
    // The left leg runs from -0.43 to -0.05 u and the right one mirrors it. Their tops start above
    // the hem at 3.95 u, so the torso covers the joint.
    for (const double side : {-1.0, 1.0})
        p.drawRoundedRect(QRectF(cx + side * u * 0.05 - (side < 0 ? u * 0.38 : 0), top + 3.7 * u, u * 0.38, 3.65 * u),
                          u * 0.12, u * 0.12);
    p.setBrush(QColor(24, 22, 22));
    // The extra 0.02 u on the right mirrors the shoes: they span 0.07 to 0.53 u on either side.
    for (const double side : {-1.0, 1.0})
        p.drawRoundedRect(QRectF(cx + side * u * 0.05 - (side < 0 ? u * 0.48 : -u * 0.02), top + 7.2 * u, u * 0.46,
                                 u * 0.26),
                          u * 0.1, u * 0.1);

    // Arms hang beside the torso, hands below the hips.
    for (const double side : {-1.0, 1.0}) {
        const double x = cx + side * u * 0.98;
        QPainterPath arm;
        arm.moveTo(x - u * 0.16, top + 1.35 * u);
        arm.lineTo(x + u * 0.16, top + 1.35 * u);
        arm.lineTo(x + u * 0.13 + side * u * 0.08, top + 3.9 * u);
        arm.lineTo(x - u * 0.13 + side * u * 0.08, top + 3.9 * u);
        arm.closeSubpath();
        // The light comes from the left, so the right sleeve is darker.
        p.setBrush(shaded(look.clothes, side < 0 ? 1.0 : 0.8));
        p.drawPath(arm);
        p.setBrush(shaded(skin, 0.9));
        // The hand starts slightly above the end of the sleeve, which leaves no gap at the wrist.
        p.drawEllipse(QPointF(x + side * u * 0.08, top + 4.05 * u), u * 0.13, u * 0.18);
    }

    // Torso: shoulders, waist and hips.
    QPainterPath torso;
    // Painted after arms and legs, so it hides the inner edge of the sleeves and the tops of the
    // trousers.
    torso.moveTo(cx - u * 0.95, top + 1.55 * u);
    torso.quadTo(cx - u * 0.95, top + 1.2 * u, cx - u * 0.6, top + 1.2 * u);
    torso.lineTo(cx + u * 0.6, top + 1.2 * u);
    torso.quadTo(cx + u * 0.95, top + 1.2 * u, cx + u * 0.95, top + 1.55 * u);
    torso.lineTo(cx + u * 0.72, top + 3.1 * u);
    torso.lineTo(cx + u * 0.82, top + 3.95 * u);
    torso.lineTo(cx - u * 0.82, top + 3.95 * u);
    torso.lineTo(cx - u * 0.72, top + 3.1 * u);
    torso.closeSubpath();
    QLinearGradient cloth(cx - u, 0, cx + u, 0);
    cloth.setColorAt(0, look.clothes);
    cloth.setColorAt(1, look.clothesShade);
    p.setBrush(cloth);
    p.drawPath(torso);

    // Neck, with a collar opening in the clothes.
    p.setBrush(shaded(skin, 0.88));
    // Reaches up behind the chin and down over the torso's upper edge. The head is drawn later and
    // covers the top end.
    p.drawRect(QRectF(cx - u * 0.15, top + 0.8 * u, u * 0.3, u * 0.45));
    QPainterPath collar;
    collar.moveTo(cx - u * 0.25, top + 1.2 * u);
    collar.lineTo(cx + u * 0.25, top + 1.2 * u);
    collar.lineTo(cx, top + 1.6 * u);
    collar.closeSubpath();
    p.drawPath(collar);

    // Head, lit from the left.
    const QPointF head(cx, top + 0.5 * u);
    const double rx = u * 0.38, ry = u * 0.5;
    // The bright centre sits up and to the left of the face, matching the light on the clothes.
    QRadialGradient face(head - QPointF(rx * 0.35, ry * 0.3), ry * 1.6);
    face.setColorAt(0, shaded(skin, 1.06));
    face.setColorAt(1, shaded(skin, 0.8));
    p.setBrush(face);
    p.drawEllipse(head, rx, ry);

    // Hair on top of the head.
    QPainterPath cap;
    // The outer curve peaks at about 1.09 ry above the centre, just over the skull, since a cubic
    // reaches three quarters of the way to its controls. The way back forms the hairline at 0.375
    // ry.
    cap.moveTo(head.x() - rx * 1.05, head.y());
    cap.cubicTo(head.x() - rx * 1.1, head.y() - ry * 1.45, head.x() + rx * 1.1, head.y() - ry * 1.45,
                head.x() + rx * 1.05, head.y());
    cap.cubicTo(head.x() + rx * 0.7, head.y() - ry * 0.5, head.x() - rx * 0.7, head.y() - ry * 0.5,
                head.x() - rx * 1.05, head.y());
    p.setBrush(hair);
    p.drawPath(cap);

    // Eyes, brows, nose and mouth.
    const double ey = head.y() + ry * 0.02;
    p.setBrush(QColor(245, 245, 240));
    for (const double side : {-1.0, 1.0})
        p.drawEllipse(QPointF(head.x() + side * rx * 0.4, ey), rx * 0.18, ry * 0.08);
    p.setBrush(QColor(40, 30, 26));
    for (const double side : {-1.0, 1.0})
        p.drawEllipse(QPointF(head.x() + side * rx * 0.4, ey), rx * 0.08, rx * 0.08);
    p.setPen(QPen(shaded(hair, 0.9), rx * 0.08, Qt::SolidLine, Qt::RoundCap));
    for (const double side : {-1.0, 1.0})
        p.drawLine(QPointF(head.x() + side * rx * 0.22, ey - ry * 0.2), QPointF(head.x() + side * rx * 0.6, ey - ry * 0.18));
    p.setPen(QPen(shaded(skin, 0.7), rx * 0.06, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(head.x(), ey + ry * 0.05), QPointF(head.x() - rx * 0.06, ey + ry * 0.28));
    p.setPen(QPen(shaded(skin, 0.35), rx * 0.08, Qt::SolidLine, Qt::RoundCap));
    // From 200 degrees anticlockwise to 340, in sixteenths of a degree: the lower part of the
    // ellipse, which makes a smile.
    p.drawArc(QRectF(head.x() - rx * 0.32, ey + ry * 0.3, rx * 0.64, ry * 0.25), 200 * 16, 140 * 16);
    p.end();
    return out;
}

// Everything scales with the shorter side, so the glyph keeps its shape in any format. `drop`
// affects the wording alone, and a caption that is not empty replaces both standard texts.
QImage importPlaceholder(int width, int height, bool drop, const QString& caption)
{
    QImage out(width, height, QImage::Format_RGB32);
    out.fill(QColor(20, 20, 22));
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const double s = std::min(width, height);
    const QRectF card = QRectF(out.rect()).adjusted(s * 0.06, s * 0.06, -s * 0.06, -s * 0.06);

    QPen dashed(QColor(150, 150, 156), s * 0.006);
    // Qt measures dashes in pen widths, so the pattern of 6 on and 4 off grows with the line.
    dashed.setDashPattern({6, 4});
    p.setPen(dashed);
    p.setBrush(QColor(30, 30, 34));
    p.drawRoundedRect(card, s * 0.05, s * 0.05);

    // The glyph: a framed picture of a hill under a sun, with a plus badge.
    const QPointF c = card.center() - QPointF(0, s * 0.08);
    // The glyph is centred above the middle of the card, leaving room for the caption.
    const QRectF frame(c.x() - s * 0.16, c.y() - s * 0.12, s * 0.32, s * 0.24);
    p.setPen(QPen(QColor(220, 220, 226), s * 0.012));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(frame, s * 0.02, s * 0.02);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(220, 220, 226));
    p.drawEllipse(QPointF(frame.left() + frame.width() * 0.72, frame.top() + frame.height() * 0.3), s * 0.025,
                  s * 0.025);
    QPainterPath hill;
    hill.moveTo(frame.left() + s * 0.02, frame.bottom() - s * 0.02);
    hill.lineTo(frame.left() + frame.width() * 0.38, frame.top() + frame.height() * 0.42);
    hill.lineTo(frame.left() + frame.width() * 0.62, frame.top() + frame.height() * 0.7);
    hill.lineTo(frame.left() + frame.width() * 0.74, frame.top() + frame.height() * 0.58);
    hill.lineTo(frame.right() - s * 0.02, frame.bottom() - s * 0.02);
    hill.closeSubpath();
    p.drawPath(hill);
    const QPointF badge(frame.right(), frame.bottom());
    p.setBrush(QColor(46, 196, 150));
    p.drawEllipse(badge, s * 0.045, s * 0.045);
    // The plus has the colour of the outer background, so it looks cut out of the badge.
    p.setPen(QPen(QColor(20, 20, 22), s * 0.012, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(badge - QPointF(s * 0.022, 0), badge + QPointF(s * 0.022, 0));
    p.drawLine(badge - QPointF(0, s * 0.022), badge + QPointF(0, s * 0.022));

    QFont font(QStringLiteral("DejaVu Sans"));
    // Cut to a whole number, which must be at least 1 for Qt, so the shorter side needs 23 pixels
    // or more.
    font.setPixelSize(int(s * 0.045));
    font.setLetterSpacing(QFont::PercentageSpacing, 108);
    p.setFont(font);
    p.setPen(QColor(210, 210, 216));
    // Starts 0.08 s below the frame, clear of the badge, which hangs 0.045 s over the frame's
    // lower edge.
    const QRectF text(card.left(), frame.bottom() + s * 0.08, card.width(), s * 0.08);
    const QString line = !caption.isEmpty() ? caption
                         : drop             ? QStringLiteral("TAP OR DROP A PICTURE")
                                            : QStringLiteral("TAP TO IMPORT A PICTURE");
    p.drawText(text, Qt::AlignHCenter | Qt::AlignTop, line);
    p.end();
    return out;
}

} // namespace painters
