#include "RenderPlaceholder.h"

#include <QPainter>
#include <QRadialGradient>

#include <cmath>
#include <cstdint>

namespace painters {

QImage renderPlaceholder(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(10, 10, 16));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setCompositionMode(QPainter::CompositionMode_Plus);

    // Clouds: centre (fractions of the size), radius (fraction of the
    // shorter side), colour. Additive, so where they meet they mix.
    struct Cloud {
        double x, y, r;
        QColor colour;
    };
    const Cloud clouds[] = {
        {0.28, 0.30, 0.55, QColor(70, 40, 140)},  {0.75, 0.28, 0.45, QColor(20, 80, 130)},
        {0.62, 0.72, 0.55, QColor(120, 30, 90)},  {0.22, 0.78, 0.40, QColor(20, 90, 90)},
        {0.50, 0.50, 0.30, QColor(60, 60, 110)},
    };
    const double side = std::min(width, height);
    for (const Cloud& cloud : clouds) {
        const QPointF centre(cloud.x * width, cloud.y * height);
        QRadialGradient gradient(centre, cloud.r * side);
        QColor inner = cloud.colour;
        QColor outer = cloud.colour;
        outer.setAlpha(0);
        gradient.setColorAt(0.0, inner);
        gradient.setColorAt(0.55, QColor(inner.red() / 3, inner.green() / 3, inner.blue() / 3));
        gradient.setColorAt(1.0, outer);
        painter.fillRect(image.rect(), gradient);
    }

    // A fine, fixed speckle of faint stars (a small integer hash, so every
    // build draws the same picture).
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    std::uint32_t state = 0x9E3779B9u;
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    const int stars = width * height / 2600;
    for (int i = 0; i < stars; ++i) {
        const double x = double(next() % std::uint32_t(width));
        const double y = double(next() % std::uint32_t(height));
        const int alpha = 40 + int(next() % 120);
        const double r = 0.4 + double(next() % 100) / 100.0;
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, alpha));
        painter.drawEllipse(QPointF(x, y), r, r);
    }

    // A soft vignette keeps the eye in the middle.
    QRadialGradient vignette(QPointF(width / 2.0, height / 2.0), side * 0.75);
    vignette.setColorAt(0.6, QColor(0, 0, 0, 0));
    vignette.setColorAt(1.0, QColor(0, 0, 0, 170));
    painter.fillRect(image.rect(), vignette);
    return image;
}

} // namespace painters
