/*
 * Turns the mouse events on one handle into calls on its element. For rotate and shadow, press,
 * move and release pass through report(), which maps the scene point with locate() and calls the
 * matching gesture handler; close and flip wait for the release. tracking_ is the gate between
 * events, and lastPoint_ carries the last mapped point from one event to the next.
 */
#include "canvas/element/ElementHandleView.h"

#include "canvas/element/ElementView.h"

#include <QCursor>
#include <QGraphicsSceneMouseEvent>

ElementHandleView::ElementHandleView(ElementView* element, ElementHandler handler)
    : CanvasImageView(nullptr), element_(element), handler_(handler)
{
    setContentMode(ContentMode::scaleAspectFit);
    // Handles stay whole where the element reaches past the photo.
    setDrawsPastScreenClip(true);
    if (handler == ElementHandler::center) {
        setUserInteractionEnabled(false);
        setAcceptedMouseButtons(Qt::NoButton);
        return;
    }
    setAcceptedMouseButtons(Qt::LeftButton);
    switch (handler) {
    case ElementHandler::rotate:
        setCursor(Qt::SizeFDiagCursor);
        break;
    case ElementHandler::shadow:
        setCursor(Qt::SizeBDiagCursor);
        break;
    default:
        setCursor(Qt::PointingHandCursor);
        break;
    }
}

std::optional<QPointF> ElementHandleView::locate(const QPointF& scenePos) const
{
    // Only the shadow drag works in the element's own space.
    const CanvasView* space = handler_ == ElementHandler::shadow ? static_cast<const CanvasView*>(element_)
                                                                 : element_->superview();
    // Without a superview the scene point is used as it is.
    if (!space)
        return scenePos;
    bool invertible = false;
    const QTransform fromScene = space->sceneTransform().inverted(&invertible);
    if (!invertible)
        return std::nullopt;
    return fromScene.map(scenePos);
}

void ElementHandleView::report(ElementGesturePhase phase, const QPointF& scenePos)
{
    const std::optional<QPointF> point = locate(scenePos);
    if (!point) {
        // No place to measure the drag in: end it as a cancel.
        if (phase != ElementGesturePhase::began)
            cancel();
        // This covers a failed press too: the element was not told of a beginning, so no change or
        // end may follow.
        tracking_ = false;
        return;
    }
    if (handler_ == ElementHandler::rotate) {
        element_->handleRotateGesture(phase, *point);
    } else {
        // The shadow handler takes the movement since the last change.
        const QPointF translation = phase == ElementGesturePhase::began ? QPointF() : *point - lastPoint_;
        element_->handleShadowGesture(phase, translation);
    }
    // Stored after the call, so shadow movements are steps: a press at x 10 and moves to 14 and 19
    // send 4, then 5.
    lastPoint_ = *point;
}

void ElementHandleView::cancel()
{
    // A cancel may come when no new point can be mapped, so rotate gets the last good one.
    if (handler_ == ElementHandler::rotate)
        element_->handleRotateGesture(ElementGesturePhase::cancelled, lastPoint_);
    else if (handler_ == ElementHandler::shadow)
        element_->handleShadowGesture(ElementGesturePhase::cancelled, QPointF());
}

void ElementHandleView::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    // Set before report(), which may clear it again when the point cannot be mapped.
    tracking_ = true;
    if (isPan())
        report(ElementGesturePhase::began, event->scenePos());
}

void ElementHandleView::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    if (!tracking_)
        return;
    if (isPan())
        report(ElementGesturePhase::changed, event->scenePos());
}

void ElementHandleView::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    if (!tracking_)
        return;
    // Cleared before anything is reported: Qt releases the mouse grab after this event, and
    // sceneEvent() would otherwise take that for a lost grab and cancel a finished drag.
    tracking_ = false;
    if (isPan()) {
        report(ElementGesturePhase::ended, event->scenePos());
        return;
    }
    // A tap: the release falls on the handle.
    if (!contains(event->pos()))
        return;
    if (handler_ == ElementHandler::close)
        element_->handleCloseGesture();
    else if (handler_ == ElementHandler::flip)
        element_->handleFlipGesture();
}

bool ElementHandleView::sceneEvent(QEvent* event)
{
    // The grab went elsewhere before the release: the drag is cancelled.
    if (event->type() == QEvent::UngrabMouse && tracking_) {
        tracking_ = false;
        cancel();
    }
    return CanvasImageView::sceneEvent(event);
}
