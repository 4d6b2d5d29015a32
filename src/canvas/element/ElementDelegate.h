// How an element view reports its gestures to the screen that owns it (the
// editor, or the mask editor). Every method takes the element view; a view
// without a delegate still changes itself and reports nothing. Drag ends
// arrive after the element has recorded its state, so the receiver always
// sees the finished undo step.
#pragma once

class ElementView;

class ElementDelegate {
public:
    virtual ~ElementDelegate() = default;

    virtual void elementDidBeginMoving(ElementView* element) = 0;
    virtual void elementDidChangeMoving(ElementView* element) = 0;
    virtual void elementDidEndMoving(ElementView* element) = 0;
    virtual void elementDidBeginRotating(ElementView* element) = 0;
    // The element turned or resized; also sent when a pinch resize ends.
    virtual void elementDidChangeRotating(ElementView* element) = 0;
    virtual void elementDidEndRotating(ElementView* element) = 0;
    virtual void elementDidClose(ElementView* element) = 0;
    // A tap on the element, a flip, or the end of a rotate or shadow drag.
    virtual void elementDidTap(ElementView* element) = 0;
    virtual void elementDidBeginShadow(ElementView* element) = 0;
    virtual void elementDidChangeShadow(ElementView* element) = 0;
    virtual void elementDidEndShadow(ElementView* element) = 0;
    // The element's mask changed. Optional: only the mask editor listens.
    virtual void elementMaskUpdate(ElementView* element) { (void)element; }
};
