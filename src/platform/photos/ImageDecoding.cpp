#include "platform/photos/ImageDecoding.h"

#include "platform/net/ImageDecoding.h"
#include "platform/photos/JpegIntegrity.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace platform {

namespace {

// Markers that stand alone, without a length: TEM and the restart markers.
bool standaloneMarker(unsigned char marker)
{
    return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7);
}

QSize fitted(QSize size, int maximumSide)
{
    if (maximumSide <= 0 || !size.isValid() || (size.width() <= maximumSide && size.height() <= maximumSide))
        return size;
    return size.scaled(maximumSide, maximumSide, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

QString sizeText(QSize size) { return QStringLiteral("%1 x %2").arg(size.width()).arg(size.height()); }

} // namespace

bool jpegStreamIsComplete(const QByteArray& bytes)
{
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype size = bytes.size();
    if (size < 3 || data[0] != 0xFF || data[1] != 0xD8 || data[2] != 0xFF)
        return true;
    qsizetype pos = 2;
    while (pos < size) {
        // Like the decoder, step over stray bytes and fill bytes before a marker.
        if (data[pos] != 0xFF) {
            ++pos;
            continue;
        }
        while (pos < size && data[pos] == 0xFF)
            ++pos;
        if (pos >= size)
            return false;
        const unsigned char marker = data[pos++];
        if (marker == 0xD9)
            return true;
        if (marker == 0x00 || standaloneMarker(marker))
            continue;
        if (size - pos < 2)
            return false;
        const qsizetype length = (qsizetype(data[pos]) << 8) | data[pos + 1];
        if (length < 2 || size - pos < length)
            return false;
        pos += length;
        if (marker != 0xDA)
            continue;
        // Entropy-coded data of a scan runs to the next marker: 0xFF followed
        // by a byte other than 0x00 (a stuffed 0xFF) or a restart marker.
        while (pos < size) {
            if (data[pos] != 0xFF) {
                ++pos;
                continue;
            }
            qsizetype next = pos + 1;
            while (next < size && data[next] == 0xFF)
                ++next;
            if (next >= size)
                return false;
            if (data[next] == 0x00 || (data[next] >= 0xD0 && data[next] <= 0xD7)) {
                pos = next + 1;
                continue;
            }
            pos = next - 1;  // the marker's last 0xFF
            break;
        }
    }
    return false;
}

DecodedImage decodeImageData(const QByteArray& bytes, const ImageDecodeLimits& limits)
{
    DecodedImage result;
    if (bytes.isEmpty()) {
        result.error = QStringLiteral("no image data");
        return result;
    }
    if (!jpegStreamIsComplete(bytes)) {
        result.error = QStringLiteral("the JPEG data is incomplete: it ends before the end of the picture");
        return result;
    }
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly)) {
        result.error = QStringLiteral("cannot read the image data");
        return result;
    }
    QImageReader reader(&buffer);
    if (!reader.format().isEmpty() && !readerFormatIsReadable(reader)) {
        result.error = QStringLiteral("a picture of a format the program does not read (%1)").arg(QString::fromLatin1(reader.format()));
        return result;
    }
    allowImageAllocation(limits.allocationLimitMB);
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    const QSize wanted = fitted(stored, limits.maximumSide);
    if (wanted.isValid()) {
        if (!fitsAllocation(wanted, limits.allocationLimitMB)) {
            result.error = QStringLiteral("the picture is too large (%1 pixels)").arg(sizeText(stored));
            return result;
        }
        if (wanted != stored)
            reader.setScaledSize(wanted);
    }
    // Qt's reader answers a JPEG whose scan data stops early with grey rows;
    // a reduced size does not reduce what a progressive one holds while
    // decoding, so that is judged too.
    QString damage;
    if (reader.format() == "jpeg") {
        switch (checkJpegScanData(bytes, limits.allocationLimitMB, &damage)) {
        case JpegCheck::intact:
            break;
        case JpegCheck::tooLarge:
            result.error = QStringLiteral("the picture is too large (%1 pixels): %2").arg(sizeText(stored), damage);
            return result;
        case JpegCheck::damaged:
            result.error = QStringLiteral("the JPEG data is damaged or cut short (%1)").arg(damage);
            return result;
        }
    }
    result.image = reader.read();
    if (result.image.isNull()) {
        result.error = QStringLiteral("not a readable image (%1)").arg(reader.errorString());
        return result;
    }
    // A reader that cannot tell the size before decoding reduces afterwards.
    const QSize decoded = result.image.size();
    const QSize reduced = fitted(decoded, limits.maximumSide);
    if (reduced != decoded)
        result.image = result.image.scaled(reduced, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return result;
}

DecodedImage readImageFile(const QString& path, const ImageDecodeLimits& limits)
{
    DecodedImage result;
    const QFileInfo info(path);
    if (!info.exists()) {
        result.error = QStringLiteral("no file at %1").arg(path);
        return result;
    }
    // A pipe or device would block the open or never end.
    if (!info.isFile()) {
        result.error = QStringLiteral("%1 is not a regular file").arg(path);
        return result;
    }
    QFile file(info.absoluteFilePath());
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = QStringLiteral("cannot open %1: %2").arg(path, file.errorString());
        return result;
    }
    const qint64 size = file.size();
    if (size <= 0) {
        result.error = QStringLiteral("%1 is empty").arg(path);
        return result;
    }
    // Mapped, not copied: photos can be large.
    if (const uchar* mapped = file.map(0, size)) {
        result = decodeImageData(QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), qsizetype(size)),
                                 limits);
        file.unmap(const_cast<uchar*>(mapped));
    } else {
        result = decodeImageData(file.readAll(), limits);
    }
    if (!result.ok())
        result.error = QStringLiteral("%1: %2").arg(path, result.error);
    return result;
}

} // namespace platform
