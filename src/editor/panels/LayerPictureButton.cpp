#include "editor/panels/LayerPictureButton.h"

#include "editor/panels/CellImageView.h"

#include <QPainter>

#include <algorithm>

LayerPictureButton::LayerPictureButton(const QImage& picture, QWidget* parent)
    : QAbstractButton(parent),
      picture_(picture)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

void LayerPictureButton::setAlpha(double alpha)
{
    alpha = std::clamp(alpha, 0.0, 1.0);
    if (alpha == alpha_)
        return;
    alpha_ = alpha;
    update();
}

void LayerPictureButton::paintEvent(QPaintEvent*)
{
    if (picture_.isNull() || alpha_ <= 0.0)
        return;
    QPainter painter(this);
    painter.setOpacity(alpha_);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(CellImageView::imageRect(picture_.size(), rect(), CellImageView::ContentMode::aspectFit),
                      picture_);
}
