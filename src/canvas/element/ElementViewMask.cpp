// An element's mask editing: the drawing view laid over its picture and the
// mask image view, painting on and off, the brush width that follows the
// element's scale, the dashed circle that previews it, and the strokes
// folded into the mask, each as one undo step.
//
// The mask has the point size of the element's picture; opaque mask pixels
// hide the picture. Erase strokes are painted red, restore strokes cyan.
#include "canvas/element/ElementView.h"

#include "canvas/element/ElementDelegate.h"
#include "canvas/mask/BrushCircleView.h"
#include "canvas/view/CanvasImageView.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/resources/Resources.h"
#include "platform/ui/DeviceIdiom.h"

#include <QPointer>

namespace {

bool tabletIdiom() { return platform::ui::currentIdiom() == platform::ui::DeviceIdiom::pad; }

// The width of a brush (or radius of its circle) for a slider value.
double brushExtent(double absoluteScale, double value)
{
    return absoluteScale * (value * 20 + 1) * (tabletIdiom() ? 2 : 1);
}

} // namespace

void ElementView::setupMaskViews()
{
    if (!contentView)
        return;
    // The drawing view lies exactly over the picture and follows it as the
    // element is resized, so a stroke lands on the picture pixels under it
    // whatever the picture's proportions.
    auto* draw = new PDLDrawView(contentView->frame());
    draw->setAutoresizingMask(AutoresizingFlag::flexibleWidth | AutoresizingFlag::flexibleHeight);
    draw->delegate = this;
    draw->allowedTouchTypes = {PDLDrawView::TouchType::finger, PDLDrawView::TouchType::pencil};
    draw->brush().color = Qt::red;
    draw->brush().width = maskSize * 20;
    draw->brush().opacity = maskOpacity;
    addSubview(draw);
    drawView = draw;

    auto* mask = new CanvasImageView();
    mask->setFrame(QRectF(0, 0, 100, 100));
    mask->setContentMode(CanvasImageView::ContentMode::scaleAspectFit);
    mask->setUserInteractionEnabled(false);
    mask->setAutoresizingMask(AutoresizingFlag::flexibleWidth | AutoresizingFlag::flexibleHeight);
    mask->setImage(platform::Resources::shared().image(QStringLiteral("blankMask100x100")));
    contentView->addSubview(mask);
    elementMaskView = mask;
    circleCenter = center();
}

void ElementView::setMaskEditMode(bool on)
{
    editMaskMode = on;
    setShowEditingCorners(!on);
    if (drawView) {
        drawView->setIsEnabled(on);
        drawView->setUserInteractionEnabled(on);
        drawView->setHidden(!on);
    }
    if (elementMaskView)
        elementMaskView->setHidden(true);
    if (!on)
        keepUnmaskedPicture(QImage());
}

double ElementView::updateBrushWidth()
{
    const double width = brushExtent(absoluteScale, maskSize);
    if (drawView)
        drawView->brush().width = width;
    return width;
}

void ElementView::setMaskSize(float value)
{
    maskSize = value;
    updateBrushWidth();
}

void ElementView::showBrushCircle(bool autoHide, float value)
{
    circleRadius = brushExtent(absoluteScale, value);
    circleCenter = QPointF(bounds().width() * 0.5, bounds().height() * 0.5);
    drawBrushCircle(circleCenter);
    if (dragCircleLayer)
        dragCircleLayer->setHidden(false);
    if (!autoHide)
        return;
    // Hides the circle shown now, even when a later call showed it again.
    QPointer<CanvasView> shown(dragCircleLayer);
    platform::Dispatch::mainAfter(0.25, [shown] {
        if (shown)
            shown->setHidden(true);
    });
}

void ElementView::drawBrushCircle(const QPointF& point)
{
    if (dragCircleLayer) {
        dragCircleLayer->removeFromSuperview();
        dragCircleLayer->deleteLater();
        dragCircleLayer = nullptr;
    }
    auto* circle = new BrushCircleView(circleRadius, circleLineWidth);
    addSubview(circle);
    circle->setHidden(true);
    circle->setCenter(point);
    dragCircleLayer = circle;
}

// ---- strokes ---------------------------------------------------------------------------------

bool ElementView::pdlDrawWithShouldBeginDrawingIn(PDLDrawView* view, const PDLTouch&)
{
    if (view)
        view->brush().color = maskEraseMode ? QColor(Qt::red) : QColor(Qt::cyan);
    return editMaskMode;
}

void ElementView::pdlDrawWithDidBeginDrawingIn(PDLDrawView*, const PDLTouch&)
{
    if (elementMaskView)
        elementMaskView->setHidden(true);
}

void ElementView::pdlDrawWithIsDrawingIn(PDLDrawView*, const PDLTouch&) {}

void ElementView::pdlDrawWithDidFinishDrawingIn(PDLDrawView*, const PDLTouch&)
{
    commitMaskStroke();
}

void ElementView::pdlDrawWithDidCancelDrawingIn(PDLDrawView* view, const PDLTouch&)
{
    if (!view)
        return;
    view->lines.clear();
    view->update();
}

void ElementView::commitMaskStroke()
{
    if (!drawView || !elementMaskView || !contentView)
        return;
    const float radius = float(absoluteScale) * (maskSoftness * 10);
    const QSizeF size = contentView->image().deviceIndependentSize();
    const QImage mask =
        drawView->composeMaskFromStrokes(elementMaskView->image(), maskEraseMode, radius, size.width(), size.height());
    elementMaskView->setImage(mask);
    drawView->lines.clear();
    drawView->update();
    hasMask = true;
    if (!reuseUnmaskedPicture())
        applyFilters();
    elementMaskView->setHidden(true);
    captureElementState(false);
    if (delegate)
        delegate->elementMaskUpdate(this);
}
