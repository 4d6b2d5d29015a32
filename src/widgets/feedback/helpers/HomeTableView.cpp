// Table with rounded corners.
#include "widgets/feedback/helpers/HomeTableView.h"

#include <QPainterPath>
#include <QRegion>

HomeTableView::HomeTableView(QWidget* parent)
    : QTableView(parent)
{
}

void HomeTableView::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    // A mask is a fixed region, so it is rebuilt on each resize. Clicks in the cut corners miss
    // the table.
    setMask(QRegion(path.toFillPolygon().toPolygon()));
}
