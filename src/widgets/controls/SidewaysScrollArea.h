// A strip that scrolls only sideways, inside a page that scrolls up and
// down: a sideways turn (a trackpad's sideways swipe, or Shift with the
// wheel) moves the strip, while an up-and-down turn goes on to the page, so
// the wheel over a strip scrolls the page as it does everywhere else on it.
// At either end of the strip a sideways turn goes on to the page as well.
#pragma once

#include <QScrollArea>

class QScrollBar;
class QWheelEvent;

class SidewaysScrollArea : public QScrollArea {
public:
    using QScrollArea::QScrollArea;

    // Moves `bar` by the sideways part of `event`; whether the strip took the
    // turn (false: the turn is up-and-down, or the strip is at its end).
    static bool scrollSideways(QScrollBar* bar, const QWheelEvent* event);

protected:
    void wheelEvent(QWheelEvent* event) override;
};
