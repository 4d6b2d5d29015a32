#include "browse/home/ProjectCellThumbnailView.h"

#include <QPainter>
#include <QPainterPath>

ProjectCellThumbnailView::ProjectCellThumbnailView(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ProjectCellThumbnailView::setImage(const QImage& image)
{
    image_ = image;
    update();
}

void ProjectCellThumbnailView::setCornerRadius(double radius)
{
    cornerRadius_ = std::max(0.0, radius);
    update();
}

QRectF ProjectCellThumbnailView::aspectFitRect(const QSizeF& imageSize, const QRectF& bounds)
{
    if (imageSize.isEmpty() || bounds.isEmpty())
        return {};
    const double scale = std::min(bounds.width() / imageSize.width(), bounds.height() / imageSize.height());
    const QSizeF size = imageSize * scale;
    return QRectF(bounds.center() - QPointF(size.width() / 2, size.height() / 2), size);
}

void ProjectCellThumbnailView::paintEvent(QPaintEvent*)
{
    if (image_.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    if (cornerRadius_ > 0) {
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), cornerRadius_, cornerRadius_);
        painter.setClipPath(clip);
    }
    painter.drawImage(aspectFitRect(QSizeF(image_.size()), QRectF(rect())), image_);
}
