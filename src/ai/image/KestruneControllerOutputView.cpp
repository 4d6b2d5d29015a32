/*
 * Paints one picture on a dark rounded panel and passes left clicks on to a callback. `setImage`
 * stores the picture with its mode, and `paintEvent` works out the scale from them on each
 * repaint, so a resize needs no extra step.
 */
#include "ai/image/KestruneControllerOutputView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr double kCornerRadius = 14;

} // namespace

KestruneControllerOutputView::KestruneControllerOutputView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("outputView"));
    // The corners outside the rounded clip stay unpainted, so Qt has to fill what lies behind
    // them.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void KestruneControllerOutputView::setImage(const QImage& image, ContentMode mode)
{
    image_ = image;
    mode_ = mode;
    // The cursor is decided here only, so `userInteractionEnabled` must be set before this call to
    // take effect on it.
    setCursor(userInteractionEnabled && !image.isNull() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

void KestruneControllerOutputView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    painter.setClipPath(clip);
    painter.fillRect(rect(), QColor(18, 18, 20));
    // The panel is already filled, so an empty view still shows it; returning here also avoids
    // dividing by a zero picture size.
    if (image_.isNull() || width() <= 0 || height() <= 0)
        return;
    const QSizeF area = size();
    const QSizeF picture = image_.size();
    const double sx = area.width() / picture.width();
    const double sy = area.height() / picture.height();
    // For a 100 × 100 picture in a 400 × 200 area, sx is 4 and sy is 2: fill draws 400 × 400 from
    // y = -100 and the clip cuts the excess, fit draws 200 × 200 from x = 100.
    const double scale = mode_ == ContentMode::aspectFill ? std::max(sx, sy) : std::min(sx, sy);
    const QSizeF drawn = picture * scale;
    const QRectF target(QPointF((area.width() - drawn.width()) / 2, (area.height() - drawn.height()) / 2), drawn);
    painter.drawImage(target, image_);
}

void KestruneControllerOutputView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && userInteractionEnabled && rect().contains(event->position().toPoint()) &&
        tapped) {
        tapped();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}
