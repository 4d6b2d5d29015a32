// Kinetic scroll view over QScroller.
#include "widgets/controls/KineticScrollView.h"

#include <QScrollEvent>
#include <QScrollPrepareEvent>
#include <QScrollerProperties>

KineticScrollView::KineticScrollView(QWidget* parent)
    : QWidget(parent)
{
    QScroller::grabGesture(this, QScroller::LeftMouseButtonGesture);
    QScroller* kinetic = QScroller::scroller(this);
    QScrollerProperties properties = kinetic->scrollerProperties();
    // Content no taller than the view does not move up and down at all.
    properties.setScrollMetric(QScrollerProperties::VerticalOvershootPolicy,
                               QVariant::fromValue(QScrollerProperties::OvershootWhenScrollable));
    properties.setScrollMetric(QScrollerProperties::HorizontalOvershootPolicy,
                               QVariant::fromValue(QScrollerProperties::OvershootWhenScrollable));
    // scrollerProperties() returned a copy, so the changed policies take effect only once they are
    // set back.
    kinetic->setScrollerProperties(properties);
    connect(kinetic, &QScroller::stateChanged, this, &KineticScrollView::onStateChanged);
}

// The const overload of QScroller::scroller returns a const scroller, hence the cast.
QScroller* KineticScrollView::scroller() const { return QScroller::scroller(const_cast<KineticScrollView*>(this)); }

// The rectangle holds offsets, not content: its origin is the smallest offset and its size the
// travel. Content 1000 high with insets 20 above and 10 below in a view 400 high gives y from -20
// with a height of 630, so up to 610. Content that fits has no travel and rests at minus the
// leading inset.
QRectF KineticScrollView::offsetRange() const
{
    const double width = contentSize_.width() + inset_.left() + inset_.right() - this->width();
    const double height = contentSize_.height() + inset_.top() + inset_.bottom() - this->height();
    return QRectF(-inset_.left(), -inset_.top(), std::max(0.0, width), std::max(0.0, height));
}

void KineticScrollView::setContentOffset(const QPointF& offset)
{
    // The offset is stored unclamped, since overshooting passes through here too. It is set before
    // the children are updated and didScroll is sent, so both see the new value.
    offset_ = offset;
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        child->update();
    emit didScroll();
}

bool KineticScrollView::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::ScrollPrepare: {
        auto* prepare = static_cast<QScrollPrepareEvent*>(event);
        // QScroller asks this before it starts scrolling; without the accept it would not start.
        prepare->setViewportSize(QSizeF(size()));
        prepare->setContentPosRange(offsetRange());
        prepare->setContentPos(offset_);
        prepare->accept();
        return true;
    }
    case QEvent::Scroll: {
        auto* scroll = static_cast<QScrollEvent*>(event);
        // QScroller keeps the position within the range and reports the overshoot apart: 610 with
        // an overshoot of 15 gives the offset 625.
        setContentOffset(scroll->contentPos() + scroll->overshootDistance());
        return true;
    }
    default:
        return QWidget::event(event);
    }
}

void KineticScrollView::onStateChanged(QScroller::State state)
{
    const QScroller::State previous = state_;
    // Stored before any signal, so isDragging() and isDecelerating() already answer for the new
    // state inside a connected slot.
    state_ = state;
    if (state == previous)
        return;
    if (state == QScroller::Dragging) {
        emit willBeginDragging();
        return;
    }
    if (previous == QScroller::Dragging) {
        emit didEndDragging(state == QScroller::Scrolling);
        return;
    }
    // The moving content stopped, by itself or under a new touch.
    if (previous == QScroller::Scrolling)
        emit didEndDecelerating();
}
