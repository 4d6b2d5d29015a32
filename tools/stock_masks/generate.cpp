// Writes the stock masks every base photo starts from: radial, linear,
// gradient and edge masks with the radial preview and the inverted forms.
// Grey 8-bit PNGs at the photo's 4:3 shape; white is where the effect (the
// lens blur) is full, black where the picture stays sharp. Deterministic.
#include <QDir>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

double smoothstep(double edge0, double edge1, double x)
{
    const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

QImage paint(const std::function<double(double u, double v)>& value)
{
    QImage image(kWidth, kHeight, QImage::Format_Grayscale8);
    for (int y = 0; y < kHeight; ++y) {
        uchar* row = image.scanLine(y);
        const double v = (y + 0.5) / kHeight;
        for (int x = 0; x < kWidth; ++x) {
            const double u = (x + 0.5) / kWidth;
            row[x] = uchar(std::lround(std::clamp(value(u, v), 0.0, 1.0) * 255.0));
        }
    }
    return image;
}

// Sharp in an ellipse around the centre, blurred towards the corners.
double radial(double u, double v)
{
    const double dx = (u - 0.5) / 0.5, dy = (v - 0.5) / 0.5;
    return smoothstep(0.25, 0.95, std::sqrt(dx * dx + dy * dy));
}

// A sharp horizontal band through the middle (tilt-shift).
double linear(double, double v)
{
    return smoothstep(0.12, 0.38, std::abs(v - 0.5));
}

// Sharp at the bottom, blurred towards the top (a graduated filter).
double gradient(double, double v)
{
    return smoothstep(0.0, 1.0, 1.0 - v);
}

// Sharp everywhere but a soft band along the borders.
double edge(double u, double v)
{
    const double d = std::min({u, v, 1.0 - u, 1.0 - v});
    return 1.0 - smoothstep(0.0, 0.18, d);
}

bool save(const QImage& image, const QString& folder, const char* name)
{
    const QString path = folder + "/" + name;
    if (!image.save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <output folder> <stamp file>\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(folder))
        return 1;
    QImage radialMask = paint(radial);
    QImage radialInvert = radialMask;
    radialInvert.invertPixels();
    QImage edgeMask = paint(edge);
    QImage edgeInvert = edgeMask;
    edgeInvert.invertPixels();
    const bool ok = save(radialMask, folder, "radialMask.png") && save(paint(linear), folder, "linearMask.png")
        && save(paint(gradient), folder, "gradientMask.png") && save(edgeMask, folder, "edgeMask.png")
        && save(radialMask.scaled(256, 192, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), folder,
                "radialMaskPreview.png")
        && save(radialInvert, folder, "radialMaskInvert.png") && save(edgeInvert, folder, "edgeMaskInvert.png");
    if (!ok)
        return 1;
    if (FILE* stamp = std::fopen(argv[2], "w"))
        std::fclose(stamp);
    return 0;
}
