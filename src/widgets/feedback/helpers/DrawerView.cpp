// Panel with rounded top corners.
#include "widgets/feedback/helpers/DrawerView.h"

#include <QPainter>
#include <QRegion>

namespace {
constexpr double kRadius = 22;
}

DrawerView::DrawerView(QWidget* parent)
    : QWidget(parent)
{
    setGeometry(0, 0, 0, 0);
}

DrawerView::DrawerView(const QColor& backgroundColor, QWidget* parent)
    : DrawerView(parent)
{
    background_ = backgroundColor;
}

QPainterPath DrawerView::maskPath(const QSizeF& size)
{
    const double w = size.width();
    const double h = size.height();
    // Shrinks the radius so that the two arcs fit: a panel 30 wide and 100 high gets 15, one 100
    // wide and 10 high gets 10.
    const double r = std::min({kRadius, w / 2, h});
    QPainterPath path;
    path.moveTo(0, h);
    path.lineTo(0, r);
    // Qt measures angles counterclockwise from three o'clock, so 180 with a sweep of -90 runs from
    // the left edge up to the top edge.
    path.arcTo(QRectF(0, 0, 2 * r, 2 * r), 180, -90);
    path.lineTo(w - r, 0);
    path.arcTo(QRectF(w - 2 * r, 0, 2 * r, 2 * r), 90, -90);
    path.lineTo(w, h);
    path.closeSubpath();
    return path;
}

void DrawerView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // An empty size has no shape to cut, so the old mask is removed instead.
    if (width() > 0 && height() > 0)
        setMask(QRegion(maskPath(QSizeF(size())).toFillPolygon().toPolygon()));
    else
        clearMask();
}

void DrawerView::paintEvent(QPaintEvent*)
{
    if (background_.alpha() == 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Fills the same path that shapes the mask, so the two corners agree.
    painter.fillPath(maskPath(QSizeF(size())), background_);
}
