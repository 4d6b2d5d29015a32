// vl_explore_images: draws the explore screen's title picture,
// "title_big.png": the KESTRUNE word mark in a cyan-to-violet gradient with a
// soft glow, on a transparent ground. Deterministic: the same build always
// draws the same pixels.
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cstdio>

namespace {

// A box blur of the alpha-premultiplied picture, `radius` pixels, three
// passes (close to a Gaussian).
QImage blurred(const QImage& source, int radius)
{
    // Premultiplied pixels let the channels be averaged separately: a transparent neighbour adds
    // nothing to any sum, so the glow fades without a dark fringe. The conversion also guarantees
    // the 32-bit pixels that the QRgb cast below relies on.
    QImage image = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = image.width();
    const int h = image.height();
    QImage scratch(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int pass = 0; pass < 3; ++pass) {
        // The vertical run comes first, then the horizontal one. Each run reads `image` whole and
        // writes `scratch`, so no line averages values already blurred in the same run.
        for (int horizontal = 0; horizontal < 2; ++horizontal) {
            const int lines = horizontal ? h : w;
            const int length = horizontal ? w : h;
            for (int line = 0; line < lines; ++line) {
                auto at = [&](QImage& img, int i) -> QRgb& {
                    const int x = horizontal ? i : line;
                    const int y = horizontal ? line : i;
                    return reinterpret_cast<QRgb*>(img.scanLine(y))[x];
                };
                int sum[4] = {0, 0, 0, 0};
                auto add = [&](QRgb c, int sign) {
                    sum[0] += sign * qAlpha(c);
                    sum[1] += sign * qRed(c);
                    sum[2] += sign * qGreen(c);
                    sum[3] += sign * qBlue(c);
                };
                // Fills the window for pixel 0. Past either end the edge pixel is repeated: with
                // radius 9, the ten indices from -9 to 0 all read pixel 0.
                for (int i = -radius; i <= radius; ++i)
                    add(at(image, std::clamp(i, 0, length - 1)), 1);
                const int n = 2 * radius + 1;
                for (int i = 0; i < length; ++i) {
                    // The average is stored before the window slides. At i = 0 and radius 9 the
                    // sums cover -9 to 9, 19 samples; then index -9 leaves and index 10 enters.
                    // The cost per pixel therefore does not grow with the radius.
                    at(scratch, i) = qRgba(sum[1] / n, sum[2] / n, sum[3] / n, sum[0] / n);
                    add(at(image, std::clamp(i - radius, 0, length - 1)), -1);
                    add(at(image, std::clamp(i + radius + 1, 0, length - 1)), 1);
                }
            }
            // The result becomes the next run's source, which leaves the last one in `image`.
            std::swap(image, scratch);
        }
    }
    return image;
}

QImage titlePicture()
{
    const QSize size(1200, 300);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(150);
    font.setLetterSpacing(QFont::PercentageSpacing, 112);
    const QString word = QStringLiteral("KESTRUNE");

    QPainterPath path;
    path.addText(0, 0, font, word);
    const QRectF bounds = path.boundingRect();
    // The text was laid out from a baseline at 0,0, so its box lies mostly above the origin. This
    // moves the box's centre to 600,150, whatever size the font gave the word.
    path.translate(size.width() / 2.0 - bounds.center().x(), size.height() / 2.0 - bounds.center().y());

    // Taken after the move, so that the colours run from the word's left edge to its right edge in
    // picture coordinates.
    QLinearGradient gradient(path.boundingRect().topLeft(), path.boundingRect().topRight());
    gradient.setColorAt(0.0, QColor(90, 230, 255));
    gradient.setColorAt(0.5, QColor(150, 140, 255));
    gradient.setColorAt(1.0, QColor(230, 110, 255));

    QImage glow(size, QImage::Format_ARGB32_Premultiplied);
    glow.fill(Qt::transparent);
    {
        // The block ends this painter before the blur reads `glow`.
        QPainter p(&glow);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(path, gradient);
    }
    // Three passes of radius 9 can carry colour up to 27 pixels beyond the letters. The sharp
    // letters are then filled over this glow.
    QImage image = blurred(glow, 9);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(path, gradient);
    // A thin light edge on top of the letters.
    p.setPen(QPen(QColor(255, 255, 255, 150), 2.0));
    p.drawPath(path);
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    // Qt's fonts need the application object, so it must exist before titlePicture() lays out the
    // word.
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: vl_explore_images OUTPUT_DIR\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/title_big.png");
    if (!titlePicture().save(path)) {
        std::fprintf(stderr, "vl_explore_images: cannot write %s\n", qPrintable(path));
        return 1;
    }
    return 0;
}
