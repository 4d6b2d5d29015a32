// See CanvasImageView.h.
#include "canvas/view/CanvasImageView.h"

#include <QPainter>

#include <cmath>

namespace {

// The screen draws a reduced copy once the image has more than this many
// source pixels per device pixel in both directions; below it, smooth
// sampling of the full image looks the same.
constexpr double kReduceAbove = 2.0;

} // namespace

CanvasImageView::CanvasImageView(QGraphicsItem* parent) : CanvasView(parent) {}

CanvasImageView::CanvasImageView(const QImage& image, QGraphicsItem* parent) : CanvasView(parent)
{
    setImage(image);
    setFrame(QRectF(QPointF(0, 0), image.deviceIndependentSize()));
}

void CanvasImageView::setImage(const QImage& image)
{
    image_ = image;
    reduced_ = QImage();
    reducedKey_ = 0;
    update();
}

void CanvasImageView::setContentMode(ContentMode mode)
{
    if (mode == contentMode_)
        return;
    contentMode_ = mode;
    update();
}

QRectF CanvasImageView::imageRect() const
{
    const QRectF area = bounds();
    if (image_.isNull() || area.isEmpty())
        return QRectF();
    if (contentMode_ == ContentMode::scaleToFill)
        return area;
    const QSizeF size = image_.deviceIndependentSize().scaled(area.size(), Qt::KeepAspectRatio);
    QRectF fitted(QPointF(0, 0), size);
    fitted.moveCenter(area.center());
    return fitted;
}

const QImage& CanvasImageView::reducedImage(const QSize& pixels)
{
    const qint64 key = image_.cacheKey() ^ (qint64(pixels.width()) << 32) ^ qint64(pixels.height());
    if (reduced_.isNull() || reducedKey_ != key || reduced_.size() != pixels) {
        reduced_ = image_.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        reducedKey_ = key;
    }
    return reduced_;
}

void CanvasImageView::drawContent(QPainter* painter)
{
    CanvasView::drawContent(painter);
    const QRectF target = imageRect();
    if (target.isEmpty())
        return;
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // Device pixels the image covers (the painter may scale, rotate, or draw
    // into a snapshot at a higher scale).
    const QTransform device = painter->deviceTransform();
    const double sx = std::hypot(device.m11(), device.m12());
    const double sy = std::hypot(device.m21(), device.m22());
    const QSize covered(int(std::ceil(target.width() * sx)), int(std::ceil(target.height() * sy)));
    if (covered.width() > 0 && covered.height() > 0 && image_.width() > kReduceAbove * covered.width() &&
        image_.height() > kReduceAbove * covered.height()) {
        const QImage& small = reducedImage(covered);
        painter->drawImage(target, small, QRectF(small.rect()));
        return;
    }
    painter->drawImage(target, image_, QRectF(image_.rect()));
}
