// The decisions of the camera screen that need no widget: which device is the
// back and which the front camera, the orientation read from an acceleration,
// how a still is prepared for showing (scaled to a width, turned to the
// orientation the device was held in), where a click on the aspect-filled
// preview falls in the camera's picture, and the focus square's frame.
#pragma once

#include "platform/media/CameraSource.h"

#include <QImage>
#include <QPointF>
#include <QRect>
#include <QSizeF>

#include <memory>

namespace camera_logic {

// Interface orientations as the accelerometer reports them; 0 until one was read.
enum InterfaceOrientation : int {
    orientationUnknown = 0,
    orientationPortrait = 1,
    orientationPortraitUpsideDown = 2,
    orientationLandscapeRight = 3,
    orientationLandscapeLeft = 4,
};

// The orientation an acceleration (in g) shows, first match wins: x ≥ 0.75
// landscape left, x ≤ −0.75 landscape right, y ≤ −0.75 portrait, y ≥ 0.75
// upside down; otherwise `last` stays.
int orientationForAcceleration(double x, double y, double z, int last);

// How a prepared still is turned for an interface orientation.
enum class StillOrientation { up, down, left, right };
StillOrientation stillOrientationFor(int interfaceOrientation);
// The log line naming an interface orientation; empty for an unknown one.
QString orientationLogLine(int interfaceOrientation);

// `image` drawn at `width` pixels wide, its height scaled by the same factor
// (width ÷ image width, in single precision). Null for a null image.
QImage imageScaledToWidth(const QImage& image, float width);
// The pixels turned the way the orientation says: down is half a turn, right
// a quarter turn clockwise, left a quarter turn counter-clockwise.
QImage applyStillOrientation(const QImage& image, StillOrientation orientation);

// Where a picture of `frameSize` lies when it fills `viewSize` keeping its
// aspect, centred and cropped.
QRectF aspectFillRect(const QSizeF& frameSize, const QSizeF& viewSize);
// The point of the camera's picture, (0, 0) top left to (1, 1) bottom right,
// under `viewPoint` of a preview of `viewSize` that fills itself with a
// picture of `frameSize`. Kept inside the picture.
QPointF devicePointOfInterest(const QPointF& viewPoint, const QSizeF& viewSize, const QSizeF& frameSize);

// The focus square: 80 × 80 points centred on `centre`.
constexpr int focusSquareSide = 80;
QRect focusSquareFrame(const QPointF& centre);

// The zoom a slider value stands for.
inline double zoomFactorForSliderValue(double value) { return value + 1.0; }

// The back camera: the dual camera at the back, else the wide-angle camera at
// the back, else the wide-angle camera at the front. Null without any.
std::shared_ptr<platform::media::CameraDevice> chooseBackCamera(platform::media::CameraSource& source);
// The front camera: the last listed device that does not face the back
// (each device visited logs the way it faces). Null without one.
std::shared_ptr<platform::media::CameraDevice> chooseFrontCamera(platform::media::CameraSource& source);

} // namespace camera_logic
