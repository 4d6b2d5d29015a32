// The pixel work behind folding painted strokes into an element's mask. A
// mask is an alpha mask: where it is opaque the element is hidden.
//
// All images are 8-bit premultiplied ARGB. The old mask is placed at the
// origin at its own pixel size; the result covers (0, 0, w, h) of the stroke
// picture, transparent where neither reaches.
#pragma once

#include <QImage>
#include <QPoint>
#include <QSize>

namespace mask_composition {

// How far (in pixels) the blur of `radius` reaches beyond a painted pixel;
// 0 for no blur.
int blurReach(float radius);

// The strokes softened by a Gaussian blur whose standard deviation is
// `radius` pixels, transparent beyond the picture's edges; a radius of 0 (or
// less) returns the picture unchanged.
// Pass a picture nobody else holds (a temporary) and it is blurred in place.
QImage blurStrokes(QImage strokes, float radius);

// erase: the multiply blend of the old mask over the strokes, whose alpha
// is the union of both (strokes hide more). restore: the old mask kept only
// where no stroke was painted, old × (1 − stroke alpha).
QImage combine(const QImage& oldMask, const QImage& strokes, bool erase);

// The same blend when only a patch of the size × size stroke picture holds
// strokes: `strokes` is that patch, its top-left at `origin`, everything
// outside it transparent. Gives the pixels `combine` gives for the whole
// picture, but only the patch is blended; the rest is the old mask copied.
QImage combine(const QImage& oldMask, const QImage& strokes, QPoint origin, QSize size, bool erase);

// The old mask with the strokes taken away channel by channel (each
// component of the result is old − stroke, never below 0).
QImage subtract(const QImage& oldMask, const QImage& strokes);

// The picture kept where the mask is transparent, picture × (1 − mask
// alpha) with the rounding of QPainter's DestinationOut, the mask mirrored
// left to right when `mirrored`. Null when the two sizes differ.
QImage cutOut(const QImage& picture, const QImage& mask, bool mirrored);

} // namespace mask_composition
