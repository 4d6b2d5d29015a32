#include "platform/net/ImageDecoding.h"

#include <QBuffer>
#include <QImageReader>
#include <QMutex>

namespace platform {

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
    reader.setAutoTransform(true);
    if (!fitsAllocation(reader.size(), allocationLimitMB))
        return {};
    allowImageAllocation(allocationLimitMB);
    QImage image;
    if (!reader.read(&image))
        return {};
    return image;
}

} // namespace platform
