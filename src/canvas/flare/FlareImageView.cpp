/*
 * Computes where a flare piece sits and how it turns, scales and fades as the light moves, and
 * applies that to the view. The free layoutPiece does the arithmetic without touching a view; the
 * member of the same name feeds it the piece's fields and stores the answer, so kind, depth and
 * parent size must be set before a layout. Alpha has two sources: the layout sets it for edge
 * pieces, and applyElementRender sets it for the kinds that follow the element's opacity or
 * brightness. The flarePieces functions make pieces with these fields filled in.
 */
#include "canvas/flare/FlareImageView.h"

#include "canvas/view/CompositingFilterStrings.h"
#include "platform/Services.h"
#include "platform/resources/Resources.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

// Each chain stops at its first match and tests `o` before `r`, so near a corner the horizontal
// distance decides. On a 400 × 300 canvas (10, 5) gives 0.5, not 0.75; (-40, 5) gets 0.75 from the
// first chain, then 0.5 from the second. Where no band matches the result is 0.
double flareEdgeFactor(double o, double r, double w, double h)
{
    double t = 0;
    // Inside the canvas, within 20 points of a border.
    if (0 < o && o < 20)
        t = 1 - std::abs(o / 20);
    else if (w - 20 < o && o < w)
        t = 1 - std::abs((w - o) / 20);
    else if (0 < r && r < 20)
        t = 1 - std::abs(r / 20);
    else if (h - 20 < r && r < h)
        t = 1 - std::abs((h - r) / 20);
    // Outside it, within 80 points of a border: replaces the first answer.
    if (-80 < o && o <= 0)
        t = 1 - std::abs(o / 80);
    else if (w <= o && o < w + 80)
        t = 1 - std::abs((w - o) / 80);
    else if (-80 < r && r <= 0)
        t = 1 - std::abs(r / 80);
    else if (h <= r && r < h + 80)
        t = 1 - std::abs((h - r) / 80);
    return t;
}

FlarePieceLayout layoutPiece(FlareElementTypes kind, double depth, double offsetY, const QSizeF& parentSize,
                             double dx, double dy, double half)
{
    FlarePieceLayout out;
    // Depth 1 is the light itself. With `half` 500 and `dx` 100, depth 0 gives x = 400, the canvas
    // centre, and depth -1 gives 300, as far beyond it.
    double x = half + (depth - 1) * dx, y = half + (depth - 1) * dy;
    if (kind == FlareElementTypes::element)
        y += offsetY;
    else if (kind == FlareElementTypes::dash)
        y = half + offsetY; // level with the light source
    out.center = QPointF(x, y);
    const double angle = std::atan2(dy, dx);
    switch (kind) {
    case FlareElementTypes::caustic:
        out.transform = QTransform().rotateRadians(angle + M_PI / 2);
        break;
    case FlareElementTypes::chromaring: {
        // 0 at the canvas centre, natural size 333 points from it.
        const double s = 1 - (500 - 1.5 * std::hypot(dx, dy)) / 500;
        // Reduces to 0.003 × distance: 0.3 at 100 points, 1.5 at 500. At distance 0 the transform
        // cannot be inverted, which collapses() reports.
        out.scale = s;
        out.transform = QTransform::fromScale(s, s) * QTransform().rotateRadians(angle + M_PI / 2);
        break;
    }
    case FlareElementTypes::edge: {
        // `parentSize` is twice the canvas, so half of it is the canvas and a quarter moves the
        // origin from centre to corner. For 800 × 600 and a light at (-190, 0), the factor is
        // taken at (10, 150): t = 0.5, scale 0.75, alpha 0.5. The scale stays at 0.5 or more, so
        // an edge piece does not collapse.
        const double w = parentSize.width() * 0.5, h = parentSize.height() * 0.5;
        const double t = flareEdgeFactor(dx + parentSize.width() * 0.25, dy + parentSize.height() * 0.25, w, h);
        const double u = 0.5 * t + 0.5;
        out.scale = u;
        out.transform = QTransform::fromScale(u, u) * QTransform().rotateRadians(angle);
        out.alpha = std::clamp(t, 0.0, 0.6);
        break;
    }
    default:
        break;
    }
    return out;
}

double flareRenderAlpha(FlareElementTypes kind, double opacity, double alpha, double elementOpacity,
                        double elementBrightness)
{
    switch (kind) {
    // An edge piece's alpha belongs to the layout; a render must not overwrite it.
    case FlareElementTypes::center:
    case FlareElementTypes::edge:
        return alpha;
    case FlareElementTypes::brightness:
        return elementBrightness;
    default:
        return opacity * elementOpacity;
    }
}

