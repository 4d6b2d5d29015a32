// The base of everything drawn on the editor's canvas: a graphics item that
// carries the view model the canvas code is written against.
//
// Geometry: `center` is the view's centre in its superview's coordinates;
// `bounds` is the view's own coordinate system (children are placed in it,
// with its origin at the view's top left); `transform` applies about the
// centre; `frame` is the bounding box of the transformed bounds in the
// superview. The item's local coordinates are the bounds coordinates, so
// QGraphicsItem mapping (mapToItem, mapFromScene, ...) agrees with them.
//
// Subviews are the CanvasView child items, back to front; their z values
// follow their index. A view's alpha, hidden flag and user interaction flag
// govern hit testing as a touch screen's view tree does: front to back,
// children first, never into a hidden view, one under alpha 0.01 or one that
// takes no interaction. A CanvasView takes no mouse buttons by default;
// subclasses that do (handles) still only get a press when the hit test of
// their tree lands on them or on one of their subviews, otherwise it passes
// to what lies below.
//
// A view whose compositing filter is not "normalBlendMode" draws its subtree
// off-screen and blends it onto what lies below (CompositingEffect). Snapshots
// render through the view's scene from the full-resolution sources, so an
// export shows what the canvas shows.
#pragma once

#include "canvas/view/Autoresizing.h"

#include <QColor>
#include <QGraphicsObject>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>
#include <QTransform>

#include <optional>

class CanvasBorderItem;
class CanvasChromeItem;
class QTabletEvent;

class CanvasView : public QGraphicsObject {
    Q_OBJECT
    // For property animations (alpha animates through QGraphicsObject's "opacity").
    Q_PROPERTY(QPointF center READ center WRITE setCenter)
    Q_PROPERTY(QRectF bounds READ bounds WRITE setBounds)
    Q_PROPERTY(QRectF frame READ frame WRITE setFrame)
public:
    explicit CanvasView(QGraphicsItem* parent = nullptr);
    // A view of the given frame in its (future) superview.
    explicit CanvasView(const QRectF& frame, QGraphicsItem* parent = nullptr);
    ~CanvasView() override;

    // ---- geometry ----
    QPointF center() const { return center_; }
    void setCenter(const QPointF& center);
    QRectF bounds() const { return bounds_; }
    // A size change lays the subviews out again by their autoresizing masks.
    void setBounds(const QRectF& bounds);
    // The view transform, about the centre. These hide QGraphicsItem's own
    // transform accessors, which this class uses to place the item.
    QTransform transform() const { return transform_; }
    void setTransform(const QTransform& transform);
    // Bounding box of the transformed bounds in the superview's coordinates.
    QRectF frame() const;
    // Moves the centre to the frame's centre and gives the bounds the frame's
    // size (the bounds origin stays). Meant for an identity transform, as on
    // a touch screen's views; with another transform the bounds still take
    // the frame's size.
    void setFrame(const QRectF& frame);

