// Writes the texture images of the effect filters into one folder.
// Usage: vl_render_textures <output dir>
// Every picture is computed from fixed formulas and a fixed-seed hash, so
// each build writes the same bytes.
#include <QColor>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

namespace {

constexpr double kPi = 3.14159265358979323846;

double hash(int x, int y, quint32 seed)
{
    quint32 h = quint32(x) * 0x8da6b343u ^ quint32(y) * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return double(h) / 4294967295.0;
}

// Smooth value noise in [0, 1] with period `period` cells.
double noise(double x, quint32 seed, int period)
{
    const int i = int(std::floor(x));
    const double f = x - i, t = f * f * (3 - 2 * f);
    const auto at = [&](int k) { return hash(((k % period) + period) % period, 0, seed); };
    return at(i) + (at(i + 1) - at(i)) * t;
}

int byte(double v) { return std::clamp(int(std::lround(v * 255.0)), 0, 255); }

// A soft white blob over the lower half of the face area: where a melt runs.
QImage faceMeltMask()
{
    QImage m(512, 512, QImage::Format_Grayscale8);
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x) {
            const double u = (x + 0.5) / 512 - 0.5, v = (y + 0.5) / 512 - 0.62;
            const double r = std::sqrt(u * u / 0.09 + v * v / 0.12);
            m.scanLine(y)[x] = uchar(byte(std::clamp(1.4 - r * 1.4, 0.0, 1.0)));
        }
    return m;
}

// Vertical stripes of random grey levels and widths (a sideways offset map).
QImage offsetStripes()
{
    QImage img(512, 512, QImage::Format_RGB32);
    std::vector<int> level(512);
    int x = 0, stripe = 0;
    while (x < 512) {
        const int width = 4 + int(hash(stripe, 1, 11) * 40);
        const int grey = byte(hash(stripe, 2, 11));
        for (int k = x; k < std::min(512, x + width); ++k)
            level[size_t(k)] = grey;
        x += width;
        ++stripe;
    }
    for (int y = 0; y < 512; ++y)
        for (int i = 0; i < 512; ++i)
            img.setPixel(i, y, qRgb(level[size_t(i)], level[size_t(i)], level[size_t(i)]));
    return img;
}

// Soft sine lines: across the picture (horizontal) or down it (vertical).
QImage lines(bool horizontal)
{
    QImage img(512, 512, QImage::Format_Grayscale8);
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x) {
            const int along = horizontal ? y : x;
            const double v = 0.5 + 0.5 * std::sin(2 * kPi * along / 16.0);
            img.scanLine(y)[x] = uchar(byte(v));
        }
    return img;
}

// Bands of saturated hues with a little jitter, tiling vertically.
QImage rainbowGlitch()
{
    QImage img(256, 512, QImage::Format_RGB32);
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 256; ++x) {
            const double jitter = (noise(y / 8.0, 5, 64) - 0.5) * 0.15 + (hash(x / 16, y / 4, 9) - 0.5) * 0.05;
            const double hue = std::fmod(y / 512.0 * 3 + jitter + 1.0, 1.0);
            img.setPixel(x, y, QColor::fromHsvF(float(hue), 0.9f, 1.0f).rgb());
        }
    return img;
}

// A white sheet with a torn, fibrous lower edge on transparency.
QImage tornPaper()
{
    QImage img(512, 256, QImage::Format_ARGB32);
    for (int x = 0; x < 512; ++x) {
        const double edge = 150 + 40 * (noise(x / 40.0, 3, 13) - 0.5) + 14 * (noise(x / 7.0, 4, 74) - 0.5)
            + 4 * (hash(x, 0, 5) - 0.5);
        for (int y = 0; y < 256; ++y) {
            const double a = std::clamp(edge - y + 0.5, 0.0, 1.0);
            const int shade = byte(0.93 + 0.05 * hash(x, y, 6));
            img.setPixel(x, y, qRgba(shade, shade, shade, byte(a)));
        }
    }
    return img;
}

// A thermal colour ramp from cold (left) to hot (right).
QImage hotColdColors()
{
    const QColor stops[] = {QColor(10, 0, 60), QColor(40, 40, 220), QColor(0, 200, 200), QColor(60, 220, 40),
                            QColor(250, 230, 20), QColor(250, 100, 0), QColor(255, 255, 255)};
    const int n = int(std::size(stops)) - 1;
    QImage img(256, 16, QImage::Format_RGB32);
    for (int x = 0; x < 256; ++x) {
        const double t = x / 255.0 * n;
        const int i = std::min(int(t), n - 1);
        const double f = t - i;
        const QColor& a = stops[i];
        const QColor& b = stops[i + 1];
        const QRgb c = qRgb(int(a.red() + (b.red() - a.red()) * f), int(a.green() + (b.green() - a.green()) * f),
                            int(a.blue() + (b.blue() - a.blue()) * f));
        for (int y = 0; y < 16; ++y)
            img.setPixel(x, y, c);
    }
    return img;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output dir>\n", argv[0]);
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(out)) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(out));
        return 1;
    }
    const std::pair<const char*, std::function<QImage()>> images[] = {
        {"faceMeltMask.png", faceMeltMask},
        {"offsetStripes.jpg", offsetStripes},
        {"linesHorizontal2.png", [] { return lines(true); }},
        {"linesVertical2.png", [] { return lines(false); }},
        {"rainbowGlitch.png", rainbowGlitch},
        {"tornPaper1.png", tornPaper},
        {"hotColdColors.png", hotColdColors},
    };
    for (const auto& [name, make] : images) {
        const QString file = out + u'/' + QString::fromLatin1(name);
        QImageWriter writer(file);
        if (file.endsWith(QLatin1String(".jpg")))
            writer.setQuality(92);
        if (!writer.write(make())) {
            std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(file), qPrintable(writer.errorString()));
            return 1;
        }
    }
    return 0;
}
