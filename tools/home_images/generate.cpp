// Writes the classic home screen's pictures into one output folder:
// - the six feature pictures, 960 x 480 pixels each, one small scene per
//   generative tool (create, analyze, replace, expand, portrait, remix) over
//   a dark gradient, with room on the left for the button's title;
// - "settings-more_p.png", the pressed form of the project cell's options
//   icon: the settings screen's "more" glyph (four rounded squares) in the
//   accent indigo, 28 by 28 points on a transparent ground.
// Everything is drawn from fixed numbers, so every run writes the same files.
// Usage: vl_home_images <output dir>
#include "generator_support/PngOutput.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <cstdio>
#include <functional>
#include <utility>
#include <vector>

namespace {

// Paints each picture in memory and saves it before starting the next, stopping at the first that
// can't be written. main pairs a file name with a scene function and a hue; feature paints the
// ground and glow, then hands its painter to the scene, which draws on top in fixed pixel
// coordinates. The scenes build on landscape, which puts the painter's state back as it found it,
// and some on sparkle, which leaves its own pen and brush set and so comes last.
constexpr int kWidth = 960;
constexpr int kHeight = 480;
const QColor kIndigo(94, 92, 230);

// A small landscape (sky, sun, two ridges) inside `box`, in the palette `hue`.
void landscape(QPainter& p, const QRectF& box, int hue)
{
    // The save and restore keep the clip, pen and brush from reaching the caller, whose next
    // shapes may lie outside the box.
    p.save();
    QPainterPath clip;
    clip.addRoundedRect(box, 18, 18);
    p.setClipPath(clip);
    QLinearGradient sky(box.topLeft(), box.bottomLeft());
    sky.setColorAt(0, QColor::fromHsv(hue, 120, 250));
    sky.setColorAt(1, QColor::fromHsv((hue + 30) % 360, 90, 200));
    p.fillRect(box, sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 236, 170));
    p.drawEllipse(QPointF(box.left() + box.width() * 0.7, box.top() + box.height() * 0.3), box.height() * 0.1,
                  box.height() * 0.1);
    // The second ridge has a lower base and is drawn over the first. In a box 340 high from y 70
    // the bases are 274 and 325, and the sine moves the crest by at most 27.2 either way.
    for (int ridge = 0; ridge < 2; ++ridge) {
        QPainterPath hills;
        const double base = box.top() + box.height() * (0.6 + 0.15 * ridge);
        hills.moveTo(box.left(), box.bottom());
        hills.lineTo(box.left(), base);
        for (int k = 0; k <= 8; ++k) {
            const double x = box.left() + box.width() * k / 8.0;
            const double y = base - std::sin(k * 1.3 + ridge * 2.0) * box.height() * 0.08;
            hills.lineTo(x, y);
        }
        hills.lineTo(box.right(), box.bottom());
        hills.closeSubpath();
        // Hues must stay below 360, so the shift wraps: 210 gives 10 for the first ridge and 30
        // for the second, which is also darker.
        p.setBrush(QColor::fromHsv((hue + 160 + ridge * 20) % 360, 110, ridge ? 90 : 140));
        p.drawPath(hills);
    }
    p.restore();
}

// Draws a four-pointed star whose tips lie `r` from `at`. Each side is a curve with the centre as
// its control point, which pulls it inwards: with r 46 its middle is just 11.5 from the centre on
// each axis.
void sparkle(QPainter& p, const QPointF& at, double r, const QColor& colour)
{
    QPainterPath star;
    star.moveTo(at.x(), at.y() - r);
    star.quadTo(at, QPointF(at.x() + r, at.y()));
    star.quadTo(at, QPointF(at.x(), at.y() + r));
    star.quadTo(at, QPointF(at.x() - r, at.y()));
    star.quadTo(at, QPointF(at.x(), at.y() - r));
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPath(star);
}

// The area the scenes share: x 470 to 890 and y 70 to 410. Its centre, (680, 240), is also where
// feature centres the glow, so move both together.
const QRectF kPicture(470, 70, 420, 340);

void create(QPainter& p)
{
    landscape(p, kPicture, 210);
    // This star spans x 394 to 486 and straddles the picture's left edge, which works because
    // landscape has lifted its clip.
    sparkle(p, QPointF(440, 110), 46, QColor(255, 255, 255, 230));
    sparkle(p, QPointF(405, 200), 22, QColor(200, 190, 255, 220));
    sparkle(p, QPointF(900, 400), 30, QColor(255, 255, 255, 200));
}

void analyze(QPainter& p)
{
    landscape(p, kPicture, 30);
    p.setPen(QPen(QColor(255, 255, 255, 235), 16, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(QColor(255, 255, 255, 40));
    p.drawEllipse(QPointF(640, 220), 95, 95);
    p.drawLine(QPointF(710, 290), QPointF(800, 380));
    p.setPen(QPen(QColor(255, 255, 255, 150), 10, Qt::SolidLine, Qt::RoundCap));
    for (int line = 0; line < 3; ++line)
        p.drawLine(QPointF(360, 330 + line * 28), QPointF(line == 2 ? 420 : 450, 330 + line * 28));
}

void replace(QPainter& p)
{
    landscape(p, kPicture, 180);
    const QRectF region(560, 170, 170, 150);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 120, 170, 200));
    p.drawEllipse(region);
    QPen dashed(Qt::white, 5, Qt::DashLine);
    p.setPen(dashed);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(region.adjusted(-14, -14, 14, 14));
    sparkle(p, QPointF(750, 160), 24, Qt::white);
}

