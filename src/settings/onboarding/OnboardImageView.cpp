/*
 * Paints a stored image at the largest size that fits the view with its proportions kept.
 */
#include "settings/onboarding/OnboardImageView.h"

#include <QPainter>

OnboardImageView::OnboardImageView(QWidget* parent) : QWidget(parent) {}

void OnboardImageView::setImage(const QImage& image)
{
    image_ = image;
    update();
}

// A 4000 × 3000 picture in a 560 × 300 view scales to 400 × 300 and starts at x = (560 - 400) / 2
// = 80.
QRectF OnboardImageView::fittedRect(const QSizeF& picture, const QSizeF& size)
{
    if (picture.isEmpty() || size.isEmpty())
        return {};
    const QSizeF fitted = picture.scaled(size, Qt::KeepAspectRatio);
    return QRectF(QPointF((size.width() - fitted.width()) / 2, (size.height() - fitted.height()) / 2), fitted);
}

void OnboardImageView::paintEvent(QPaintEvent*)
{
    if (image_.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(fittedRect(QSizeF(image_.size()), QSizeF(size())), image_);
}
