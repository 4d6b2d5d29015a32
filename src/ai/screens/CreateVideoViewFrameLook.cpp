/*
 * Draws a widget through a software blur and an opacity factor, as a graphics effect. The setters
 * store clamped values and request a repaint. On repaint, the draw step grabs the source as a
 * padded pixmap, blurs a copy on the CPU and paints it back at the reduced opacity. With no blur
 * and full opacity it passes the source straight through.
 */
#include "ai/screens/CreateVideoViewFrameLook.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

CreateVideoViewFrameLook::CreateVideoViewFrameLook(QObject* parent) : QGraphicsEffect(parent) {}

void CreateVideoViewFrameLook::setBlurRadius(double radius)
{
    // Clamping comes before the comparison, so a negative radius on an unblurred effect counts as
    // no change.
    radius = std::max(0.0, radius);
    if (radius == blurRadius_)
        return;
    blurRadius_ = radius;
    // The padding depends on the radius, so the cached bounds must be renewed; opacity leaves them
    // alone.
    updateBoundingRect();
    update();
}

void CreateVideoViewFrameLook::setOpacity(double opacity)
{
    opacity = std::clamp(opacity, 0.0, 1.0);
    if (opacity == opacity_)
        return;
    opacity_ = opacity;
    update();
}

QRectF CreateVideoViewFrameLook::boundingRectFor(const QRectF& rect) const
{
    // A radius of 3 gives a margin of 6, which matches the reach of three box passes of half-width
    // 2.
    const double grow = std::ceil(blurRadius_ * 2);
    return rect.adjusted(-grow, -grow, grow, grow);
}

namespace {

// One box pass of half-width `r` along rows (or columns), on premultiplied ARGB.
void boxPass(std::vector<float>& data, int width, int height, int r, bool rows)
{
    const int lines = rows ? height : width;
    const int length = rows ? width : height;
    std::vector<float> line(size_t(length) * 4);
    const float scale = 1.0f / float(2 * r + 1);
    for (int l = 0; l < lines; ++l) {
        auto at = [&](int i) -> float* {
            const int x = rows ? i : l, y = rows ? l : i;
            return &data[(size_t(y) * width + x) * 4];
        };
        // Results overwrite the image in place, so the window must read from this untouched copy.
        for (int i = 0; i < length; ++i)
            std::copy_n(at(i), 4, &line[size_t(i) * 4]);
        float sum[4] = {0, 0, 0, 0};
        // Pixels beyond the ends count as transparent, so content touching the image edge fades
        // there.
        auto value = [&](int i, int c) { return (i < 0 || i >= length) ? 0.0f : line[size_t(i) * 4 + c]; };
        for (int i = -r; i <= r; ++i)
            for (int c = 0; c < 4; ++c)
                sum[c] += value(i, c);
        for (int i = 0; i < length; ++i) {
            float* out = at(i);
            for (int c = 0; c < 4; ++c) {
                out[c] = sum[c] * scale;
                // Slides the window by one pixel, so the cost per pixel doesn't grow with r. With
                // r = 1, a lone 90 becomes 30, 30, 30.
                sum[c] += value(i + r + 1, c) - value(i - r, c);
            }
        }
    }
}

} // namespace

QImage CreateVideoViewFrameLook::blurred(const QImage& image, double radius)
{
    if (image.isNull() || radius <= 0)
        return image;
    const QImage source = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int width = source.width(), height = source.height();
    std::vector<float> data(size_t(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            float* p = &data[(size_t(y) * width + x) * 4];
            p[0] = float(qRed(row[x]));
            p[1] = float(qGreen(row[x]));
            p[2] = float(qBlue(row[x]));
            p[3] = float(qAlpha(row[x]));
        }
    }
    // Three boxes of half-width r approximate a Gaussian of sigma r (roughly).
    const int r = std::max(1, int(std::lround(radius / 2)));
    for (int pass = 0; pass < 3; ++pass) {
        boxPass(data, width, height, r, true);
        boxPass(data, width, height, r, false);
    }
    QImage out(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const float* p = &data[(size_t(y) * width + x) * 4];
            const int a = std::clamp(int(std::lround(p[3])), 0, 255);
            // Premultiplied colour may not exceed its alpha, which separate rounding could
            // otherwise cause.
            auto channel = [a](float v) { return std::clamp(int(std::lround(v)), 0, a); };
            row[x] = qRgba(channel(p[0]), channel(p[1]), channel(p[2]), a);
        }
    }
    out.setDevicePixelRatio(image.devicePixelRatio());
    return out;
}

void CreateVideoViewFrameLook::draw(QPainter* painter)
{
    if (blurRadius_ <= 0 && opacity_ >= 1) {
        drawSource(painter);
        return;
    }
    QPoint offset;
    const QPixmap pixmap = sourcePixmap(Qt::DeviceCoordinates, &offset, QGraphicsEffect::PadToEffectiveBoundingRect);
    if (pixmap.isNull())
        return;
    // The pixmap is in device pixels, so the radius is scaled to match: 3 becomes 6 at a ratio of
    // 2.
    const QImage shown = blurred(pixmap.toImage(), blurRadius_ * pixmap.devicePixelRatio());
    painter->save();
    // The offset is in device coordinates, so the painter's own transform must not be applied
    // again.
    painter->setWorldTransform(QTransform());
    painter->setOpacity(painter->opacity() * opacity_);
    painter->drawImage(offset, shown);
    painter->restore();
}
