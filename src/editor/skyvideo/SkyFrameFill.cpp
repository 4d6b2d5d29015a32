#include "editor/skyvideo/SkyFrameFill.h"

#include <algorithm>
#include <cmath>

namespace sky_video {

QRect fillCrop(const QSize& picture, const QSizeF& frame)
{
    const QRect whole(QPoint(0, 0), picture);
    if (picture.isEmpty() || frame.isEmpty())
        return whole;
    const double shape = frame.width() / frame.height();
    // The side that is too long for the shape is cut, evenly on both ends.
    const int width = std::clamp(int(std::lround(picture.height() * shape)), 1, picture.width());
    const int height = std::clamp(int(std::lround(picture.width() / shape)), 1, picture.height());
    // A sky's size is in whole points: shapes that differ by less than one
    // of its points (in the picture's pixels) are the same shape.
    const double pixelsPerPointAcross = std::max(1.0, picture.width() / frame.width());
    const double pixelsPerPointDown = std::max(1.0, picture.height() / frame.height());
    if (picture.width() - width > pixelsPerPointAcross)
        return QRect((picture.width() - width) / 2, 0, width, picture.height());
    if (picture.height() - height > pixelsPerPointDown)
        return QRect(0, (picture.height() - height) / 2, picture.width(), height);
    return whole;
}

QImage filledFrame(const QImage& frame, const QSizeF& skyFrame)
{
    const QRect crop = fillCrop(frame.size(), skyFrame);
    if (crop == frame.rect())
        return frame;
    return frame.copy(crop);
}

} // namespace sky_video
