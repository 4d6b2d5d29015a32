#include "platform/net/ImageDecoding.h"

#include "platform/photos/JpegIntegrity.h"

#include <QBuffer>
#include <QImageReader>
#include <QMutex>

namespace platform {

bool isReadableImageFormat(const QByteArray& format)
{
    static const QByteArrayList readable = {"png", "jpeg", "jpg", "webp", "heif", "heic", "gif", "bmp", "tiff", "tif"};
    return readable.contains(format.toLower());
}

bool readerFormatIsReadable(QImageReader& reader)
{
    // Readers here are made without a format, so format() names the handler
    // Qt chose by the content, whatever the file is called.
    return isReadableImageFormat(reader.format());
}

bool fitsAllocation(const QSize& size, int allocationLimitMB)
{
    // Four bytes a pixel is what most decoded pictures take.
    return !size.isValid() || qint64(size.width()) * size.height() * 4 <= qint64(allocationLimitMB) * 1024 * 1024;
}

void allowImageAllocation(int allocationLimitMB)
{
    static QMutex mutex;
    QMutexLocker lock(&mutex);
    if (QImageReader::allocationLimit() < allocationLimitMB)
        QImageReader::setAllocationLimit(allocationLimitMB);
}

QImage decodeImage(const QByteArray& data, int allocationLimitMB)
{
    if (data.isEmpty())
        return {};
    QByteArray copy = data;
    QBuffer buffer(&copy);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&buffer);
    if (!readerFormatIsReadable(reader))
        return {};
    reader.setAutoTransform(true);
    if (!fitsAllocation(reader.size(), allocationLimitMB))
        return {};
    // Qt's reader answers a JPEG whose scan data stops early with grey rows.
    if (reader.format() == "jpeg" && checkJpegScanData(data, allocationLimitMB) != JpegCheck::intact)
        return {};
    allowImageAllocation(allocationLimitMB);
    QImage image;
    if (!reader.read(&image))
        return {};
    return image;
}

} // namespace platform
