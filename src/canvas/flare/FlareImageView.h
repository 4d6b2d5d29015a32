// One piece of a lens flare: a glow, ring, streak, dash or ghost image that
// lies on the line from the flare's light source through the canvas centre
// and is drawn in screen mode, so it only brightens what lies beneath.
// Where a piece sits, how it turns and scales and how strongly it shows
// follow from its kind and depth and the light's position relative to the
// canvas centre; layoutPiece computes that as a pure function and
// FlareImageView::layoutPiece applies it.
#pragma once

#include "canvas/view/CanvasImageView.h"

#include <QPointF>
#include <QSizeF>
#include <QTransform>

#include <optional>

// The piece kinds, raw values 0 to 8.
enum class FlareElementTypes {
    element = 0,
    dash = 1,
    center = 2,
    edge = 3,
    caustic = 4,
    chromaring = 5,
    brightness = 6,
    dashCaustic = 7,
    rotateElement = 8,
};

// What the layout gives one piece. The centre is always set; a transform,
// a scale (the piece's new `scale` and `scaleFactor`) and an alpha only
// where the piece's kind changes them.
struct FlarePieceLayout {
    QPointF center;
    std::optional<QTransform> transform;
    std::optional<double> scale;
    std::optional<double> alpha;

    // True when the transform flattens the piece to nothing (a ring at the
    // canvas centre): such a piece is not drawn and its transform is never
    // inverted.
    bool collapses() const { return transform && !transform->isInvertible(); }
};

// The layout of a piece of `kind` at `depth` with vertical offset
// `offsetY`, for a light source (dx, dy) canvas points from the canvas
// centre; `half` is half the flare view's width (its middle is (half,
// half)); `parentSize` is twice the canvas size.
FlarePieceLayout layoutPiece(FlareElementTypes kind, double depth, double offsetY, const QSizeF& parentSize,
                             double dx, double dy, double half);

// The edge factor of a light source at (o, r) from the canvas's top-left
// corner on a canvas of size (w, h): 1 on a border, falling to 0 at 20
// points inside it and at 80 points outside it.
double flareEdgeFactor(double o, double r, double w, double h);

// The alpha a piece takes when its element renders: `opacity` x the
// element's opacity for most kinds, the element's brightness for
// `brightness` pieces, unchanged (`alpha`) for `center` and `edge` pieces.
double flareRenderAlpha(FlareElementTypes kind, double opacity, double alpha, double elementOpacity,
                        double elementBrightness);

class FlareImageView : public CanvasImageView {
    Q_OBJECT
public:
    // An empty piece at the origin.
    explicit FlareImageView(QGraphicsItem* parent = nullptr);
    // A piece showing `image` at its size in points.
    explicit FlareImageView(const QImage& image, QGraphicsItem* parent = nullptr);
    // A piece of the given frame (its image is set afterwards).
    explicit FlareImageView(const QRectF& frame, QGraphicsItem* parent = nullptr);

    // The application's image asset `name` (with or without its extension);
    // a missing asset gives an empty piece that shows nothing.
    static QImage assetImage(const QString& name);

    // Places, turns, scales and fades the piece for a light source (dx, dy)
    // from the canvas centre; `half` is half the flare view's width.
    void layoutPiece(double dx, double dy, double half);
    // Sets the alpha the piece takes when its element renders.
    void applyElementRender(double elementOpacity, double elementBrightness);

    // True while the last layout flattened the piece to nothing: it is not
    // drawn and no hit test lands on it.
    bool isCollapsed() const { return collapsed_; }
    CanvasView* hitTest(const QPointF& point) override;

    // Multiplies the frame's width, then its height, keeping its origin.
    void scaleFrame(double widthFactor, double heightFactor);

    double depth = 1;
    FlareElementTypes flareElementType = FlareElementTypes::element;
    double offsetX = 0;
    double offsetY = 0;
    double scale = 1;
    double scaleFactor = 1;
    QSizeF parentSize{0, 0};
    QPointF parentCenter;
    // The piece's own strength; its alpha while rendering is this times the
    // element's opacity (alpha() is the view's alpha).
    double opacity = 1;

protected:
    // A piece has no subviews, so it blends itself: it paints its image in
    // its compositing filter's mode instead of through an off-screen effect
    // (the same result without a buffer per piece).
    void drawContent(QPainter* painter) override;

private:
    void setUpPiece();

    bool collapsed_ = false;
};

// The pieces the lens-flare element's adders make, ready to be appended
// and added as subviews.
namespace flarePieces {
// An `element` piece of the frame (0, 0, width, height) showing `name`,
// centred on `center`.
FlareImageView* centerPiece(const QString& name, double width, double height, const QPointF& center);
// An `edge` piece at its image's size times `factor`, alpha 0, stretched to
// its frame, with the element's parent size and centre.
FlareImageView* edgePiece(const QString& name, double depth, double opacity, double factor,
                          const QSizeF& parentSize, const QPointF& parentCenter);
// As edgePiece, but a `brightness` piece with `opacity` 0.
FlareImageView* brightnessPiece(const QString& name, double depth, double factor, const QSizeF& parentSize,
                                const QPointF& parentCenter);
} // namespace flarePieces
