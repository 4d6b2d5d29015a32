// Painters of the help screens' clips. Each is a short loop drawn from fixed
// numbers: its last frame leads back into its first.
#include "DemoClips.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace clips {

namespace {

constexpr double pi = 3.14159265358979323846;

// 0 → 1 → 0 over the loop, smooth at both ends.
double swing(int index, int frameCount)
{
    return 0.5 - 0.5 * std::cos(2.0 * pi * double(index) / double(frameCount));
}

void paintSkyAndLake(QPainter& p, const QRectF& area, double horizonY, double reflection)
{
    QLinearGradient sky(area.topLeft(), QPointF(area.left(), horizonY));
    sky.setColorAt(0, QColor(52, 60, 130));
    sky.setColorAt(1, QColor(250, 170, 120));
    p.fillRect(QRectF(area.left(), area.top(), area.width(), horizonY - area.top()), sky);
    p.setPen(Qt::NoPen);
    QPainterPath hills(QPointF(area.left(), horizonY));
    for (int i = 0; i <= 12; ++i) {
        const double x = area.left() + area.width() * i / 12.0;
        hills.lineTo(x, horizonY - 40 - 30 * std::sin(i * 1.7) - 15 * std::sin(i * 3.1));
    }
    hills.lineTo(area.right(), horizonY);
    hills.closeSubpath();
    p.setBrush(QColor(60, 46, 90));
    p.drawPath(hills);
    // The water: plain at first, the mirrored hills fading in with `reflection`.
    const QRectF water(area.left(), horizonY, area.width(), area.bottom() - horizonY);
    p.fillRect(water, QColor(30, 34, 60));
    if (reflection > 0) {
        p.save();
        p.setClipRect(water);
        p.setOpacity(0.75 * reflection);
        p.translate(0, 2 * horizonY);
        p.scale(1, -1);
        p.fillRect(QRectF(area.left(), area.top(), area.width(), horizonY - area.top()), sky);
        p.drawPath(hills);
        p.restore();
    }
}

// The tutorial: a photo on a phone-shaped screen; a finger taps the horizon,
// a dashed line marks it and the reflection fades into the water.
Clip tutorial()
{
    Clip clip;
    clip.name = QStringLiteral("iphone_tutorial5_final.mp4");
    clip.width = 480;
    clip.height = 640;
    clip.framesPerSecond = 25;
    clip.frameCount = 4 * 25;
    clip.keyFrameInterval = 25;
    const int frames = clip.frameCount;
    clip.paint = [frames](int index) {
        QImage image(480, 640, QImage::Format_RGB32);
        image.fill(QColor(14, 14, 16));
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF screen(40, 40, 400, 560);
        p.setPen(QPen(QColor(70, 70, 78), 6));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(screen.adjusted(-8, -8, 8, 8), 34, 34);
        p.save();
        QPainterPath rounded;
        rounded.addRoundedRect(screen, 26, 26);
        p.setClipPath(rounded);
        const double horizonY = screen.top() + screen.height() * 0.52;
        const double t = double(index) / double(frames);
        // Tap at 25 % of the loop, reflection from 35 % to 70 %, fading back out at the end.
        const double reflection = std::clamp((t - 0.35) / 0.35, 0.0, 1.0) * std::clamp((1.0 - t) / 0.12, 0.0, 1.0);
        paintSkyAndLake(p, screen, horizonY, reflection);
        if (t > 0.25 && t < 0.9) {
            p.setPen(QPen(QColor(255, 255, 255, 220), 2, Qt::DashLine));
            p.drawLine(QPointF(screen.left(), horizonY), QPointF(screen.right(), horizonY));
        }
        p.restore();
        // The finger: comes in, presses at the horizon, leaves.
        const QPointF tapAt(screen.left() + 150, horizonY);
        const double approach = std::clamp(t / 0.25, 0.0, 1.0);
        const double leave = std::clamp((t - 0.32) / 0.2, 0.0, 1.0);
        const QPointF from(screen.right() + 60, screen.bottom() + 60);
        const QPointF finger = from + (tapAt - from) * approach + (from - tapAt) * leave;
        const bool pressed = t > 0.24 && t < 0.32;
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, pressed ? 160 : 90));
        p.drawEllipse(finger, pressed ? 26 : 22, pressed ? 26 : 22);
        return image;
    };
    return clip;
}

