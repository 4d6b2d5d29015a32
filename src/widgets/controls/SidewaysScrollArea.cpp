/*
 * Turns sideways wheel movement, or vertical movement with Shift held, into steps of the
 * horizontal bar.
 */
#include "widgets/controls/SidewaysScrollArea.h"

#include <QScrollBar>
#include <QWheelEvent>

#include <cstdlib>

bool SidewaysScrollArea::scrollSideways(QScrollBar* bar, const QWheelEvent* event)
{
    const QPoint delta = event->pixelDelta().isNull() ? event->angleDelta() : event->pixelDelta();
    int step = 0;
    if (std::abs(delta.x()) > std::abs(delta.y()))
        step = delta.x();
    else if (event->modifiers() & Qt::ShiftModifier)
        step = delta.y();
    if (step == 0 || !bar)
        return false;
    const int before = bar->value();
    bar->setValue(before - step);
    // A bar already at its end does not move, so the event stays unaccepted and can go on to a
    // parent.
    return bar->value() != before;
}

void SidewaysScrollArea::wheelEvent(QWheelEvent* event)
{
    event->setAccepted(scrollSideways(horizontalScrollBar(), event));
}
