// See UnsplashPhotoPickerPreviewViewController.h.
#include "browse/explore/stockphotos/UnsplashPhotoPickerPreviewViewController.h"

#include <QPainter>

// Shows an image centred on black, sized so that its longer side is 480; an image of 1200 x 800
// gives a widget of 480 x 320.
UnsplashPhotoPickerPreviewViewController::UnsplashPhotoPickerPreviewViewController(QImage image, QWidget* parent)
    : QWidget(parent), image_(std::move(image))
{
    const QSize size = image_.size().scaled(QSize(480, 480), Qt::KeepAspectRatio);
    resize(size);
}

void UnsplashPhotoPickerPreviewViewController::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    // The fit is computed again because the presenter may resize the widget. In 480 x 480 that
    // image is drawn 320 high, starting at y = 80.
    const QSizeF fitted = QSizeF(image_.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted), image_);
}