FlareImageView::FlareImageView(QGraphicsItem* parent) : CanvasImageView(parent) { setUpPiece(); }

FlareImageView::FlareImageView(const QImage& image, QGraphicsItem* parent) : CanvasImageView(image, parent)
{
    setUpPiece();
}

FlareImageView::FlareImageView(const QRectF& frame, QGraphicsItem* parent) : CanvasImageView(parent)
{
    setFrame(frame);
    setUpPiece();
}

void FlareImageView::setUpPiece()
{
    setContentMode(ContentMode::scaleAspectFit);
    // The effect is cleared after the filter is named; drawContent reads that name to choose its
    // painter mode.
    setCompositingFilter(QStringLiteral("screenBlendMode"));
    setGraphicsEffect(nullptr); // drawContent blends instead
    // Like any image view, a piece takes no touches.
    setUserInteractionEnabled(false);
}

QImage FlareImageView::assetImage(const QString& name)
{
    return platform::Services::current().resources().image(name);
}

void FlareImageView::layoutPiece(double dx, double dy, double half)
{
    const FlarePieceLayout l = ::layoutPiece(flareElementType, depth, offsetY, parentSize, dx, dy, half);
    setCenter(l.center);
    // Values the layout leaves out keep what the piece had.
    if (l.scale)
        scale = scaleFactor = *l.scale;
    if (l.alpha)
        setAlpha(*l.alpha);
    if (!l.transform)
        return;
    collapsed_ = l.collapses();
    if (collapsed_) {
        // Flattened to nothing: not drawn, and the flat transform never
        // reaches the scene, which would have to invert it to map points.
        setVisible(false);
        return;
    }
    // A piece back from a collapse shows again unless it is hidden in its own right.
    setVisible(!isHidden());
    setTransform(*l.transform);
}

// A collapsed piece still carries its last usable transform, so without this check touches would
// land on something not drawn.
CanvasView* FlareImageView::hitTest(const QPointF& point)
{
    return collapsed_ ? nullptr : CanvasImageView::hitTest(point);
}

void FlareImageView::drawContent(QPainter* painter)
{
    painter->save();
    painter->setCompositionMode(compositing::compositionMode(compositingFilter()));
    CanvasImageView::drawContent(painter);
    painter->restore();
}

void FlareImageView::applyElementRender(double elementOpacity, double elementBrightness)
{
    setAlpha(flareRenderAlpha(flareElementType, opacity, alpha(), elementOpacity, elementBrightness));
}

// The frame is read again after the width is set, so the height step starts from what setFrame
// stored.
void FlareImageView::scaleFrame(double widthFactor, double heightFactor)
{
    QRectF f = frame();
    f.setWidth(f.width() * widthFactor);
    setFrame(f);
    f = frame();
    f.setHeight(f.height() * heightFactor);
    setFrame(f);
}

namespace flarePieces {

// The kind is `element`, so the piece follows the element's opacity; at the default depth 1 a
// layout puts it on the light.
FlareImageView* centerPiece(const QString& name, double width, double height, const QPointF& center)
{
    auto* piece = new FlareImageView(QRectF(0, 0, width, height));
    piece->setImage(FlareImageView::assetImage(name));
    piece->flareElementType = FlareElementTypes::element;
    piece->setCenter(center);
    return piece;
}

FlareImageView* edgePiece(const QString& name, double depth, double opacity, double factor,
                          const QSizeF& parentSize, const QPointF& parentCenter)
{
    auto* piece = new FlareImageView(FlareImageView::assetImage(name));
    piece->scaleFrame(factor, factor);
    // Unseen until a layout finds the light near a border.
    piece->setAlpha(0);
    piece->opacity = opacity;
    piece->depth = depth;
    piece->flareElementType = FlareElementTypes::edge;
    piece->parentSize = parentSize;
    piece->parentCenter = parentCenter;
    piece->setContentMode(CanvasImageView::ContentMode::scaleToFill);
    return piece;
}

FlareImageView* brightnessPiece(const QString& name, double depth, double factor, const QSizeF& parentSize,
                                const QPointF& parentCenter)
{
    // Opacity 0 does no harm: this kind takes its alpha from the element's brightness.
    FlareImageView* piece = edgePiece(name, depth, 0, factor, parentSize, parentCenter);
    piece->flareElementType = FlareElementTypes::brightness;
    return piece;
}

} // namespace flarePieces
