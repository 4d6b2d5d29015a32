#include "widgets/controls/SidewaysScrollArea.h"

#include <QScrollBar>
#include <QWheelEvent>

#include <cstdlib>

void SidewaysScrollArea::wheelEvent(QWheelEvent* event)
{
    const QPoint delta = event->pixelDelta().isNull() ? event->angleDelta() : event->pixelDelta();
    const int step = std::abs(delta.x()) >= std::abs(delta.y()) ? delta.x() : delta.y();
    QScrollBar* bar = horizontalScrollBar();
    const int before = bar->value();
    bar->setValue(before - step);
    if (bar->value() == before)
        event->ignore();
    else
        event->accept();
}
