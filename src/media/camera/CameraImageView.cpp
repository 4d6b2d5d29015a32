// See CameraImageView.h.
#include "media/camera/CameraImageView.h"

#include "media/camera/CameraCaptureLogic.h"

#include <QMouseEvent>
#include <QPainter>

CameraImageView::CameraImageView(ContentMode mode, QWidget* parent) : QWidget(parent), mode_(mode)
{
    // Tells Qt not to clear the background first, so paintEvent has to cover the whole widget
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CameraImageView::setImage(const QImage& image)
{
    image_ = image;
    update();
}

QRectF CameraImageView::imageRect() const
{
    if (image_.isNull())
        return QRectF(rect());
    if (mode_ == ContentMode::aspectFill)
        return camera_logic::aspectFillRect(QSizeF(image_.size()), QSizeF(size()));
    // The fitted picture is centred between bars: 400 by 300 in a 200 by 200 widget becomes 200 by
    // 150, starting at y = 25.
    QSizeF fitted = QSizeF(image_.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
    return QRectF(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
}

void CameraImageView::setTapHandler(std::function<void(const QPointF&)> handler) { tapHandler_ = std::move(handler); }

void CameraImageView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Runs before the null check, so a view without an image is black and not left with stale
    // pixels.
    painter.fillRect(rect(), Qt::black);
    if (image_.isNull())
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setClipRect(rect());
    painter.drawImage(imageRect(), image_);
}

void CameraImageView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    pressed_ = true;
    // Remembered for the release, which both measures the movement and reports this point.
    pressedAt_ = event->position();
}

void CameraImageView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!pressed_ || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    pressed_ = false;
    const QPointF moved = event->position() - pressedAt_;
    // The distance is the sum of both axes: a move of (5, 3) is 8 and still a tap, (6, 3) is 9 and
    // is dropped. The handler gets the point of the press, so a small slip doesn't shift the
    // target.
    if (tapHandler_ && moved.manhattanLength() <= 8.0)
        tapHandler_(pressedAt_);
}
