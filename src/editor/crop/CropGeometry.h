// The arithmetic of the crop screen, apart from its widget: where the photo
// sits in the screen, which handle a press takes, and how a drag of a handle
// moves the crop rectangle inside the photo.
#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

namespace crop_geometry {

// What a press on the crop rectangle takes hold of: one of its corners or
// edges, its inside (the whole rectangle moves) or nothing.
enum class Handle { none, inside, topLeft, top, topRight, right, bottomRight, bottom, bottomLeft, left };

// The rectangle an image of `imageSize` fills when fitted into `area`
// (aspect kept, centred); empty for an empty image or area.
QRectF fittedRect(const QSizeF& imageSize, const QRectF& area);

// The handle at `point` of a crop rectangle shown as `shown`: a corner or edge
// within `reach` points of it (corners first), else the inside, else none.
Handle handleAt(const QRectF& shown, const QPointF& point, double reach);

// The crop rectangle `start` (photo coordinates) after dragging `handle` by
// `delta` (photo coordinates): a corner or edge moves, the inside moves the
// whole rectangle. The result stays inside the photo of `imageSize` and is
// at least `minimumSide` wide and high (or the photo's side, when smaller).
QRectF dragged(const QRectF& start, Handle handle, const QPointF& delta, const QSizeF& imageSize,
               double minimumSide);

// `rect` in whole pixels inside an image of `imageSize`; empty when nothing
// of it lies inside.
QRect pixelRect(const QRectF& rect, const QSize& imageSize);

} // namespace crop_geometry
