#include "storage/PackageImageCoding.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>

namespace package_coding {

namespace {

// Largest decoded image accepted from a package (8000 x 8000 RGBA fits).
constexpr int kAllocationLimitMB = 1024;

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
    return encode(image, "png", -1);
}

QByteArray jpegData(const QImage& image)
{
    return encode(image, "jpeg", 100);
}

QImage decodeImage(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return {};
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&buffer);
    reader.setAllocationLimit(kAllocationLimitMB);
    reader.setAutoTransform(true);
    return reader.read();
}

} // namespace package_coding
