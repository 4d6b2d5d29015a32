/*
 * Computes handle places, scales and drag results from plain numbers, keeping no state between
 * calls. Input that would lead to a division by zero or a useless size is turned away before it
 * can reach an element.
 */
#include "canvas/element/ElementGeometry.h"

#include <algorithm>
#include <cmath>

namespace element_geometry {

QPointF handleCentre(ElementPosition position, const QRectF& f)
{
    switch (position) {
    case ElementPosition::topLeft:
        return {f.x(), f.y()};
    case ElementPosition::topRight:
        return {f.x() + f.width(), f.y()};
    case ElementPosition::bottomLeft:
        return {f.x(), f.y() + f.height()};
    case ElementPosition::bottomRight:
        return {f.x() + f.width(), f.y() + f.height()};
    case ElementPosition::center:
        return {f.x() + f.width() / 2, f.y() + f.width() / 2};
    }
    return f.topLeft();
}

ElementPosition defaultPosition(ElementHandler handler)
{
    switch (handler) {
    case ElementHandler::close:
        return ElementPosition::topRight;
    case ElementHandler::rotate:
        return ElementPosition::bottomRight;
    case ElementHandler::flip:
        return ElementPosition::topLeft;
    case ElementHandler::center:
        return ElementPosition::center;
    case ElementHandler::shadow:
        return ElementPosition::bottomLeft;
    }
    return ElementPosition::topLeft;
}

double handleViewScale(double zoom)
{
    const double inverse = 1.0 / zoom;
    // The negated comparison also catches NaN, which fails any comparison. A zoom of 2 gives 0.5,
    // raised to 0.8; a zoom of 0.25 gives 4, held to 2.
    if (!(inverse >= 0.8))
        return 0.8;
    return std::min(inverse, 2.0);
}

std::optional<double> resizeFactor(double scale, double minimumSize, const QSizeF& initialBounds)
{
    if (!(initialBounds.width() > 0) || !(initialBounds.height() > 0))
        return std::nullopt;
    // Bounds of 200 × 100 with a minimum of 33 give a floor of 0.33, so a scale of 0.2 comes out
    // as 0.33.
    const double floor = minimumSize / std::min(initialBounds.width(), initialBounds.height());
    const double factor = std::max(scale, floor);
    if (!(factor > 0) || !std::isfinite(factor))
        return std::nullopt;
    return factor;
}

double transformAngle(double a, double b) { return std::atan2(b, a); }

QPointF shadowWarpAfterDrag(const QPointF& warp, const QPointF& translation, const QSizeF& bounds, bool flipped)
{
    if (!(bounds.width() > 0) || !(bounds.height() > 0))
        return warp;
    // The warp is kept in fractions of the element: 20 points across a width of 100 move it by
    // 0.2.
    const QPointF delta(translation.x() / bounds.width(), translation.y() / bounds.height());
    if (flipped)
        return {warp.x() - delta.x(), warp.y() + delta.y()};
    return warp + delta;
}

} // namespace element_geometry
