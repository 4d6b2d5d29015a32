// onboarding_images <output folder>: paints the pictures of the onboarding
// pages. Each is a scene above a horizon mirrored into the surface below it:
// a lake at sunset (welcome), the same kind of lake with the horizon line
// being set by a tap (reflect), and a city at night over a wet street
// (mirror). Everything is drawn from fixed numbers, so the files come out the
// same on every build.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr int width = 1200;
constexpr int height = 800;

// A small deterministic hash in 0…1.
double noise(int a, int b)
{
    quint32 h = quint32(a) * 374761393u ^ quint32(b) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return double(h & 0xFFFF) / 65535.0;
}

// A mountain ridge across the picture: `base` is its foot, `peak` the height
// of its tallest summits.
QPainterPath ridge(int base, int peak, int seed)
{
    QPainterPath path(QPointF(0, base));
    for (int x = 0; x <= width; x += 20) {
        const double t = double(x) / width;
        const double y = base - peak * (0.55 + 0.25 * std::sin(t * 7.0 + seed) + 0.2 * std::sin(t * 19.0 + 2 * seed))
                         - 18.0 * noise(x, seed);
        path.lineTo(x, y);
    }
    path.lineTo(width, base);
    path.closeSubpath();
    return path;
}

// Mirrors the rows above `horizon` into the rows below it, darkened towards
// `tint` and rippled sideways, with thin bright streaks on the surface.
void reflect(QImage& image, int horizon, const QColor& tint, double darken, double ripple)
{
    const QImage above = image.copy(0, 0, width, horizon);
    for (int y = horizon; y < height; ++y) {
        const int depth = y - horizon;
        const int source = std::clamp(horizon - 1 - depth, 0, horizon - 1);
        const double fade = darken + (1.0 - darken) * double(depth) / double(height - horizon) * 0.6;
        const int shift = int(std::lround(ripple * std::sin(depth * 0.21) * (1.0 + depth * 0.01)));
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        const auto* in = reinterpret_cast<const QRgb*>(above.constScanLine(source));
        for (int x = 0; x < width; ++x) {
            const QRgb c = in[std::clamp(x + shift, 0, width - 1)];
            const double streak = (depth % 9 == 0 && noise(x / 40, y) > 0.8) ? 0.12 : 0.0;
            auto mix = [&](int value, int toward) {
                return std::clamp(int(value * (1.0 - fade) + toward * fade + 255 * streak), 0, 255);
            };
            out[x] = qRgb(mix(qRed(c), tint.red()), mix(qGreen(c), tint.green()), mix(qBlue(c), tint.blue()));
        }
    }
}

void sky(QPainter& p, int horizon, const QColor& top, const QColor& low)
{
    QLinearGradient gradient(0, 0, 0, horizon);
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, low);
    p.fillRect(0, 0, width, horizon, gradient);
}

void sun(QPainter& p, QPointF centre, double radius, const QColor& core)
{
    QRadialGradient glow(centre, radius * 4);
    glow.setColorAt(0, QColor(core.red(), core.green(), core.blue(), 170));
    glow.setColorAt(1, QColor(core.red(), core.green(), core.blue(), 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(centre, radius * 4, radius * 4);
    p.setBrush(core);
    p.drawEllipse(centre, radius, radius);
}

QImage lake(bool withHorizonTap)
{
    const int horizon = 430;
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    if (withHorizonTap)
        sky(p, horizon, QColor(38, 70, 140), QColor(250, 200, 150));
    else
        sky(p, horizon, QColor(60, 36, 110), QColor(255, 150, 90));
    sun(p, QPointF(withHorizonTap ? 820 : 600, horizon - 70), 42, QColor(255, 236, 190));
    p.setPen(Qt::NoPen);
    p.setBrush(withHorizonTap ? QColor(70, 80, 120) : QColor(90, 60, 110));
    p.drawPath(ridge(horizon, 230, 3));
    p.setBrush(withHorizonTap ? QColor(36, 44, 70) : QColor(48, 30, 64));
    p.drawPath(ridge(horizon, 120, 11));
    p.end();
    reflect(image, horizon, withHorizonTap ? QColor(20, 40, 70) : QColor(30, 20, 50), 0.25, 4.0);

    if (withHorizonTap) {
        QPainter marks(&image);
        marks.setRenderHint(QPainter::Antialiasing);
        QPen dashed(QColor(255, 255, 255, 220), 3, Qt::DashLine);
        marks.setPen(dashed);
        marks.drawLine(0, horizon, width, horizon);
        // The tap that set the horizon: a finger's ring with a soft halo.
        const QPointF tap(380, horizon);
        marks.setPen(Qt::NoPen);
        marks.setBrush(QColor(255, 255, 255, 60));
        marks.drawEllipse(tap, 54, 54);
        marks.setBrush(QColor(255, 255, 255, 110));
        marks.drawEllipse(tap, 30, 30);
        marks.setPen(QPen(Qt::white, 4));
        marks.setBrush(Qt::NoBrush);
        marks.drawEllipse(tap, 30, 30);
    }
    return image;
}

QImage city()
{
    const int horizon = 470;
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    sky(p, horizon, QColor(12, 14, 40), QColor(88, 60, 160));
    // Stars.
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 120; ++i) {
        const double x = noise(i, 1) * width;
        const double y = noise(i, 2) * (horizon - 200);
        p.setBrush(QColor(255, 255, 255, int(80 + 150 * noise(i, 3))));
        p.drawEllipse(QPointF(x, y), 1.2, 1.2);
    }
    sun(p, QPointF(930, 120), 34, QColor(240, 240, 255));
    // Towers with lit windows.
    int x = 0;
    for (int i = 0; x < width; ++i) {
        const int w = 50 + int(noise(i, 7) * 70);
        const int h = 90 + int(noise(i, 8) * 250);
        const QRect tower(x, horizon - h, w, h);
        p.setBrush(QColor(20 + int(noise(i, 9) * 20), 22, 48));
        p.drawRect(tower);
        for (int wy = tower.top() + 10; wy < horizon - 12; wy += 16)
            for (int wx = tower.left() + 8; wx < tower.right() - 8; wx += 14)
                if (noise(wx, wy) > 0.55) {
                    p.setBrush(noise(wy, wx) > 0.5 ? QColor(255, 210, 120) : QColor(140, 200, 255));
                    p.drawRect(wx, wy, 6, 8);
                }
        x += w + 4;
    }
    p.end();
    reflect(image, horizon, QColor(10, 10, 30), 0.35, 1.5);
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: onboarding_images <output folder>\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(folder.path())) {
        std::fprintf(stderr, "onboarding_images: cannot make %s\n", argv[1]);
        return 1;
    }
    const QImage pictures[] = {lake(false), lake(true), city()};
    for (int i = 0; i < 3; ++i) {
        const QString path = folder.filePath(QStringLiteral("onboarding%1.jpg").arg(i));
        if (!pictures[i].save(path, "JPG", 88)) {
            std::fprintf(stderr, "onboarding_images: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
