// A transparent canvas view that records freehand strokes and turns them
// into a mask image. Every element view owns one laid over its picture;
// while the user drags, it shows the strokes as smoothed, round-capped lines
// in the brush colour, and when a stroke ends it tells its delegate, which
// folds the strokes into the element's mask (composeMaskFromStrokes).
//
// The mouse is a finger (a direct touch); a tablet stylus is the pencil,
// its altitude taken from its tilt. The view takes the left button only
// while it is enabled. A freehand move repaints only the new segment's box
// grown by twice the brush width.
#pragma once

#include "canvas/mask/Brush.h"
#include "canvas/view/CanvasView.h"

#include <QList>
#include <QPainterPath>

#include <optional>

class PDLDrawView;

class PDLDrawViewDelegate {
public:
    virtual ~PDLDrawViewDelegate() = default;
    // Before a stroke starts; false: no stroke for this touch.
    virtual bool pdlDrawWithShouldBeginDrawingIn(PDLDrawView* view, const PDLTouch& touch) = 0;
    virtual void pdlDrawWithDidBeginDrawingIn(PDLDrawView* view, const PDLTouch& touch) = 0;
    virtual void pdlDrawWithIsDrawingIn(PDLDrawView* view, const PDLTouch& touch) = 0;
    // When the touch lifts and also when it is cancelled.
    virtual void pdlDrawWithDidFinishDrawingIn(PDLDrawView* view, const PDLTouch& touch) = 0;
    // Never sent by the view itself: a cancelled touch is reported as finished.
    virtual void pdlDrawWithDidCancelDrawingIn(PDLDrawView* view, const PDLTouch& touch) = 0;
};

// What the pencil's double tap asks for, as the platform prefers it.
enum class PencilPreferredTapAction { ignore = 0, switchEraser = 1, switchPrevious = 2, showColorPalette = 3 };

class PDLDrawView : public CanvasView {
    Q_OBJECT
public:
    enum class TouchType { finger, pencil };

    struct Line {
        QPainterPath path;
        Brush brush;
    };

    explicit PDLDrawView(const QRectF& frame, QGraphicsItem* parent = nullptr);
    ~PDLDrawView() override;

    // The brush of the next stroke. Assigning a new one keeps the replaced
    // brush in previousBrush; changing fields through brush() does not.
    Brush& brush() { return brush_; }
    const Brush& brush() const { return brush_; }
    void setBrush(const Brush& brush);
    const Brush& previousBrush() const { return previousBrush_; }

    double defaultAlpha = 0.5;
    bool isEnabled() const { return isEnabled_; }
    // Touches are ignored unless enabled; the view takes the left button
    // exactly while it is.
    void setIsEnabled(bool enabled);
    bool shouldDrawStraight = false;
    bool isPencilInteractive = true;
    PDLDrawViewDelegate* delegate = nullptr;
    QList<TouchType> allowedTouchTypes = {TouchType::finger, TouchType::pencil};
    QList<Line> lines;
    QList<Line> drawingHistory;
    QPointF firstPoint;
    QPointF currentPoint;
    QPointF previousPoint;
    QPointF previousPreviousPoint;

    // The stroke state machine; each takes the first touch of its set (none
    // for an empty set).
    void touchesBegan(const std::optional<PDLTouch>& touch);
    void touchesMoved(const std::optional<PDLTouch>& touch);
    void touchesEnded(const std::optional<PDLTouch>& touch);
    void touchesCancelled(const std::optional<PDLTouch>& touch);

    // The pencil's double tap. No desktop input sends it.
    void pencilInteractionDidTap(PencilPreferredTapAction action);

    // The strokes drawn at w × h at full strength, blurred by `radius`, then
    // added to the old mask (erase) or taken out of it (restore).
    QImage composeMaskFromStrokes(const QImage& mask, bool erase, float radius, double w, double h);
    // The strokes at the view's own size, blurred by 3, subtracted from the mask.
    QImage subtractStrokesFromMask(const QImage& mask);

    void showLines(const QList<Line>& newLines);
    bool canUndoLine() const { return !lines.isEmpty(); }
    bool canRedoLine() const { return lines.size() < drawingHistory.size(); }
    void undoLine();
    void redoLine();
    void clearLines();

    // The lines drawn into a picture of `pixels`, the view's bounds scaled onto it.
    QImage strokePicture(const QSize& pixels) const;
    // The part of that picture the lines reach, grown by `margin` pixels and
    // kept inside the picture, with its top-left in `origin`: the same
    // pixels, without painting or clearing the rest. Null when no line
    // reaches the picture.
    QImage strokePatch(const QSize& pixels, int margin, QPoint& origin) const;
    // The area the last move asked to repaint, in the view's coordinates.
    QRectF lastInvalidatedRect() const { return lastInvalidated_; }

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    bool handleTabletEvent(QTabletEvent* event, const QPointF& point) override;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    // A lost mouse grab cancels the stroke.
    bool sceneEvent(QEvent* event) override;

private:
    bool accepts(const PDLTouch& touch) const;
    Line newLine(QPainterPath path) const;
    void invalidate(const QRectF& box);
    void drawLines(QPainter& painter) const;

    Brush brush_;
    Brush previousBrush_;
    bool isEnabled_ = false;
    bool mouseDown_ = false;
    QPointF lastMousePoint_;
    QRectF lastInvalidated_;
};
