// Opacity and centre transform of a view, drawn as a graphics effect.
#include "widgets/feedback/helpers/LayerEffect.h"

#include <QPainter>
#include <QWidget>

#include <cmath>

namespace feedback_detail {

LayerEffect::LayerEffect(QObject* parent)
    : QGraphicsEffect(parent)
{
}

void LayerEffect::setOpacity(double opacity)
{
    if (opacity_ == opacity)
        return;
    opacity_ = opacity;
    update();
}

void LayerEffect::setScale(double sx, double sy)
{
    if (scaleX_ == sx && scaleY_ == sy)
        return;
    scaleX_ = sx;
    scaleY_ = sy;
    updateBoundingRect();
    update();
}

void LayerEffect::setRotation(double radians)
{
    if (rotation_ == radians)
        return;
    rotation_ = radians;
    updateBoundingRect();
    update();
}

LayerEffect* LayerEffect::of(QWidget* widget)
{
    if (auto* existing = qobject_cast<LayerEffect*>(widget->graphicsEffect()))
        return existing;
    auto* effect = new LayerEffect(widget);
    widget->setGraphicsEffect(effect);
    return effect;
}

QRectF LayerEffect::boundingRectFor(const QRectF& rect) const
{
    if (isIdentity())
        return rect;
    // Room for the largest of the scales and any turn.
    const double grow = std::max({scaleX_, scaleY_, 1.0}) * (rotation_ != 0.0 ? 1.5 : 1.0);
    const QPointF centre = rect.center();
    return QRectF(centre.x() - rect.width() * grow / 2, centre.y() - rect.height() * grow / 2,
                  rect.width() * grow, rect.height() * grow);
}

void LayerEffect::draw(QPainter* painter)
{
    if (opacity_ <= 0.0)
        return;
    if (opacity_ >= 1.0 && isIdentity()) {
        drawSource(painter);
        return;
    }
    QPoint offset;
    const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    if (pixmap.isNull())
        return;
    const QRectF source(offset, pixmap.deviceIndependentSize());
    painter->save();
    painter->setOpacity(painter->opacity() * opacity_);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    const QPointF centre = sourceBoundingRect(Qt::LogicalCoordinates).center();
    painter->translate(centre);
    painter->rotate(rotation_ * 180.0 / M_PI);
    painter->scale(scaleX_, scaleY_);
    painter->translate(-centre);
    painter->drawPixmap(source.topLeft(), pixmap);
    painter->restore();
}

} // namespace feedback_detail
