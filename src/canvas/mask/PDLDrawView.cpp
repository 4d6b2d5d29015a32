// See PDLDrawView.h.
#include "canvas/mask/PDLDrawView.h"

#include "canvas/mask/MaskComposition.h"

#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QTabletEvent>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// The stylus's angle above the surface from its tilt towards x and y
// (degrees; 0 and 0 is upright).
double altitudeFromTilt(double xTiltDegrees, double yTiltDegrees)
{
    // The tangents say how far the stylus leans along x and y per unit of height; hypot joins them
    // and atan gives the angle from upright, which is taken from π/2. Tilts of 45 and 0 give a
    // lean of π/4, so an altitude of π/4.
    const double tx = std::tan(xTiltDegrees * std::numbers::pi / 180);
    const double ty = std::tan(yTiltDegrees * std::numbers::pi / 180);
    return std::numbers::pi / 2 - std::atan(std::hypot(tx, ty));
}

} // namespace

PDLDrawView::PDLDrawView(const QRectF& frame, QGraphicsItem* parent) : CanvasView(frame, parent)
{
    setUserInteractionEnabled(false);
    setBackgroundColor(Qt::transparent);
    setAlpha(defaultAlpha);
    setAcceptedMouseButtons(Qt::NoButton);
}

PDLDrawView::~PDLDrawView() = default;

void PDLDrawView::setBrush(const Brush& brush)
{
    // exchange stores the new brush before previousBrush_ is overwritten, so passing
    // previousBrush() itself swaps the two.
    previousBrush_ = std::exchange(brush_, brush);
}

void PDLDrawView::setIsEnabled(bool enabled)
{
    isEnabled_ = enabled;
    setAcceptedMouseButtons(enabled ? Qt::LeftButton : Qt::NoButton);
}

bool PDLDrawView::accepts(const PDLTouch& touch) const
{
    if (!isEnabled_)
        return false;
    switch (touch.type) {
    case PDLTouch::Type::direct:
    case PDLTouch::Type::indirect:
        return allowedTouchTypes.contains(TouchType::finger);
    case PDLTouch::Type::pencil:
        return allowedTouchTypes.contains(TouchType::pencil);
    case PDLTouch::Type::indirectPointer:
        return false;
    }
    return false;
}

PDLDrawView::Line PDLDrawView::newLine(QPainterPath path) const
{
    // The line gets a Brush of its own with the values of this moment, so changing or swapping
    // brush_ later leaves it as it was drawn.
    return Line{std::move(path), Brush(brush_.color, brush_.width, brush_.opacity, 1, brush_.blendMode)};
}

void PDLDrawView::invalidate(const QRectF& box)
{
    lastInvalidated_ = box;
    update(box);
}

// ---- strokes -------------------------------------------------------------------------------

void PDLDrawView::touchesBegan(const std::optional<PDLTouch>& touch)
{
    if (!touch || !accepts(*touch))
        return;
    if (delegate) {
        // Asked before anything is stored: a refusal leaves the points, the lines and the redo
        // history untouched.
        if (!delegate->pdlDrawWithShouldBeginDrawingIn(this, *touch))
            return;
        delegate->pdlDrawWithDidBeginDrawingIn(this, *touch);
    }
    previousPoint = touch->previousLocation;
    previousPreviousPoint = touch->previousLocation;
    currentPoint = touch->location;
    firstPoint = touch->location;
    // An empty path goes in at once, because touchesMoved only grows or replaces the last line. A
    // tap without a move leaves it empty, and strokePatch skips it.
    lines.append(newLine(QPainterPath()));
    // Copying lines drops undone strokes from the history: with three lines, one undone and a new
    // one begun, both lists hold three and nothing is left to redo.
    drawingHistory = lines;
}

