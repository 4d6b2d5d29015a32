#include "editor/EditorCanvasGeometry.h"

#include <algorithm>
#include <cmath>

namespace editor_canvas {

QRectF contentClippingRect(const QRectF& bounds, const QSizeF& imageSize, bool aspectFit)
{
    if (!aspectFit || !(imageSize.width() > 0) || !(imageSize.height() > 0))
        return bounds;
    const double scale = std::min(bounds.width() / imageSize.width(), bounds.height() / imageSize.height());
    const QSizeF size = imageSize * scale;
    return QRectF((bounds.width() - size.width()) / 2, (bounds.height() - size.height()) / 2, size.width(),
                  size.height());
}

QSizeF fittedBounds(const QSizeF& bounds, const QSizeF& imageSize)
{
    const double w = bounds.width(), h = bounds.height();
    if (!(w > 0) || !(h > 0) || !(imageSize.width() > 0) || !(imageSize.height() > 0))
        return bounds;
    const double canvasAspect = w / h;                                    // width over height
    const double pictureTallness = imageSize.height() / imageSize.width(); // height over width
    if (pictureTallness > canvasAspect)
        return QSizeF(w, std::floor(pictureTallness * w));
    // Equal numbers above still mean different shapes unless both are square
    // (a 4:3 canvas and a 3:4 picture): only matching shapes stay as they are.
    if (canvasAspect > pictureTallness || canvasAspect * pictureTallness != 1.0)
        return QSizeF(std::floor(float(h) / float(pictureTallness)), h);
    return bounds;
}

double fullResolutionScale(const QSizeF& imageSize, const QSizeF& bounds)
{
    if (imageSize.isEmpty() || bounds.isEmpty())
        return 0;
    return imageSize.width() > imageSize.height() ? imageSize.width() / bounds.width()
                                                  : imageSize.height() / bounds.height();
}

double thumbnailScale(const QSizeF& imageSize, const QSizeF& bounds, bool tabletIdiom)
{
    return fullResolutionScale(imageSize, bounds) * (tabletIdiom ? 2.0 : 1.0) * 0.2;
}

bool waterPassRuns(float reflectionHorizon) { return reflectionHorizon > 0.1f; }

double compositeCaptureScale(double boundsWidth, bool tabletIdiom)
{
    if (!(boundsWidth > 0))
        return 0;
    return compositeWidth / boundsWidth * (tabletIdiom ? 2.0 : 1.0);
}

QSize compositeSize(const QSizeF& imageSize)
{
    if (!(imageSize.width() > 0) || !(imageSize.height() > 0))
        return {};
    return QSize(int(compositeWidth), std::max(1, int(std::lround(compositeWidth * imageSize.height() / imageSize.width()))));
}

double waterLineY(float reflectionHorizon, double boundsHeight) { return (1.0 - reflectionHorizon) * boundsHeight; }

bool leftOutOfWater(qint64 reflectionMode, const QRectF& frame, double inset, double waterLine)
{
    if (reflectionMode == 0)
        return true;
    if (reflectionMode == 2)
        return frame.bottom() - inset - 0.1 * frame.height() > waterLine && frame.top() < waterLine;
    return false;
}

} // namespace editor_canvas
