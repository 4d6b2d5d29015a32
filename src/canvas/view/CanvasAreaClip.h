// The canvas shows only inside its own area: the part of the canvas host
// that the bars lying over it (toolbars, tool strips, category bars, the
// scene toolbar) leave free. The photo and its elements may reach past the
// photo anywhere inside that area, but nothing of the canvas draws under a
// bar, even where the bar itself is see-through.
//
// The clip is the host viewport's mask, so it holds for what the screen
// shows only; snapshots and exports render the canvas tree on their own and
// are not cut by it. The bars are watched: whenever one moves, resizes,
// shows or hides, the area follows.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>

class CanvasHost;

namespace canvas_area {

// The free area of a host of `host` (its own coordinates) under bars of the
// given rectangles (the same coordinates). Each bar cuts the area from the
// side it lies on: a bar at least half as wide as the host is a horizontal
// bar and cuts from the top when its middle lies in the upper half, from
// the bottom otherwise; a narrower bar is a strip and cuts from the right
// when its middle lies in the right half, from the left otherwise. Bars
// that miss the host cut nothing. Empty when nothing is left.
QRect freeArea(const QRect& host, const QList<QRect>& bars);

} // namespace canvas_area

class CanvasAreaClip : public QObject {
    Q_OBJECT
public:
    // Clips `host` to what `bars` leave free; the bars are siblings of the
    // host or lie anywhere in its window. Owned by the host.
    CanvasAreaClip(CanvasHost* host, const QList<QWidget*>& bars);

    // The area the canvas shows in now, in the host's coordinates.
    QRect area() const { return area_; }
    // Works the area out again from the bars as they stand.
    void refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<CanvasHost> host_;
    QList<QPointer<QWidget>> bars_;
    QRect area_;
};