void PDLDrawView::touchesMoved(const std::optional<PDLTouch>& touch)
{
    if (!touch || !accepts(*touch))
        return;
    if (delegate)
        delegate->pdlDrawWithIsDrawingIn(this, *touch);
    previousPreviousPoint = previousPoint;
    previousPoint = touch->previousLocation;
    currentPoint = touch->location;
    const double grow = 2 * brush_.width;

    if (!shouldDrawStraight) {
        // The smoothed segment: from the middle of the two points before to
        // the middle of the last two, bent towards the point between them.
        const QPointF from = (previousPoint + previousPreviousPoint) * 0.5;
        // From a start at (0, 0), moves to (10, 0) and (20, 10) give segments (0, 0) to (5, 0) and
        // (5, 0) to (15, 5), the second bent towards (10, 0).
        const QPointF to = (currentPoint + previousPoint) * 0.5;
        QPainterPath segment(from);
        segment.quadTo(previousPoint, to);
        invalidate(segment.controlPointRect().adjusted(-grow, -grow, grow, grow));
        if (lines.isEmpty())
            return;
        QPainterPath& path = lines.last().path;
        // Consecutive segments meet, so the stroke stays one joined path.
        if (path.elementCount() == 0 || path.currentPosition() != from)
            path.moveTo(from);
        path.quadTo(previousPoint, to);
        // The history holds the strokes as they grow, not as they began.
        const qsizetype last = lines.size() - 1;
        if (last < drawingHistory.size())
            drawingHistory[last].path = path;
        return;
    }

    // A drag that the delegate refused has no line to replace.
    if (lines.isEmpty())
        return;
    const QRectF replaced = lines.last().path.controlPointRect();
    lines.removeLast();
    QPainterPath path(firstPoint);
    path.lineTo(currentPoint);
    // The replaced segment is repainted too, so it does not linger.
    invalidate(path.controlPointRect().united(replaced).adjusted(-grow, -grow, grow, grow));
    lines.append(newLine(path));
    drawingHistory = lines;
}

void PDLDrawView::touchesEnded(const std::optional<PDLTouch>& touch)
{
    if (isEnabled_ && touch && delegate)
        delegate->pdlDrawWithDidFinishDrawingIn(this, *touch);
}

void PDLDrawView::touchesCancelled(const std::optional<PDLTouch>& touch)
{
    // Reported as a finish, so a partial stroke still reaches the mask.
    touchesEnded(touch);
}

void PDLDrawView::pencilInteractionDidTap(PencilPreferredTapAction action)
{
    switch (action) {
    case PencilPreferredTapAction::switchPrevious:
        std::swap(brush_, previousBrush_);
        break;
    case PencilPreferredTapAction::switchEraser:
        // Any mode but normal goes back to normal; previousBrush_ is not touched.
        brush_.blendMode = brush_.blendMode == BlendModeDraw::normal ? BlendModeDraw::clear : BlendModeDraw::normal;
        break;
    default:
        break;
    }
}

// ---- lines -----------------------------------------------------------------------------------

void PDLDrawView::showLines(const QList<Line>& newLines)
{
    lines = newLines;
    drawingHistory = newLines;
    update();
}

void PDLDrawView::undoLine()
{
    if (lines.isEmpty())
        return;
    lines.removeLast();
    update();
}

void PDLDrawView::redoLine()
{
    if (lines.size() >= drawingHistory.size())
        return;
    // Relies on lines being a leading part of drawingHistory, so that its size is the index of the
    // next stroke: with 2 of 3 lines shown, entry 2 is appended.
    lines.append(drawingHistory.at(lines.size()));
    update();
}

void PDLDrawView::clearLines()
{
    // drawingHistory stays, so redoLine can bring the strokes back one by one from the first.
    lines.clear();
    update();
}

// ---- drawing -------------------------------------------------------------------------------

