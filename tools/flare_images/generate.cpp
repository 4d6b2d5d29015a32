// Writes the element handles and the lens-flare pictures into one folder.
// Usage: vl_flare_images <output dir>
//
// Handles are 22-point squares drawn at two pixels per point (44 pixels),
// so they stay crisp on a high-density screen. Flare pictures are light on
// transparency (colour not premultiplied): they are drawn in screen mode, so
// only their light counts. Every picture is a pure function of its name;
// the same build always writes the same bytes.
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

int byte(double v) { return int(std::clamp(v, 0.0, 1.0) * 255.0 + 0.5); }
double smooth(double e0, double e1, double x)
{
    const double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

struct Light {
    double r = 0, g = 0, b = 0, a = 0;
};

// A picture whose pixel at (u, v) (each -1..1 across the picture, v down)
// is `light(u, v)`; colour is straight (not premultiplied).
QImage field(int width, int height, const std::function<Light(double u, double v)>& light)
{
    QImage img(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const double u = (x + 0.5) / width * 2 - 1, v = (y + 0.5) / height * 2 - 1;
            const Light l = light(u, v);
            line[x] = qRgba(byte(l.r), byte(l.g), byte(l.b), byte(l.a));
        }
    }
    return img;
}

// Light of colour (r, g, b) and strength `s` (0..1); white where s tops 1.
Light tinted(double r, double g, double b, double s, double whiteCore = 0)
{
    const double w = std::clamp(whiteCore, 0.0, 1.0);
    return {r + (1 - r) * w, g + (1 - g) * w, b + (1 - b) * w, std::clamp(s, 0.0, 1.0)};
}

// A soft round glow: strength at distance d (0 centre, 1 edge).
double glow(double d, double width) { return std::exp(-d * d / (width * width)) * smooth(1.0, 0.85, d); }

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

// --- flare pictures --------------------------------------------------------

// The default flare's light source: a white core, a blue halo and six thin rays.
QImage spark04()
{
    return field(128, 128, [](double u, double v) {
        const double d = std::hypot(u, v), a = std::atan2(v, u);
        const double rays = std::pow(std::abs(std::cos(3 * a)), 60) * std::exp(-d * 2.5) * smooth(1.0, 0.7, d);
        const double core = std::exp(-d * d * 90), halo = glow(d, 0.45);
        return tinted(0.55, 0.8, 1.0, core + 0.7 * halo + 0.8 * rays, core * 1.5 + rays);
    });
}

// The other flares' light source: barely there, it only marks where the light is.
QImage spark01Blank()
{
    return field(128, 128, [](double u, double v) {
        const double d = std::hypot(u, v);
        return tinted(1.0, 0.9, 0.75, 0.35 * glow(d, 0.3), 0.3);
    });
}

// A wide horizontal wash of blue light (shown far larger than the canvas).
QImage fringeGlowBlue()
{
    return field(512, 256, [](double u, double v) {
        const double d = std::hypot(u, v * 2.2);
        return tinted(0.25, 0.5, 1.0, 0.35 * glow(d, 0.45) + 0.25 * std::exp(-v * v * 400) * glow(std::abs(u), 0.6));
    });
}

// A horizontal streak fading to both ends.
QImage cyanStreak()
{
    return field(400, 64, [](double u, double v) {
        const double s = std::exp(-v * v * 18) * std::pow(1 - std::abs(u), 2.5);
        return tinted(0.3, 0.95, 1.0, s, s * s * 0.6);
    });
}

// Three soft dashes on one line.
QImage energyDashCyan3blur()
{
    return field(1024, 256, [](double u, double v) {
        const double along = (u + 1) * 1.5; // three dashes over the width
        const double phase = along - std::floor(along);
        const double dash = smooth(0.05, 0.25, phase) * smooth(0.95, 0.75, phase);
        const double s = dash * std::exp(-v * v * 12) * (1 - 0.5 * std::abs(u));
        return tinted(0.2, 0.9, 1.0, s, 0.3 * s);
    });
}

QImage blueBlob()
{
    return field(64, 64, [](double u, double v) {
        const double d = std::hypot(u, v);
        return tinted(0.3, 0.55, 1.0, 0.9 * smooth(1.0, 0.6, d));
    });
}

// A large blue disc with a soft rim; the default flare shrinks it to a few points.
QImage xblueBblob()
{
    return field(1024, 1024, [](double u, double v) {
        const double d = std::hypot(u, v);
        return tinted(0.2, 0.45, 1.0, 0.85 * smooth(0.95, 0.7, d) + 0.15 * smooth(0.95, 0.85, d));
    });
}

// A nine-sided aperture ghost: a flat fill with a brighter rim.
QImage blueNonagon()
{
    return field(512, 512, [](double u, double v) {
        const double a = std::atan2(v, u), d = std::hypot(u, v);
        const double sector = 2 * pi / 9;
        const double local = std::fmod(a + 10 * pi, sector) - sector / 2;
        const double edge = 0.9 * std::cos(sector / 2) / std::cos(local); // the polygon's radius at this angle
        const double inside = smooth(edge, edge - 0.03, d);
        const double rim = std::exp(-std::pow((edge - d) / 0.05, 2)) * inside;
        return tinted(0.35, 0.55, 1.0, 0.45 * inside + 0.4 * rim);
    });
}

