// See CanvasAreaClip.h.
#include "canvas/view/CanvasAreaClip.h"

#include "canvas/view/CanvasHost.h"

#include <QEvent>
#include <QRegion>

#include <algorithm>

namespace canvas_area {

// Each bar moves one edge inwards at most, and its side is judged against the whole host, not the
// area left so far, so the order of the bars does not matter. In a 400 × 300 host at (0, 0), a 400
// × 40 bar along the top sets `top` to 40 and a 40 × 200 strip at x 360 sets `right` to 360, which
// leaves 360 × 260 at (0, 40).
QRect freeArea(const QRect& host, const QList<QRect>& bars)
{
    // Edges as half-open coordinates: [left, right) × [top, bottom).
    int left = host.left();
    int top = host.top();
    int right = host.left() + host.width();
    int bottom = host.top() + host.height();
    const QPoint middle(host.left() + host.width() / 2, host.top() + host.height() / 2);
    for (const QRect& bar : bars) {
        const QRect cut = bar.intersected(host);
        if (cut.isEmpty())
            continue;
        // Added up by hand because QRect's right() and bottom() lie one less than the half-open
        // edges used here.
        const int barRight = cut.left() + cut.width();
        const int barBottom = cut.top() + cut.height();
        const QPoint barMiddle(cut.left() + cut.width() / 2, cut.top() + cut.height() / 2);
        if (2 * cut.width() >= host.width()) {
            if (barMiddle.y() < middle.y())
                top = std::max(top, barBottom);
            else
                bottom = std::min(bottom, cut.top());
        } else if (barMiddle.x() >= middle.x()) {
            right = std::min(right, cut.left());
        } else {
            left = std::max(left, barRight);
        }
    }
    if (right <= left || bottom <= top)
        return {};
    return QRect(left, top, right - left, bottom - top);
}

} // namespace canvas_area

CanvasAreaClip::CanvasAreaClip(CanvasHost* host, const QList<QWidget*>& bars) : QObject(host), host_(host)
{
    for (QWidget* bar : bars) {
        if (!bar)
            continue;
        bars_.append(bar);
        bar->installEventFilter(this);
    }
    if (host)
        host->installEventFilter(this);
    refresh();
}

void CanvasAreaClip::refresh()
{
    if (!host_)
        return;
    QList<QRect> shown;
    for (const QPointer<QWidget>& bar : std::as_const(bars_)) {
        // A bar counts while it would show with its window: hidden ones and
        // those inside a hidden parent leave the canvas alone.
        if (!bar || !bar->isVisibleTo(bar->window()))
            continue;
        // Bar and host are both mapped to their window, so the difference of the two origins is
        // the bar's place in host coordinates.
        const QPoint origin = bar->mapTo(bar->window(), QPoint(0, 0));
        const QPoint hostOrigin = host_->mapTo(host_->window(), QPoint(0, 0));
        shown.append(QRect(origin - hostOrigin, bar->size()));
    }
    const QRect area = canvas_area::freeArea(QRect(QPoint(0, 0), host_->size()), shown);
    // The mask test lets the first call through even when the area is empty and so equals the
    // initial `area_`; without it the one-pixel mask would not be set.
    if (area == area_ && !host_->viewport()->mask().isEmpty())
        return;
    area_ = area;
    // An empty region would lift the clip altogether: with no room left the
    // canvas keeps a single pixel.
    host_->viewport()->setMask(area.isEmpty() ? QRegion(0, 0, 1, 1) : QRegion(area));
}

bool CanvasAreaClip::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    // The two ToParent events report a bar shown or hidden while its window is not on screen,
    // which isVisibleTo() already takes into account.
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
        refresh();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
