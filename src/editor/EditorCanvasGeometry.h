// The arithmetic of the editor's canvas as pure functions: where an
// aspect-fit picture lies in its view, the canvas size a new photograph
// gets, the scales of the canvas snapshots (thumbnail, full resolution) and
// the geometry of the water pass (capture scale, water line, which element
// views stay out of the reflection). Sizes are in points; an image's size
// is its device-independent size.
#pragma once

#include <QRectF>
#include <QSize>
#include <QSizeF>

namespace editor_canvas {

// The rectangle an image of `imageSize` occupies in a view of `bounds`:
// aspect-fit and centred when `aspectFit` and both sides are positive, else
// the bounds themselves.
QRectF contentClippingRect(const QRectF& bounds, const QSizeF& imageSize, bool aspectFit);

// The bounds size that gives a canvas of `bounds` the aspect ratio of an
// image of `imageSize`: the width kept when the picture is relatively taller
// than the canvas, the height kept otherwise (rounded down); unchanged when
// the aspect ratios already agree or a size is empty.
QSizeF fittedBounds(const QSizeF& bounds, const QSizeF& imageSize);

// Pixels per point of a snapshot at the image's own resolution: image width
// over bounds width for a picture wider than tall, heights otherwise; 0 for
// empty sizes.
double fullResolutionScale(const QSizeF& imageSize, const QSizeF& bounds);
// The scale of a canvas thumbnail: a fifth of the full-resolution scale,
// doubled on the tablet idiom.
double thumbnailScale(const QSizeF& imageSize, const QSizeF& bounds, bool tabletIdiom);

// The water pass works on a picture this many points wide.
constexpr double compositeWidth = 1024;
// The water pass runs only for a water line above this fraction (compared
// in single precision, as the record stores it).
bool waterPassRuns(float reflectionHorizon);
// The scale at which the canvas of width `boundsWidth` is captured for the
// water pass: compositeWidth over that width, doubled on the tablet idiom.
double compositeCaptureScale(double boundsWidth, bool tabletIdiom);
// The pixel size of the water pass's source for an image of `imageSize`.
QSize compositeSize(const QSizeF& imageSize);
// The water line in the canvas's coordinates.
double waterLineY(float reflectionHorizon, double boundsHeight);
// Whether an element view of `frame` (in the canvas) with `inset` stays out
// of the water: reflection mode 0 always; mode 2 when its bottom edge, less
// the inset, lies more than a tenth of its height below the water line while
// its top edge lies above it; any other mode never.
bool leftOutOfWater(qint64 reflectionMode, const QRectF& frame, double inset, double waterLine);

} // namespace editor_canvas