// A cut-out person standing on a floor: head, body and legs.
QPainterPath person(const QPointF& feet, double height)
{
    QPainterPath body;
    const double head = height * 0.13;
    body.addEllipse(QPointF(feet.x(), feet.y() - height + head), head, head);
    body.addRoundedRect(QRectF(feet.x() - height * 0.15, feet.y() - height + 2.1 * head, height * 0.3, height * 0.42),
                        height * 0.08, height * 0.08);
    body.addRoundedRect(QRectF(feet.x() - height * 0.12, feet.y() - height * 0.34, height * 0.1, height * 0.34), 6, 6);
    body.addRoundedRect(QRectF(feet.x() + height * 0.02, feet.y() - height * 0.34, height * 0.1, height * 0.34), 6, 6);
    return body;
}

// The shadow demonstration: the light circles over a cut-out and its shadow
// swings across the floor opposite the light.
Clip shadowDemo()
{
    Clip clip;
    clip.name = QStringLiteral("Vantons_shadowDemo.mp4");
    clip.width = 560;
    clip.height = 316;
    clip.framesPerSecond = 25;
    clip.frameCount = 4 * 25;
    clip.keyFrameInterval = 25;
    const int frames = clip.frameCount;
    clip.paint = [frames](int index) {
        QImage image(560, 316, QImage::Format_RGB32);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient wall(0, 0, 0, 316);
        wall.setColorAt(0, QColor(222, 214, 200));
        wall.setColorAt(0.62, QColor(200, 190, 176));
        wall.setColorAt(0.63, QColor(150, 132, 112));
        wall.setColorAt(1, QColor(120, 100, 84));
        p.fillRect(image.rect(), wall);
        const double s = swing(index, frames);
        const double lightX = 60 + 440 * s;
        // The light.
        QRadialGradient glow(QPointF(lightX, 34), 60);
        glow.setColorAt(0, QColor(255, 250, 220, 230));
        glow.setColorAt(1, QColor(255, 250, 220, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawEllipse(QPointF(lightX, 34), 60, 60);
        const QPointF feet(280, 286);
        // The shadow: the figure flattened onto the floor and skewed away from the light.
        const double lean = (feet.x() - lightX) / 220.0;
        QTransform flatten;
        flatten.translate(feet.x(), feet.y());
        flatten.shear(lean * 1.6, 0);
        flatten.scale(1.0, 0.32);
        flatten.translate(-feet.x(), -feet.y());
        p.setBrush(QColor(40, 30, 24, 110));
        p.drawPath(flatten.map(person(feet, 210)));
        p.setBrush(QColor(52, 92, 160));
        p.drawPath(person(feet, 210));
        return image;
    };
    return clip;
}

// The masking demonstration: a brush passes over a layer and hides it where
// it goes, then passes back and brings it back.
Clip maskDemo()
{
    Clip clip;
    clip.name = QStringLiteral("Vantons_maskDemo.mp4");
    clip.width = 560;
    clip.height = 316;
    clip.framesPerSecond = 25;
    clip.frameCount = 4 * 25;
    clip.keyFrameInterval = 25;
    const int frames = clip.frameCount;
    clip.paint = [frames](int index) {
        QImage image(560, 316, QImage::Format_RGB32);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        // The photo underneath: a meadow under a blue sky.
        QLinearGradient photo(0, 0, 0, 316);
        photo.setColorAt(0, QColor(110, 170, 235));
        photo.setColorAt(0.6, QColor(200, 226, 245));
        photo.setColorAt(0.61, QColor(110, 170, 80));
        photo.setColorAt(1, QColor(70, 120, 50));
        p.fillRect(image.rect(), photo);
        // The layer: a person cut out in front; the brush masks it along its path.
        const double t = double(index) / double(frames);
        const double out = std::clamp(t / 0.45, 0.0, 1.0);       // strokes hiding the layer
        const double back = std::clamp((t - 0.55) / 0.4, 0.0, 1.0); // strokes bringing it back
        const double hiddenTo = 140 + 280 * out;
        const double shownTo = 140 + 280 * back;
        QPainterPath layer = person(QPointF(280, 300), 260);
        QPainterPath hidden;
        hidden.addRect(QRectF(shownTo, 0, std::max(0.0, hiddenTo - shownTo), 316));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(200, 80, 70));
        p.drawPath(layer.subtracted(hidden));
        // The masked part shows as a faint outline.
        p.setBrush(QColor(200, 80, 70, 50));
        p.drawPath(layer.intersected(hidden));
        // The brush.
        const double brushX = t < 0.5 ? hiddenTo : shownTo;
        const double brushY = 150 + 70 * std::sin(t * 6 * pi);
        p.setBrush(QColor(255, 255, 255, 70));
        p.setPen(QPen(Qt::white, 2));
        p.drawEllipse(QPointF(brushX, brushY), 26, 26);
        return image;
    };
    return clip;
}

} // namespace

QList<Clip> demoClips()
{
    return {tutorial(), shadowDemo(), maskDemo()};
}

} // namespace clips
