// One of an element's five handles: a small picture on a corner of the
// element's picture that takes the mouse. A drag on the rotate or shadow
// handle is a pan (press begins it, moves change it, release ends it; a lost
// mouse grab cancels it); a click on the close or flip handle is a tap (the
// release must fall on the handle). The centre handle takes no input. The
// handle turns what it sees into the element's handler calls; the element
// does the rest.
#pragma once

#include "canvas/element/ElementGeometry.h"
#include "canvas/view/CanvasImageView.h"

class ElementView;

class ElementHandleView : public CanvasImageView {
    Q_OBJECT
public:
    ElementHandleView(ElementView* element, ElementHandler handler);

    ElementHandler handler() const { return handler_; }
    // Whether the handle is a drag (rotate, shadow) rather than a tap.
    bool isPan() const { return handler_ == ElementHandler::rotate || handler_ == ElementHandler::shadow; }

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    bool sceneEvent(QEvent* event) override;

private:
    // The scene point in the element's superview (rotate) or in the element
    // itself (shadow); nothing when the mapping cannot be inverted.
    std::optional<QPointF> locate(const QPointF& scenePos) const;
    void report(ElementGesturePhase phase, const QPointF& scenePos);
    void cancel();

    ElementView* element_;
    ElementHandler handler_;
    bool tracking_ = false;
    QPointF lastPoint_;
};
