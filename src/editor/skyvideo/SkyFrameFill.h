// How a sky video's frames cover the sky: the centred part of a frame that
// has the shape of the sky's frame (aspect fill). A 16:9 clip over a sky of
// 3:2 loses a little of its sides and covers the sky edge to edge, as the
// sky's still picture does, instead of leaving bands of the photo inside it.
#pragma once

#include <QImage>
#include <QRect>
#include <QSize>
#include <QSizeF>

namespace sky_video {

// The centred rectangle of a picture of `picture` pixels that has the shape
// of `frame`: whole pixels, the whole picture when either is empty or the
// two shapes agree to within one point of `frame` (a pixel at the least).
QRect fillCrop(const QSize& picture, const QSizeF& frame);

// `frame` cut to `fillCrop` for a sky frame of `skyFrame`; the frame itself
// when nothing is cut.
QImage filledFrame(const QImage& frame, const QSizeF& skyFrame);

} // namespace sky_video