// A soft teal ring.
QImage orvine03()
{
    return field(128, 128, [](double u, double v) {
        const double d = std::hypot(u, v);
        return tinted(0.3, 0.9, 0.9, std::exp(-std::pow((d - 0.7) / 0.12, 2)) * smooth(1.0, 0.9, d));
    });
}

// Two thin streaks crossing in an X.
QImage xstreakAa()
{
    return field(512, 512, [](double u, double v) {
        const double d = std::hypot(u, v);
        const double a1 = std::abs(u - v) / std::sqrt(2.0), a2 = std::abs(u + v) / std::sqrt(2.0);
        const double s = (std::exp(-a1 * a1 * 4000) + std::exp(-a2 * a2 * 4000)) * std::pow(1 - std::min(d, 1.0), 1.5);
        return tinted(0.75, 0.85, 1.0, s, s);
    });
}

// A bright blue spot with a firm edge.
QImage metalFlareBlueSpot()
{
    return field(256, 256, [](double u, double v) {
        const double d = std::hypot(u, v);
        return tinted(0.35, 0.65, 1.0, smooth(0.8, 0.6, d) * (0.6 + 0.4 * std::exp(-d * d * 6)),
                      std::exp(-d * d * 30));
    });
}

// A thin pale-blue horizontal dash.
QImage orvine06()
{
    return field(1024, 256, [](double u, double v) {
        const double s = std::exp(-v * v * 30) * smooth(1.0, 0.6, std::abs(u));
        return tinted(0.6, 0.8, 1.0, s, 0.4 * s);
    });
}

// A violet dash brighter at its middle.
QImage orvine05()
{
    return field(1024, 256, [](double u, double v) {
        const double s = std::exp(-v * v * 14) * std::exp(-u * u * 3) * smooth(1.0, 0.85, std::abs(u));
        return tinted(0.65, 0.45, 1.0, s, 0.2 * s);
    });
}

// A neutral ghost disc with a faint rim.
QImage metalFlareBlob()
{
    return field(512, 512, [](double u, double v) {
        const double d = std::hypot(u, v);
        const double body = smooth(0.92, 0.8, d), rim = std::exp(-std::pow((d - 0.86) / 0.05, 2));
        return tinted(0.8, 0.85, 1.0, 0.35 * body + 0.35 * rim);
    });
}

// A large soft blue glare with a horizontal streak, for the light near an edge.
QImage softBlueGhostGlare()
{
    return field(400, 400, [](double u, double v) {
        const double d = std::hypot(u, v);
        const double streak = std::exp(-v * v * 300) * (1 - std::abs(u));
        return tinted(0.4, 0.65, 1.0, 0.7 * glow(d, 0.4) + 0.5 * streak, 0.4 * std::exp(-d * d * 40));
    });
}

// A red-orange ball of light.
QImage glowBallRed2()
{
    return field(300, 300, [](double u, double v) {
        const double d = std::hypot(u, v);
        return tinted(1.0, 0.35, 0.2, 0.8 * glow(d, 0.5), 0.2 * std::exp(-d * d * 20));
    });
}

// A thin bright arc with rainbow fringes: light focused by a curved lens edge.
QImage orvine08Caustic()
{
    return field(1024, 1024, [](double u, double v) {
        const double d = std::hypot(u, v + 0.9); // a circle centred below the picture
        const double across = d - 1.2;
        const double span = smooth(0.9, 0.4, std::abs(u));
        auto band = [&](double shift) { return std::exp(-std::pow((across - shift) / 0.02, 2)) * span; };
        const double r = band(0.015), g = band(0.0), b = band(-0.015);
        const double s = std::max({r, g, b});
        return s > 0 ? Light{r / s, g / s, b / s, s} : Light{};
    });
}

bool write(const QString& dir, const QString& fileName, const QImage& image)
{
    QImageWriter writer(dir + u'/' + fileName);
    writer.setCompression(9);
    if (image.isNull() || !writer.write(image)) {
        std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(fileName), qPrintable(writer.errorString()));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: vl_flare_images <output dir>\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(out))
        return 1;
    const std::pair<const char*, QImage (*)()> pictures[] = {
        {"element_close.png", closeHandle},
        {"element_stretch.png", stretchHandle},
        {"element_flip.png", flipHandle},
        {"element_center.png", centerHandle},
        {"element_shadow.png", shadowHandle},
        {"spark04.png", spark04},
        {"Spark01_blank.png", spark01Blank},
        {"fringeGlowBlue.png", fringeGlowBlue},
        {"cyanStreak.png", cyanStreak},
        {"energyDashCyan3blur.png", energyDashCyan3blur},
        {"blueBlob.png", blueBlob},
        {"xblue_bblob.png", xblueBblob},
        {"blueNonagon.png", blueNonagon},
        {"orvine03.png", orvine03},
        {"xstreak_aa.png", xstreakAa},
        {"metalFlareBlueSpot.png", metalFlareBlueSpot},
        {"orvine06.png", orvine06},
        {"orvine05.png", orvine05},
        {"metalFlareBlob.png", metalFlareBlob},
        {"softBlueGhostGlare.png", softBlueGhostGlare},
        {"GlowBallRed2.png", glowBallRed2},
        {"orvine08_caustic.png", orvine08Caustic},
    };
    bool ok = true;
    for (const auto& [name, draw] : pictures)
        ok = write(out, QString::fromLatin1(name), draw()) && ok;
    return ok ? 0 : 1;
}
