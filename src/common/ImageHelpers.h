// Operations on images that resize, pad, filter and package them for the
// editor and the AI screens. Sizes are in points: an image's point size is
// its pixel size divided by its device pixel ratio (its scale). Each returns
// a new image; a null image stands for "no image".
#pragma once

#include <QImage>
#include <QSizeF>
#include <QString>

#include <memory>
#include <optional>

class CloudAsset;

// The image itself when its longer side is at most `limit`, else a redraw at
// scale 1 whose longer side equals `limit`.
QImage scaledDown(const QImage& image, double limit);

// A JPEG file of the image in the Documents folder ("asset#<UUID>" when no
// name is given), wrapped as an asset that removes the file when destroyed.
// Nothing when no file was written.
std::unique_ptr<CloudAsset> makeCloudAsset(const QImage& image, const std::optional<QString>& fileName = {});

// A one-byte-per-pixel image (a grey mask) redrawn at exactly w by h pixels
// (fractions truncated); null for other formats or unusable sizes.
QImage resizedBitmap(const QImage& image, double width, double height);

// The image on a larger transparent canvas grown by the insets.
QImage padded(const QImage& image, double top, double left, double bottom, double right);

// Lanczos resampling by `scale`; the source itself when that fails.
QImage lanczosScaled(const QImage& image, double scale);
// Colour-inverted (alpha kept); the source itself when that fails.
QImage inverted(const QImage& image);
// Gaussian blur of the given radius, same pixel size as the source (what
// spreads past the edges is cut off); the source itself when that fails.
QImage blurred(const QImage& image, double radius);

// The dim, blurred backdrop the full-screen viewers paint behind a picture:
// the picture stretched to 240 x 160, blurred by 30 points of a window about
// 1500 wide, brightness -0.5 and contrast 0.4 (every channel c becomes
// 0.4·c + 0.1). Stretched over the window, the blur of the small copy stands
// for the blur of the whole. Null for a null picture.
QImage dimmedBackdrop(const QImage& picture);

// Scaled to fit inside `target`, whole points.
QImage aspectFitted(const QImage& image, const QSizeF& target);
// Exactly `target`, filled by the image centred and cropped.
QImage aspectFilled(const QImage& image, const QSizeF& target);
// Exactly `target` at scale 1, with the image scaled to fit (or fill) and
// centred across; a tall or square image is centred down too, a wide one has
// its top at Ht / 2 - 22 * Ht / height.
QImage resized(const QImage& image, const QSizeF& target, bool fit);

// Exactly `target` at scale 1: aspect fill with centred cropping.
QImage imageByScalingAndCroppingForSize(const QImage& image, const QSizeF& target);

// The thumbnail rule of project saves: fitted into 300 × 300 pixels, its
// corners rounded by `cornerRadius` pixels (none at 0). Null for a null image.
QImage projectThumbnail(const QImage& image, double cornerRadius);

// Signature tests on encoded data.
bool isJPG(const QByteArray& data);
bool isPNG(const QByteArray& data);

// Where `resized` draws the image inside the target (exposed for tests).
QRectF resizedDrawRect(const QSizeF& imageSize, const QSizeF& target, bool fit);
// Where `imageByScalingAndCroppingForSize` draws the image.
QRectF scaledAndCroppedDrawRect(const QSizeF& imageSize, const QSizeF& target);