void PDLDrawView::drawLines(QPainter& painter) const
{
    // setOpacity replaces the value instead of multiplying it, so the caller's opacity is kept as
    // a base: 0.5 with a brush opacity of 0.8 draws at 0.4.
    const double base = painter.opacity();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    for (const Line& line : lines) {
        QPen pen(line.brush.color, line.brush.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.setPen(pen);
        // List order matters: a clearing line erases what earlier lines painted, and later lines
        // paint over the gap.
        painter.setCompositionMode(line.brush.blendMode == BlendModeDraw::clear ? QPainter::CompositionMode_Clear
                                                                                 : QPainter::CompositionMode_SourceOver);
        painter.setOpacity(base * line.brush.opacity);
        painter.drawPath(line.path);
    }
    // Only mode and opacity are put back; pen, brush and render hint stay changed, so paint wraps
    // its direct call in save and restore.
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setOpacity(base);
}

void PDLDrawView::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    CanvasView::paint(painter, option, widget);
    if (lines.isEmpty() || isHidden())
        return;
    bool clears = false;
    for (const Line& line : lines)
        clears = clears || line.brush.blendMode == BlendModeDraw::clear;
    if (!clears) {
        painter->save();
        drawLines(*painter);
        painter->restore();
        return;
    }
    // A clearing stroke erases only what this view drew: the lines go
    // through a layer of their own, which is then drawn over the canvas.
    QRectF area = bounds();
    if (painter->hasClipping())
        area = area.intersected(painter->clipBoundingRect());
    if (area.isEmpty())
        return;
    // The root of the determinant is the average linear zoom, so the layer matches device pixels:
    // at zoom 2 the determinant is 4, the scale 2, and a 100 × 50 area gets a 200 × 100 layer.
    // Below zoom 1 it keeps one pixel per unit.
    const double scale = std::max(1.0, std::sqrt(std::abs(painter->deviceTransform().determinant())));
    const QSize pixels(int(std::ceil(area.width() * scale)), int(std::ceil(area.height() * scale)));
    QImage layer(pixels, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        // The block ends this painter before the layer is drawn. It starts at opacity 1, so the
        // view's own opacity is applied once, by drawImage, to the finished layer.
        QPainter p(&layer);
        p.scale(scale, scale);
        p.translate(-area.topLeft());
        drawLines(p);
    }
    painter->drawImage(area, layer);
}

QImage PDLDrawView::strokePicture(const QSize& pixels) const
{
    QImage picture(pixels, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    const QRectF area = bounds();
    if (pixels.isEmpty() || area.isEmpty())
        return picture;
    QPainter painter(&picture);
    painter.scale(pixels.width() / area.width(), pixels.height() / area.height());
    painter.translate(-area.topLeft());
    drawLines(painter);
    return picture;
}

QImage PDLDrawView::strokePatch(const QSize& pixels, int margin, QPoint& origin) const
{
    // Set first, so a null return leaves a defined origin too.
    origin = QPoint();
    const QRectF area = bounds();
    if (pixels.isEmpty() || area.isEmpty())
        return {};
    const double sx = pixels.width() / area.width(), sy = pixels.height() / area.height();
    QRectF reach;
    for (const Line& line : lines) {
        if (line.path.isEmpty())
            continue; // draws nothing
        // A curve stays inside its control points; round caps and joins reach
        // half the width beyond the path (a point more keeps a dot's box from
        // being empty).
        const double half = std::max(0.0, line.brush.width) / 2 + 1;
        reach = reach.united(line.path.controlPointRect().adjusted(-half, -half, half, half));
    }
    if (reach.isNull())
        return {};
    // In pixels, with two more for antialiasing and a hairline (width 0).
    const double grow = 2.0 + margin;
    // With bounds 100 × 100 on 200 × 200 pixels, a line from (10, 10) to (20, 10) of width 4 and a
    // margin of 6, reach is (7, 7) sized 16 × 6, grow is 8 and scaled is (6, 6) sized 48 × 28.
    const QRectF scaled((reach.left() - area.left()) * sx - grow, (reach.top() - area.top()) * sy - grow,
                        reach.width() * sx + 2 * grow, reach.height() * sy + 2 * grow);
    const QRect whole(QPoint(0, 0), pixels);
    // NaN or infinite coordinates have no integer rectangle, so the whole picture is painted
    // instead.
    const bool finite = std::isfinite(scaled.left()) && std::isfinite(scaled.top()) &&
                        std::isfinite(scaled.right()) && std::isfinite(scaled.bottom());
    const QRect box = finite ? scaled.toAlignedRect().intersected(whole) : whole;
    if (box.isEmpty())
        return {};
    QImage patch(box.size(), QImage::Format_ARGB32_Premultiplied);
    patch.fill(Qt::transparent);
    QPainter painter(&patch);
    // Called first, this translation applies last, in whole pixels; the scale and offset after it
    // are those of strokePicture, which keeps the strokes on the same pixel grid as in the full
    // picture.
    painter.translate(-box.topLeft());
    painter.scale(sx, sy);
    painter.translate(-area.topLeft());
    drawLines(painter);
    origin = box.topLeft();
    return patch;
}

// ---- masks ----------------------------------------------------------------------------------

QImage PDLDrawView::composeMaskFromStrokes(const QImage& mask, bool erase, float radius, double w, double h)
{
    const QSize pixels(int(std::lround(w)), int(std::lround(h)));
    if (mask.isNull() || pixels.isEmpty())
        return mask;
    // Captured at full strength; each stroke still carries its brush opacity.
    setAlpha(1);
    // Only the part of the picture the strokes and their blur reach is
    // painted, blurred and blended; the rest of the mask is copied.
    QPoint origin;
    // The margin comes from the same radius as the blur below, so the blur can fade out inside the
    // patch instead of being cut at its edge. This call also sets origin, so it must come before
    // combine. Moving the patch lets the blur work in place.
    QImage patch = strokePatch(pixels, mask_composition::blurReach(radius), origin);
    const QImage result =
        mask_composition::combine(mask, mask_composition::blurStrokes(std::move(patch), radius), origin, pixels, erase);
    // The view goes back to defaultAlpha, not to whatever alpha it had on entry.
    setAlpha(defaultAlpha);
    return result;
}

QImage PDLDrawView::subtractStrokesFromMask(const QImage& mask)
{
    const QSize pixels(int(std::lround(bounds().width())), int(std::lround(bounds().height())));
    if (mask.isNull() || pixels.isEmpty())
        return mask;
    // The whole picture is painted and blurred here, since subtract takes no patch origin.
    return mask_composition::subtract(mask, mask_composition::blurStrokes(strokePicture(pixels), 3.f));
}

// ---- input ------------------------------------------------------------------------------------

void PDLDrawView::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    mouseDown_ = true;
    lastMousePoint_ = event->pos();
    // Both points are the press itself, so the stroke does not start where an earlier one ended.
    touchesBegan(PDLTouch{PDLTouch::Type::direct, event->pos(), event->pos()});
}

