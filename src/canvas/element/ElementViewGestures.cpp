// The element's gesture handlers: move, rotate and scale, shadow drag, flip,
// close and tap. Each changes the view at once; a drag's end records the
// state before the delegate hears of it, the close reports first and records
// the removal afterwards. Cancelled drags change nothing further and record
// nothing.
#include "canvas/element/ElementView.h"

#include "canvas/element/ElementDelegate.h"
#include "canvas/view/CanvasImageView.h"
#include "model/ElementStateStore.h"
#include "model/OEElementProperties.h"

#include <cmath>

// Also called after a finished rotate or shadow drag and after a flip, so the delegate hears a tap
// following those gestures too.
void ElementView::reportTap()
{
    if (delegate)
        delegate->elementDidTap(this);
}

void ElementView::handleMoveGesture(ElementGesturePhase phase, const QPointF& t)
{
    if (!gesturesAllowed())
        return;
    switch (phase) {
    case ElementGesturePhase::began:
        beginningPoint = t;
        beginningCenter = center();
        if (delegate)
            delegate->elementDidBeginMoving(this);
        break;
    case ElementGesturePhase::changed:
        // Measured from the start of the drag, not from the last change, so errors don't add up.
        // With the centre at (100, 100) and a touch that went from (40, 50) to (55, 45), the new
        // centre is (115, 95).
        setCenter(beginningCenter + (t - beginningPoint));
        if (delegate)
            delegate->elementDidChangeMoving(this);
        break;
    case ElementGesturePhase::ended:
        // The release point may differ from the last change, so it is applied before the state is
        // captured.
        setCenter(beginningCenter + (t - beginningPoint));
        captureElementState(false);
        if (delegate)
            delegate->elementDidEndMoving(this);
        break;
    case ElementGesturePhase::cancelled:
        break;
    }
}

void ElementView::handleRotateGesture(ElementGesturePhase phase, const QPointF& t)
{
    if (!gesturesAllowed())
        return;
    const QPointF d = t - center();
    const float touchAngle = std::atan2(float(d.y()), float(d.x()));
    switch (phase) {
    case ElementGesturePhase::began:
        // The angle between the touch and the element's current rotation, kept so the element
        // doesn't jump when grabbed. A touch at 45° on an unrotated element stores 45°; moving it
        // to 75° then turns the element by 30°. The code works in radians.
        deltaAngle = double(touchAngle) - element_geometry::transformAngle(transform().m11(), transform().m12());
        initialBounds = bounds();
        initialDistance = std::hypot(d.x(), d.y());
        if (delegate)
            delegate->elementDidBeginRotating(this);
        break;
    case ElementGesturePhase::changed: {
        // With rotation disabled the same drag still resizes.
        if (ep->enableRotate)
            setTransform(QTransform().rotateRadians(double(touchAngle - float(deltaAngle))));
        // A drag that began on the centre has no distance to scale by.
        const double ratio = initialDistance > 0 ? std::hypot(d.x(), d.y()) / initialDistance : 1.0;
        // The factor applies to the bounds at the drag's start, so elementScale is relative to
        // that drag and not to the original size. When resizeFactor returns nothing, size and
        // elementScale stay as they were.
        if (const std::optional<double> factor =
                element_geometry::resizeFactor(ratio, minimumSize(), initialBounds.size())) {
            elementScale = *factor;
            setBounds(QRectF(initialBounds.topLeft(), initialBounds.size() * *factor));
        }
        setNeedsDisplay();
        // Both hang on the picture's edge, so they are laid out after the new bounds are set.
        layoutReflection();
        layoutShadow();
        setOutlineBorderColor(originalBorderColor);
        if (contentView)
            contentView->setBorderWidth(1);
        if (elementSource == ElementSource::video)
            followVideoFrame();
        if (delegate)
            delegate->elementDidChangeRotating(this);
        if (ep->groupID == 2)
            layoutFlarePieces(elementScale);
        break;
    }
    // Unlike a move, the release point is not applied here; the size and angle of the last change
    // stand and are what gets captured.
    case ElementGesturePhase::ended:
        if (ep->groupID == 2)
            layoutFlarePieces(elementScale);
        layoutReflection();
        layoutShadow();
        captureElementState(false);
        if (delegate)
            delegate->elementDidEndRotating(this);
        reportTap();
        break;
    case ElementGesturePhase::cancelled:
        break;
    }
}

void ElementView::handleShadowGesture(ElementGesturePhase phase, const QPointF& translation)
{
    if (!gesturesAllowed() || !hasShadow)
        return;
    switch (phase) {
    case ElementGesturePhase::began:
        if (delegate)
            delegate->elementDidBeginShadow(this);
        break;
    case ElementGesturePhase::changed:
        // The translation is only the step since the last change, so the warp builds on the value
        // already in `ep`. The flip state is passed because the shadow view is mirrored with the
        // picture.
        ep->shadowWarp = element_geometry::shadowWarpAfterDrag(ep->shadowWarp, translation, bounds().size(), isFlipped);
        renderShadow();
        if (delegate)
            delegate->elementDidChangeShadow(this);
        break;
    case ElementGesturePhase::ended:
        renderShadow();
        captureElementState(false);
        if (delegate)
            delegate->elementDidEndShadow(this);
        reportTap();
        break;
    case ElementGesturePhase::cancelled:
        break;
    }
}

void ElementView::handleFlipGesture()
{
    if (!gesturesAllowed())
        return;
    // Toggled before flipContent, which captures the state but doesn't change this flag itself.
    isFlipped = !isFlipped;
    flipContent();
}

// Mirrors the subviews and leaves the element's own transform a plain rotation, which
// handleRotateGesture reads its angle from. Each call multiplies by -1 horizontally, so a second
// flip restores the first.
void ElementView::flipContent()
{
    const QTransform mirror = QTransform::fromScale(-1, 1);
    if (contentView)
        contentView->setTransform(contentView->transform() * mirror);
    // Copies the picture's transform instead of multiplying its own, so it has to follow the
    // picture's flip.
    if (elementSource == ElementSource::video && skyVideoView && contentView)
        skyVideoView->setTransform(contentView->transform());
    if (shadowView)
        shadowView->setTransform(shadowView->transform() * mirror);
    if (reflectionView)
        reflectionView->setTransform(reflectionView->transform() * mirror);
    captureElementState(false);
    reportTap();
}

void ElementView::handleCloseGesture() { closeElement(); }

// The view is hidden and marked deleted before the delegate is told, but not destroyed here. The
// element must outlive that call, because elementState is read after it; without a state there is
// nothing to remove from the store.
void ElementView::closeElement()
{
    if (!gesturesAllowed())
        return;
    setHidden(true);
    isDeleted = true;
    if (delegate)
        delegate->elementDidClose(this);
    if (elementState)
        elementStore().deleteState(*elementState, false);
}

void ElementView::handleTapGesture()
{
    // reportTap has no such check, so locked or non-editable elements are filtered out here.
    if (!gesturesAllowed())
        return;
    reportTap();
}
