#include "editor/panels/LayerPictureButton.h"

#include "editor/panels/CellImageView.h"

#include <QPainter>

LayerPictureButton::LayerPictureButton(const QImage& picture, QWidget* parent)
    : QAbstractButton(parent),
      picture_(picture)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

void LayerPictureButton::paintEvent(QPaintEvent*)
{
    if (picture_.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(CellImageView::imageRect(picture_.size(), rect(), CellImageView::ContentMode::aspectFit),
                      picture_);
}
