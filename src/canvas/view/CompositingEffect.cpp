// See CompositingEffect.h.
#include "canvas/view/CompositingEffect.h"

#include <QPixmap>

CompositingEffect::CompositingEffect(QPainter::CompositionMode mode, QObject* parent)
    : QGraphicsEffect(parent), mode_(mode)
{
}

void CompositingEffect::setMode(QPainter::CompositionMode mode)
{
    if (mode == mode_)
        return;
    mode_ = mode;
    update();
}

void CompositingEffect::draw(QPainter* painter)
{
    if (mode_ == QPainter::CompositionMode_SourceOver) {
        drawSource(painter);
        return;
    }
    // The subtree at device resolution, so a full-size snapshot blends full
    // size pixels and the viewport blends screen pixels.
    QPoint offset;
    const QPixmap layer = sourcePixmap(Qt::DeviceCoordinates, &offset, QGraphicsEffect::NoPad);
    if (layer.isNull())
        return;
    painter->save();
    painter->setWorldTransform(QTransform());
    painter->setCompositionMode(mode_);
    painter->drawPixmap(offset, layer);
    painter->restore();
}