void PDLDrawView::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    if (!mouseDown_)
        return;
    // Built before lastMousePoint_ moves on, so it carries the step from the last point to this
    // one.
    const PDLTouch touch{PDLTouch::Type::direct, event->pos(), lastMousePoint_};
    lastMousePoint_ = event->pos();
    touchesMoved(touch);
}

void PDLDrawView::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    if (!mouseDown_ || event->button() != Qt::LeftButton)
        return;
    // Cleared before reporting, so the loss of the grab that follows a release does not report a
    // second finish through sceneEvent.
    mouseDown_ = false;
    touchesEnded(PDLTouch{PDLTouch::Type::direct, event->pos(), lastMousePoint_});
}

bool PDLDrawView::sceneEvent(QEvent* event)
{
    if (event->type() == QEvent::UngrabMouse && mouseDown_) {
        mouseDown_ = false;
        touchesCancelled(PDLTouch{PDLTouch::Type::direct, lastMousePoint_, lastMousePoint_});
    }
    return CanvasView::sceneEvent(event);
}

bool PDLDrawView::handleTabletEvent(QTabletEvent* event, const QPointF& point)
{
    // Reads lastMousePoint_ before the cases below overwrite it. A press builds its own touch
    // instead, because the stored point, shared with the mouse, belongs to an earlier gesture.
    const PDLTouch touch{PDLTouch::Type::pencil, point, lastMousePoint_,
                         altitudeFromTilt(event->xTilt(), event->yTilt())};
    switch (event->type()) {
    case QEvent::TabletPress:
        if (!isEnabled_ || !isUserInteractionEnabled())
            return false;
        lastMousePoint_ = point;
        touchesBegan(PDLTouch{PDLTouch::Type::pencil, point, point, touch.altitudeAngle});
        return true;
    case QEvent::TabletMove:
        lastMousePoint_ = point;
        touchesMoved(touch);
        return true;
    case QEvent::TabletRelease:
        lastMousePoint_ = point;
        touchesEnded(touch);
        return true;
    default:
        return false;
    }
}
