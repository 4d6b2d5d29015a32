/*
 * Builds the base photo of a session in its constructor: stock masks are fetched from the
 * resources, an oversized photo is scaled down, and a fresh property record and a face detector
 * reporting back to this object are attached. Both size functions shrink by one factor, taken from
 * the tighter side, so the proportions hold up to rounding.
 */
#include "model/OEImage.h"

#include "model/OEImageProperties.h"
#include "platform/Services.h"
#include "platform/resources/Resources.h"

#include <algorithm>
#include <cmath>

namespace {

// A missing mask resource leaves its field null.
QImage maskResource(const char* name)
{
    return platform::Services::current().resources().image(QString::fromLatin1(name));
}

QSizeF sizeInPoints(const QImage& image)
{
    const qreal ratio = image.devicePixelRatio() > 0 ? image.devicePixelRatio() : 1.0;
    return QSizeF(image.width() / ratio, image.height() / ratio);
}

} // namespace

std::optional<BlurMaskType> blurMaskTypeFromRawValue(qint64 value)
{
    // The cast itself checks nothing, so the range 0 to 8 is tested first; 9 or -1 gives nullopt.
    if (value < 0 || value > 8)
        return std::nullopt;
    return static_cast<BlurMaskType>(value);
}

OEImage::OEImage(const QImage& photo)
{
    radialImage = maskResource("radialMask.png");
    linearImage = maskResource("linearMask.png");
    gradientImage = maskResource("gradientMask.png");
    edgeImage = maskResource("edgeMask.png");
    radialImagePreview = maskResource("radialMaskPreview.png");
    radialInvertImage = maskResource("radialMaskInvert.png");
    edgeImageInvert = maskResource("edgeMaskInvert.png");
    originalImage = reducedPhoto(photo);
    ip = std::make_shared<OEImageProperties>();
    depthImage = radialImage;
    pdlFaceDetector2 = std::make_unique<PDLFaceDetector2>();
    pdlFaceDetector2->delegate = this;
}

OEImage::~OEImage() = default;

QSize OEImage::reducedSize(QSize size, int maximumSide)
{
    if (size.width() <= maximumSide && size.height() <= maximumSide)
        return size;
    // For 10000 x 5000 and a limit of 8000 the factor is min(0.8, 1.6) = 0.8, giving 8000 x 4000.
    const double factor = std::min(double(maximumSide) / size.width(), double(maximumSide) / size.height());
    return QSize(int(std::lround(size.width() * factor)), int(std::lround(size.height() * factor)));
}

QImage OEImage::reducedPhoto(const QImage& photo, int maximumSide)
{
    const QSizeF points = sizeInPoints(photo);
    if (points.width() <= maximumSide && points.height() <= maximumSide)
        return photo;
    const double factor = std::min(maximumSide / points.width(), maximumSide / points.height());
    // The limit is in points but the scaling is in pixels: 20000 pixels at ratio 2 are 10000
    // points, so the factor 0.8 leaves 16000 pixels.
    const QSize pixels(int(std::lround(photo.width() * factor)), int(std::lround(photo.height() * factor)));
    return photo.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void OEImage::faceDetectionFinished()
{
    // Face reports are not acted on by the base photo itself.
}
