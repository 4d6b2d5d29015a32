// The arithmetic of an element view's handles and gestures, kept apart from
// the view so that each rule is checked on its own: where a handle sits on
// the picture, how handles counter-scale under canvas zoom, the factor of a
// pinch or rotate-handle resize, the angle of a rotate drag and how a shadow
// drag moves the shadow's warp point.
#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>

// Which of the five handles.
enum class ElementHandler { close = 0, rotate = 1, flip = 2, center = 3, shadow = 4 };
// Where a handle sits on the picture; also the handle's tag.
enum class ElementPosition { topLeft = 0, topRight = 1, bottomLeft = 2, bottomRight = 3, center = 4 };
// The phase of a drag that reaches one of the element's handlers.
enum class ElementGesturePhase { began, changed, ended, cancelled };

namespace element_geometry {

// The handle's centre on the picture's frame (x, y, W, H). The centre handle
// sits at (x + W/2, y + W/2): the width in both coordinates.
QPointF handleCentre(ElementPosition position, const QRectF& contentFrame);
// The position a handle sits at when the element is built.
ElementPosition defaultPosition(ElementHandler handler);

// The counter-scale of the handles at a canvas zoom: 1/zoom held between 0.8
// and 2 (a zoom that is not a number counts as the largest zoom).
double handleViewScale(double zoom);

// The factor of a resize relative to `initialBounds`: the larger of `scale`
// and what keeps the shorter side at `minimumSize`. Nothing when the
// initial bounds are empty or the factor is not a positive finite number.
std::optional<double> resizeFactor(double scale, double minimumSize, const QSizeF& initialBounds);

// The rotation of the view's transform (its first two entries a, b).
double transformAngle(double a, double b);

// The shadow's warp point after a drag by `translation` (in the element's own
// points) on an element of `bounds` size; a flipped element mirrors the
// horizontal part.
QPointF shadowWarpAfterDrag(const QPointF& warp, const QPointF& translation, const QSizeF& bounds, bool flipped);

} // namespace element_geometry
