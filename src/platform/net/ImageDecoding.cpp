#include "platform/net/ImageDecoding.h"

#include <QBuffer>
#include <QImageReader>

namespace platform {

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
    reader.setAllocationLimit(allocationLimitMB);
    QImage image;
    if (!reader.read(&image))
        return {};
    return image;
}

} // namespace platform