void expand(QPainter& p)
{
    p.setPen(QPen(QColor(255, 255, 255, 90), 4, Qt::DashLine));
    p.setBrush(QColor(255, 255, 255, 25));
    p.drawRoundedRect(kPicture, 18, 18);
    landscape(p, kPicture.adjusted(90, 70, -90, -70), 260);
    p.setPen(QPen(QColor(255, 255, 255, 220), 8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPointF c = kPicture.center();
    const std::vector<QPointF> corners = {kPicture.topLeft(), kPicture.topRight(), kPicture.bottomLeft(),
                                          kPicture.bottomRight()};
    for (const QPointF& corner : corners) {
        // Each arrow covers 62% to 90% of the way from the centre to a corner. At the top left
        // that is (549.8, 134.6) to (491, 87), starting just outside the inner landscape's corner
        // at (560, 140).
        const QPointF from = c + (corner - c) * 0.62;
        const QPointF to = c + (corner - c) * 0.9;
        p.drawLine(from, to);
        // The unit vector d and its normal n give barbs 18 back and 12 sideways at whatever angle
        // the diagonal has.
        const QPointF d = (to - from) / std::hypot((to - from).x(), (to - from).y());
        const QPointF n(-d.y(), d.x());
        p.drawLine(to, to - d * 18 + n * 12);
        p.drawLine(to, to - d * 18 - n * 12);
    }
}

void portrait(QPainter& p)
{
    landscape(p, kPicture, 300);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 28, 40));
    const QPointF head(680, 200);
    p.drawEllipse(head, 62, 72);
    QPainterPath shoulders;
    shoulders.moveTo(540, kPicture.bottom());
    shoulders.cubicTo(540, 300, 600, 280, 680, 280);
    shoulders.cubicTo(760, 280, 820, 300, 820, kPicture.bottom());
    shoulders.closeSubpath();
    p.drawPath(shoulders);
    p.setPen(QPen(QColor(255, 255, 255, 200), 5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(head, 74, 84);
}

void remix(QPainter& p)
{
    landscape(p, QRectF(470, 70, 200, 340), 200);
    landscape(p, QRectF(690, 70, 200, 340), 20);
    p.setPen(QPen(Qt::white, 8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    QPainterPath swirl;
    swirl.moveTo(560, 240);
    // Both control points at y 160 bring the arc's top to (680, 180), midway between the panels.
    // The barbs below are fixed points for this end of the arc, so they must move with it.
    swirl.cubicTo(600, 160, 760, 160, 800, 240);
    p.drawPath(swirl);
    p.drawLine(QPointF(800, 240), QPointF(778, 222));
    p.drawLine(QPointF(800, 240), QPointF(808, 214));
}

QImage feature(const std::function<void(QPainter&)>& scene, int hue)
{
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient ground(0, 0, kWidth, kHeight);
    ground.setColorAt(0, QColor(12, 12, 18));
    ground.setColorAt(1, QColor::fromHsv(hue, 140, 70));
    // A new QImage holds undefined pixels; this opaque fill sets them all before the translucent
    // glow is blended on.
    p.fillRect(image.rect(), ground);
    QRadialGradient glow(QPointF(680, 240), 420);
    glow.setColorAt(0, QColor::fromHsv(hue, 160, 200, 110));
    glow.setColorAt(1, QColor(0, 0, 0, 0));
    p.fillRect(image.rect(), glow);
    scene(p);
    p.end();
    return image;
}

QImage moreGlyph(const QColor& colour)
{
    QImage image(28, 28, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    // i % 2 picks the column and i / 2 the row: i = 3 puts a square at (15, 15), ending at 23, so
    // the margin is 5 on each side.
    for (int i = 0; i < 4; ++i)
        p.drawRoundedRect(QRectF(5 + (i % 2) * 10, 5 + (i / 2) * 10, 8, 8), 2, 2);
    p.end();
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    // The helper has already printed why it failed; exit code 2 sets this apart from a failed
    // write, which gives 1.
    const std::optional<QString> folder = generator_support::outputFolder(argc, argv, "vl_home_images");
    if (!folder)
        return 2;
    const QString& out = *folder;
    struct Feature {
        const char* name;
        std::function<void(QPainter&)> scene;
        int hue;
    };
    const std::vector<Feature> features = {
        {"home_create0_wide2", create, 250},  {"home_analyze11", analyze, 30},
        {"home_replace0_wide2", replace, 330}, {"home_expand0_wide", expand, 200},
        {"home_portrait2_wide", portrait, 290}, {"home_remix0_wide", remix, 160},
    };
    for (const Feature& f : features) {
        const QString path = out + QLatin1Char('/') + QString::fromLatin1(f.name) + QStringLiteral(".png");
        if (!generator_support::writePng(feature(f.scene, f.hue), path))
            return 1;
    }
    if (!generator_support::writePng(moreGlyph(kIndigo), out + QStringLiteral("/settings-more_p.png")))
        return 1;
    return 0;
}
