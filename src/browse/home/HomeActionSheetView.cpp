#include "browse/home/HomeActionSheetView.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegion>

HomeActionSheetView::HomeActionSheetView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("homeActionSheetView"));
}

void HomeActionSheetView::setCornerRadius(double radius)
{
    cornerRadius_ = radius;
    updateClip();
    update();
}

void HomeActionSheetView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateClip();
}

void HomeActionSheetView::updateClip()
{
    if (cornerRadius_ <= 0 || width() <= 0 || height() <= 0) {
        clearMask();
        return;
    }
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), cornerRadius_, cornerRadius_);
    setMask(QRegion(shape.toFillPolygon().toPolygon()));
}

void HomeActionSheetView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(28, 26, 38));
    painter.drawRoundedRect(QRectF(rect()), cornerRadius_, cornerRadius_);
}
