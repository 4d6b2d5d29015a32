#include "editor/panels/LayerDragSnapshot.h"

#include "widgets/feedback/helpers/ViewHelpers.h"

#include <QPainter>

#include <cmath>

LayerDragSnapshot::LayerDragSnapshot(const QImage& picture, const QSizeF& pointSize, QWidget* parent)
    : QWidget(parent),
      picture_(picture),
      pointSize_(pointSize)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    ViewHelpers::Layer* layer = ViewHelpers::layer(this);
    layer->setAttribute(Qt::WA_TransparentForMouseEvents);
    layer->setCornerRadius(0);
    layer->setShadowOffset(QPointF(-5, 0));
    layer->setShadowRadius(5);
    layer->setShadowOpacity(0.4);
    place();
}

void LayerDragSnapshot::setCenter(const QPointF& center)
{
    center_ = center;
    place();
}

void LayerDragSnapshot::setScale(double scale)
{
    scale_ = scale;
    place();
}

void LayerDragSnapshot::place()
{
    const QSizeF size = pointSize_ * scale_;
    const QPointF topLeft = center_ - QPointF(size.width() / 2, size.height() / 2);
    setGeometry(QRect(QPoint(int(std::lround(topLeft.x())), int(std::lround(topLeft.y()))),
                      QSize(int(std::lround(size.width())), int(std::lround(size.height())))));
}

void LayerDragSnapshot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(rect()), picture_);
}
