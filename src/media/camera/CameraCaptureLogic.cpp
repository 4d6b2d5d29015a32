// See CameraCaptureLogic.h.
#include "media/camera/CameraCaptureLogic.h"

#include "platform/log/Log.h"

#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace camera_logic {

using platform::media::CameraDevice;
using platform::media::CameraDeviceType;
using platform::media::CameraPosition;
using platform::media::CameraSource;

// Between the thresholds the previous orientation holds, so a device lying flat or tilted halfway
// doesn't flicker between two. A reading of x = 0.5, y = -0.6 returns `last`. The x axis is tested
// first, so x = 0.8, y = -0.8 counts as landscape left.
int orientationForAcceleration(double x, double y, double /*z*/, int last)
{
    if (x >= 0.75)
        return orientationLandscapeLeft;
    if (x <= -0.75)
        return orientationLandscapeRight;
    if (y <= -0.75)
        return orientationPortrait;
    if (y >= 0.75)
        return orientationPortraitUpsideDown;
    return last;
}

StillOrientation stillOrientationFor(int interfaceOrientation)
{
    switch (interfaceOrientation) {
    case orientationPortraitUpsideDown:
        return StillOrientation::down;
    case orientationLandscapeRight:
        return StillOrientation::left;
    case orientationLandscapeLeft:
        return StillOrientation::right;
    // Portrait shares this case with the unknown orientation, so a still taken before any reading
    // is not turned.
    default:
        return StillOrientation::up;
    }
}

QString orientationLogLine(int interfaceOrientation)
{
    switch (interfaceOrientation) {
    case orientationPortrait:
        return QStringLiteral("UIInterfaceOrientationPortrait");
    case orientationPortraitUpsideDown:
        return QStringLiteral("UIInterfaceOrientationPortraitUpsideDown");
    case orientationLandscapeRight:
        return QStringLiteral("UIInterfaceOrientationLandscapeRight");
    case orientationLandscapeLeft:
        return QStringLiteral("UIInterfaceOrientationLandscapeLeft");
    default:
        return {};
    }
}

QImage imageScaledToWidth(const QImage& image, float width)
{
    if (image.isNull() || image.width() <= 0 || width <= 0.0f)
        return {};
    const float factor = width / float(image.width());
    // A 4000 by 3000 image at width 1000 has the factor 0.25 and becomes 1000 by 750. The minimum
    // of 1 matters for very flat images: 1000 by 1 at width 100 would round to a height of 0,
    // which makes a null image.
    const int w = std::max(1, int(std::lround(float(image.width()) * factor)));
    const int h = std::max(1, int(std::lround(float(image.height()) * factor)));
    QImage scaled(w, h, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels, and drawing blends over them, so transparent parts of
    // the source would show garbage without this.
    scaled.fill(Qt::transparent);
    QPainter painter(&scaled);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(0, 0, w, h), image);
    // Painting must finish before the image is handed out, as a QImage should not be copied or
    // returned while a painter is active on it.
    painter.end();
    return scaled;
}

// Positive angles turn clockwise because Qt's y axis points down. The quarter turns swap the
// sides: 400 by 300 becomes 300 by 400.
QImage applyStillOrientation(const QImage& image, StillOrientation orientation)
{
    switch (orientation) {
    case StillOrientation::down:
        return image.transformed(QTransform().rotate(180));
    case StillOrientation::right:
        return image.transformed(QTransform().rotate(90));
    case StillOrientation::left:
        return image.transformed(QTransform().rotate(-90));
    case StillOrientation::up:
        break;
    }
    return image;
}

QRectF aspectFillRect(const QSizeF& frameSize, const QSizeF& viewSize)
{
    // Also keeps the divisions below from meeting a zero width or height.
    if (frameSize.isEmpty() || viewSize.isEmpty())
        return QRectF(QPointF(0, 0), viewSize);
    // The larger ratio covers the view in both directions. A 400 by 300 frame in a 300 by 300 view
    // has ratios 0.75 and 1, so the scale is 1 and the picture starts at x = -50, with 50 cropped
    // on either side.
    const double scale = std::max(viewSize.width() / frameSize.width(), viewSize.height() / frameSize.height());
    const QSizeF size = frameSize * scale;
    return QRectF(QPointF((viewSize.width() - size.width()) / 2, (viewSize.height() - size.height()) / 2), size);
}

// Inverts aspectFillRect: it subtracts the picture's origin and divides by its size. With a 400 by
// 300 frame in a 300 by 300 view, a click at x = 0 gives (0 + 50) / 400 = 0.125, since the cropped
// strip counts too.
QPointF devicePointOfInterest(const QPointF& viewPoint, const QSizeF& viewSize, const QSizeF& frameSize)
{
    const QRectF picture = aspectFillRect(frameSize, viewSize);
    // With no area to divide by, the middle of the picture stands in.
    if (picture.isEmpty())
        return QPointF(0.5, 0.5);
    const double x = (viewPoint.x() - picture.left()) / picture.width();
    const double y = (viewPoint.y() - picture.top()) / picture.height();
    return QPointF(std::clamp(x, 0.0, 1.0), std::clamp(y, 0.0, 1.0));
}

QRect focusSquareFrame(const QPointF& centre)
{
    // The origin is rounded and the size stays fixed, so the square never changes size as it
    // moves: centre (100, 50) gives origin (60, 10).
    const QPointF origin = centre - QPointF(focusSquareSide / 2.0, focusSquareSide / 2.0);
    return QRect(QPoint(int(std::lround(origin.x())), int(std::lround(origin.y()))),
                 QSize(focusSquareSide, focusSquareSide));
}

std::shared_ptr<CameraDevice> chooseBackCamera(CameraSource& source)
{
    if (auto dual = source.defaultDevice(CameraDeviceType::builtInDualCamera, CameraPosition::back))
        return dual;
    if (auto wide = source.defaultDevice(CameraDeviceType::builtInWideAngleCamera, CameraPosition::back))
        return wide;
    // The last resort faces the front, so callers can't take the result's position for granted.
    return source.defaultDevice(CameraDeviceType::builtInWideAngleCamera, CameraPosition::front);
}

std::shared_ptr<CameraDevice> chooseFrontCamera(CameraSource& source)
{
    std::shared_ptr<CameraDevice> front;
    // Runs through the whole list without stopping early, so each device is logged and a later
    // match replaces an earlier one. A position other than back counts as front.
    for (const std::shared_ptr<CameraDevice>& device : source.devices()) {
        if (!device)
            continue;
        if (device->position() == CameraPosition::back) {
            platform::platformLog(QStringLiteral("Device position : back"));
        } else {
            platform::platformLog(QStringLiteral("Device position : front"));
            front = device;
        }
    }
    return front;
}

} // namespace camera_logic
