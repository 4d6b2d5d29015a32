/*
 * Encodes pictures to bytes in memory and decodes stored bytes under limits chosen by the kind of
 * picture. Both encoders share one helper, in which a null image, a buffer that does not open and
 * a failed write all end as empty bytes.
 */
#include "storage/PackageImageCoding.h"

#include "model/OEImage.h"
#include "platform/photos/ImageDecoding.h"

#include <QBuffer>
#include <QImageWriter>

namespace package_coding {

namespace {

QByteArray encode(const QImage& image, const char* format, int quality)
{
    if (image.isNull())
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly))
        return {};
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    if (!writer.write(image))
        return {};
    return bytes;
}

} // namespace

QByteArray pngData(const QImage& image)
{
    // A quality of -1 leaves the setting to Qt's default for the format.
    return encode(image, "png", -1);
}

QByteArray jpegData(const QImage& image)
{
    return encode(image, "jpeg", 100);
}

QImage decodeImage(const QByteArray& bytes, StoredPicture kind, QString* error)
{
    platform::ImageDecodeLimits limits;
    if (kind == StoredPicture::thumbnail) {
        limits.allocationLimitMB = thumbnailAllocationLimitMB;
    } else {
        limits.allocationLimitMB = photoAllocationLimitMB;
        limits.maximumSide = OEImage::maximumPhotoSide;
    }
    platform::DecodedImage decoded = platform::decodeImageData(bytes, limits);
    // Assigned on success too, so earlier text in the caller's string is replaced.
    if (error)
        *error = decoded.error;
    return decoded.image;
}

} // namespace package_coding
