// See BrushCircleView.h.
#include "canvas/mask/BrushCircleView.h"

#include <QPainter>

#include <algorithm>

BrushCircleView::BrushCircleView(double radius, double lineWidth, QGraphicsItem* parent)
    : CanvasView(parent), radius_(std::max(0.0, radius)), lineWidth_(lineWidth)
{
    // The circle is centred on the bounds' origin, so the view's centre is
    // the circle's; the bounds leave room for the line.
    const double extent = radius_ + lineWidth_;
    setBounds(QRectF(-extent, -extent, 2 * extent, 2 * extent));
    setUserInteractionEnabled(false);
    // The cursor shows wherever the pointer is, on the photo or beside it.
    setDrawsPastScreenClip(true);
}

void BrushCircleView::drawContent(QPainter* painter)
{
    if (!(lineWidth_ > 0))
        return;
    QPen pen(Qt::white, lineWidth_);
    pen.setJoinStyle(Qt::RoundJoin);
    // Qt measures dashes in line widths.
    pen.setDashPattern({dashOn / lineWidth_, dashOff / lineWidth_});
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawEllipse(QPointF(0, 0), radius_, radius_);
    painter->restore();
}