    // ---- appearance and identity ----
    double alpha() const { return opacity(); }
    void setAlpha(double alpha) { setOpacity(alpha); }
    // The view's own flag; a subview of a hidden view is not drawn either.
    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden)
    {
        hidden_ = hidden;
        setVisible(!hidden);
    }
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
    void setUserInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }
    // Transparent by default.
    QColor backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(const QColor& colour);
    // Off by default: subviews may draw outside the bounds.
    bool clipsToBounds() const;
    void setClipsToBounds(bool clips);
    // Off by default. On screen, the subviews draw only inside this view's
    // bounds; snapshots are not cut, so a subview reaching past the bounds
    // still draws whole into a snapshot of itself. Chrome marked with
    // setDrawsPastScreenClip (handles, brush cursors) is not cut either, and
    // on screen it is drawn again over every subview and takes presses
    // before them: a layer's handles are never hidden by the layers above.
    bool clipsSubviewsOnScreen() const { return clipsSubviewsOnScreen_; }
    void setClipsSubviewsOnScreen(bool clips);
    // Off by default: this view and its subviews keep out of the on-screen
    // clip of the views above them.
    bool drawsPastScreenClip() const { return drawsPastScreenClip_; }
    void setDrawsPastScreenClip(bool past);

    // The layer border: drawn inside the bounds, over the view's content and
    // its subviews. Width 0 (the default) draws none; the colour defaults to
    // opaque black.
    double borderWidth() const { return borderWidth_; }
    void setBorderWidth(double width);
    QColor borderColor() const { return borderColor_; }
    void setBorderColor(const QColor& colour);

    // The layer's compositing filter name (see CompositingFilterStrings),
    // "normalBlendMode" by default. Any other name the canvas knows a
    // composition mode for gives the view a CompositingEffect.
    QString compositingFilter() const { return compositingFilter_; }
    void setCompositingFilter(const QString& name);

    // ---- autoresizing ----
    AutoresizingMask autoresizingMask() const { return autoresizingMask_; }
    void setAutoresizingMask(AutoresizingMask mask) { autoresizingMask_ = mask; }
    bool autoresizesSubviews() const { return autoresizesSubviews_; }
    void setAutoresizesSubviews(bool on) { autoresizesSubviews_ = on; }

    // ---- the view tree ----
    CanvasView* superview() const;
    // Back to front.
    QList<CanvasView*> subviews() const;
    // Moves `view` (out of any other superview) to the front.
    void addSubview(CanvasView* view);
    // Index 0 is the back; an index past the end adds at the front.
    void insertSubview(CanvasView* view, int index);
    void insertSubviewBelow(CanvasView* view, CanvasView* sibling);
    void insertSubviewAbove(CanvasView* view, CanvasView* sibling);
    void sendSubviewToBack(CanvasView* view);
    void bringSubviewToFront(CanvasView* view);
    void exchangeSubview(int index1, int index2);
    // Takes the view out of its superview and out of the scene. The caller
    // owns it afterwards (delete it, or add it somewhere again).
    void removeFromSuperview();
    // This view or a descendant of it.
    bool isDescendantOf(const CanvasView* view) const;
    // This view or its first descendant (depth first) with the tag.
    CanvasView* viewWithTag(int tag);

    // ---- hit testing and conversion ----
    // `point` in this view's coordinates. The deepest, frontmost view under
    // it that takes interaction; nothing when this view is hidden, under
    // alpha 0.01, takes no interaction or does not contain the point.
    // Subviews whose transform cannot be inverted (drawn as a point) are
    // never hit.
    virtual CanvasView* hitTest(const QPointF& point);
    // Whether the point (this view's coordinates) lies inside the bounds.
    virtual bool pointInside(const QPointF& point) const;
    // A stylus event over this view (`point` in its coordinates), which the
    // graphics scene does not deliver to items; true when the view takes it
    // (the rest of that stroke then comes here too).
    virtual bool handleTabletEvent(QTabletEvent* event, const QPointF& point);
    // Conversion between views of one tree; nullptr stands for the scene.
    // A point converted into a view whose transform cannot be inverted lands
    // on that view's bounds centre (the view collapsed to it), a rectangle on
    // an empty rectangle there.
    QPointF convertPointTo(const QPointF& point, const CanvasView* view) const;
    QPointF convertPointFrom(const QPointF& point, const CanvasView* view) const;
    QRectF convertRectTo(const QRectF& rect, const CanvasView* view) const;
    QRectF convertRectFrom(const QRectF& rect, const CanvasView* view) const;

    // ---- drawing ----
    void setNeedsDisplay() { update(); }
    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    // ---- snapshots ----
    // The view and its subviews as they appear on the canvas, drawn in this
    // view's own coordinates (its transform left out). `rect` is in bounds
    // coordinates; the image has rect size × scale pixels and that device
    // pixel ratio (nothing: the primary screen's). Sources are drawn at the
    // image's resolution, not the screen's.
    QImage renderedImage(std::optional<double> scale, const QRectF& rect);
    // Transparent where nothing is drawn.
    QImage snapshotImage(std::optional<double> scale, const QRectF& rect);
    // Opaque (black where nothing is drawn); with `inset`, 4 points are cut
    // from every side of the rectangle.
    QImage snapshotImageInset(std::optional<double> scale, bool inset, const QRectF& rect);

protected:
    // What the view draws itself, in bounds coordinates, below its subviews.
    // The default fills the background colour.
    virtual void drawContent(QPainter* painter);
    bool sceneEvent(QEvent* event) override;

private:
    friend class CanvasBorderItem;
    friend class CanvasChromeItem;
    // The frontmost chrome view under `point` (this view's coordinates)
    // among the subviews, or none.
    CanvasView* chromeHitTest(const QPointF& point);
    // Draws the chrome among the subviews with `painter`, whose coordinates
    // are those of `onto`.
    void drawChrome(QPainter* painter, const QGraphicsItem* onto);
    void updateItemTransform();
    // Maps this view's coordinates to its superview's.
    QTransform toSuperviewTransform() const;
    void restackSubviews(const QList<CanvasView*>& order);
    void layoutSubviewsForSizeChange(const QSizeF& oldSize, const QSizeF& newSize);
    // Whether a mouse press at `scenePos` belongs to this view.
    bool receivesPointerAt(const QPointF& scenePos);
    // False while a snapshot of another subtree draws through the scene.
    bool drawsInCurrentPass() const;
    // Cuts the painter to the bounds of the nearest view above that clips
    // its subviews on screen, when this pass draws the screen.
    void clipToScreenArea(QPainter* painter) const;
    QImage snapshot(std::optional<double> scale, const QRectF& rect, bool opaque);

    QPointF center_;
    QRectF bounds_;
    QTransform transform_;
    int tag_ = 0;
    bool hidden_ = false;
    bool userInteractionEnabled_ = true;
    QColor backgroundColor_ = Qt::transparent;
    double borderWidth_ = 0;
    QColor borderColor_ = Qt::black;
    CanvasBorderItem* borderItem_ = nullptr;
    QString compositingFilter_;
    AutoresizingMask autoresizingMask_;
    bool autoresizesSubviews_ = true;
    bool clipsSubviewsOnScreen_ = false;
    bool drawsPastScreenClip_ = false;
    CanvasChromeItem* chromeItem_ = nullptr;
};
