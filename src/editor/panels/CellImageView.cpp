#include "editor/panels/CellImageView.h"

#include <QPainter>

#include <algorithm>

CellImageView::CellImageView(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void CellImageView::setImage(const QImage& image)
{
    image_ = image;
    tinted_ = QImage();
    update();
}

void CellImageView::setContentMode(ContentMode mode)
{
    contentMode_ = mode;
    update();
}

void CellImageView::setClipsToBounds(bool clips)
{
    clipsToBounds_ = clips;
    update();
}

void CellImageView::setBackgroundColour(std::optional<QColor> colour)
{
    background_ = colour;
    update();
}

void CellImageView::setBorder(double width, const QColor& colour)
{
    borderWidth_ = std::max(0.0, width);
    borderColour_ = colour;
    update();
}

void CellImageView::setAlpha(double alpha)
{
    alpha_ = std::clamp(alpha, 0.0, 1.0);
    update();
}

void CellImageView::setRendersAsTemplate(bool on)
{
    template_ = on;
    tinted_ = QImage();
    update();
}

void CellImageView::setTintColour(const QColor& colour)
{
    tint_ = colour;
    tinted_ = QImage();
    update();
}

QRectF CellImageView::imageRect(const QSizeF& imageSize, const QRectF& bounds, ContentMode mode)
{
    if (mode == ContentMode::scaleToFill || imageSize.isEmpty())
        return bounds;
    const QSizeF size = imageSize.scaled(bounds.size(), mode == ContentMode::aspectFit ? Qt::KeepAspectRatio
                                                                                       : Qt::KeepAspectRatioByExpanding);
    return QRectF(bounds.center().x() - size.width() / 2, bounds.center().y() - size.height() / 2, size.width(),
                  size.height());
}

void CellImageView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setOpacity(alpha_);
    if (background_)
        painter.fillRect(rect(), *background_);
    if (!image_.isNull()) {
        const QImage* source = &image_;
        if (template_) {
            if (tinted_.isNull()) {
                // The image's alpha, filled with the tint.
                tinted_ = QImage(image_.size(), QImage::Format_ARGB32_Premultiplied);
                tinted_.fill(tint_);
                QPainter mask(&tinted_);
                mask.setCompositionMode(QPainter::CompositionMode_DestinationIn);
                mask.drawImage(0, 0, image_);
            }
            source = &tinted_;
        }
        painter.save();
        if (clipsToBounds_)
            painter.setClipRect(rect());
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(imageRect(image_.size(), QRectF(rect()), contentMode_), *source);
        painter.restore();
    }
    if (borderWidth_ > 0.0) {
        // The border lies inside the bounds, over the image.
        const double half = borderWidth_ / 2;
        painter.setPen(QPen(borderColour_, borderWidth_));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(rect()).adjusted(half, half, -half, -half));
    }
}
