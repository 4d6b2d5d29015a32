/*
 * Turns the bytes of a photo file into pictures of a wanted size and answers questions about the
 * extra pictures inside it. The bytes are read once and passed on, and each step picks the HEIF
 * reader or the general one by looking at the data, not at the file name. storedSize supplies the
 * dimensions from which a decoding scale is worked out, and decodeUpright applies that scale.
 * Failure travels as empty bytes or a null image, so callers test the result.
 */
#include "media/photogrid/PhotoFileReading.h"

#include "media/photogrid/PhotoGridModel.h"
#include "platform/log/Log.h"
#include "platform/net/ImageDecoding.h"
#include "platform/vision/HeifContainer.h"
#include "platform/vision/PDLDepthData.h"
#include "platform/vision/PhotoContainer.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>
#include <cmath>

namespace photo_grid {

namespace {

constexpr qint64 maximumFileSize = 256LL * 1024 * 1024;

QList<AuxiliaryPicture> auxiliaryPicturesOf(const QByteArray& data)
{
    return heif_container::isHeif(data) ? heif_container::auxiliaryPictures(data)
                                        : photo_container::auxiliaryPictures(data);
}

// The picture upright, decoded at `scale` of its stored size (1 or less).
QImage decodeUpright(const QByteArray& data, double scale)
{
    // HEIF data is decoded whole and shrunk afterwards, whereas QImageReader is given the smaller
    // size before it decodes. The lower bound of 1 keeps a very narrow picture alive: 5000 × 3 at
    // scale 0.25 would otherwise get height 0.
    QImage image;
    if (heif_container::isHeif(data)) {
        image = heif_container::primaryImage(data);
        if (!image.isNull() && scale < 1)
            image = image.scaled(std::max(1, int(image.width() * scale)), std::max(1, int(image.height() * scale)),
                                 Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        return image;
    }
    QBuffer device;
    device.setData(data);
    QImageReader reader(&device);
    if (!platform::readerFormatIsReadable(reader))
        return {};
    reader.setAutoTransform(true);
    // This is the size before the EXIF turn. Both sides take the same scale, so a quarter turn
    // does not upset the result.
    const QSize stored = reader.size();
    if (scale < 1 && stored.isValid())
        reader.setScaledSize(QSize(std::max(1, int(stored.width() * scale)), std::max(1, int(stored.height() * scale))));
    return reader.read();
}

QSize storedSize(const QByteArray& data)
{
    if (heif_container::isHeif(data))
        return heif_container::primaryImageSize(data);
    QBuffer device;
    device.setData(data);
    QImageReader reader(&device);
    return platform::readerFormatIsReadable(reader) ? reader.size() : QSize();
}

} // namespace

std::optional<QByteArray> readPhotoFile(const QString& path)
{
    const QFileInfo info(path);
    // A file of exactly the maximum size still passes. An empty file passes too and gives empty
    // bytes, not nullopt.
    if (path.isEmpty() || !info.isFile() || info.size() > maximumFileSize)
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Bounded again, since the file can grow between the size check and the read.
    return file.read(maximumFileSize);
}

QImage thumbnail(const QByteArray& data, QSize size)
{
    if (size.isEmpty())
        return {};
    // Decoded only as large as the cell needs, twice over for sharp edges.
    const QSize stored = storedSize(data);
    // Stays 1, a full decode, when the stored size is unknown.
    double scale = 1;
    if (stored.isValid()) {
        const double needed = 2.0 * std::max(size.width(), size.height());
        // Measured on the shorter side, because the top square is no larger than that. For a 3000
        // × 4000 photo and a 122 × 92 cell, needed is 244 and the photo is decoded at about 244 ×
        // 325.
        scale = std::min(1.0, needed / std::min(stored.width(), stored.height()));
    }
    const QImage upright = decodeUpright(data, scale);
    if (upright.isNull())
        return {};
    const QImage top = upright.copy(thumbnailCrop(upright.size()));
    // Continuing that example, the 244 × 244 square becomes 122 × 122 so that it covers the cell,
    // and the copy below cuts 15 rows from the top and 15 from the bottom.
    const QImage covering = top.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    return covering.copy((covering.width() - size.width()) / 2, (covering.height() - size.height()) / 2,
                         size.width(), size.height());
}

bool carriesAuxiliaryPicture(const QByteArray& data)
{
    // Wider than carriesDepth: a picture of kind other also counts, provided that its metadata
    // names an auxiliary type.
    const QList<AuxiliaryPicture> pictures = auxiliaryPicturesOf(data);
    return std::any_of(pictures.cbegin(), pictures.cend(), [](const AuxiliaryPicture& picture) {
        return picture.kind != AuxiliaryPicture::other ||
               !picture.metadata.value(QStringLiteral("AuxiliaryImageType")).toString().isEmpty();
    });
}

bool carriesDepth(const QByteArray& data)
{
    const QList<AuxiliaryPicture> pictures = auxiliaryPicturesOf(data);
    return std::any_of(pictures.cbegin(), pictures.cend(), [](const AuxiliaryPicture& picture) {
        return picture.kind == AuxiliaryPicture::depth || picture.kind == AuxiliaryPicture::disparity;
    });
}

QImage fittedPicture(const QByteArray& data, float maxSide)
{
    const QSize stored = storedSize(data);
    // A limit below 1 is raised to 1, so the scale never becomes zero. With a limit of 2000, a
    // 4000 × 3000 photo gets scale 0.5 and comes out at 2000 × 1500.
    const int side = std::max(1, int(maxSide));
    double scale = 1;
    if (stored.isValid() && std::max(stored.width(), stored.height()) > side)
        scale = double(side) / std::max(stored.width(), stored.height());
    QImage image = decodeUpright(data, scale);
    // A decoder that ignored the requested size still delivers a fitted picture.
    if (!image.isNull() && (image.width() > side || image.height() > side))
        image = image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

ChosenPhoto loadChosenPhoto(const QString& path, float maxSide)
{
    ChosenPhoto chosen;
    const QByteArray data = readPhotoFile(path).value_or(QByteArray());
    // A reader of its own: this runs off the main thread.
    PDLDepthData reader;
    chosen.metadata = reader.metadataFromImageData(data).value_or(QVariantMap());
    // The metadata must be read before the depth map, which needs this orientation. A missing
    // entry converts to 0 and counts as upright.
    const int orientation = depthOrientation(chosen.metadata.value(QStringLiteral("Orientation")).toInt());
    const QImage depthMap = reader.getDepthMap(data, orientation);
    chosen.image = fittedPicture(data, maxSide);
    platform::debugLog(QString::asprintf("XXXXXXXXXXXXXXXXXXXXXXXXXXX    originalImage.size: %f   %f    %ld",
                                         double(chosen.image.width()), double(chosen.image.height()),
                                         long(orientation)));
    // Depth is delivered only along with a picture; otherwise the map stays null and the focus
    // values keep their defaults.
    if (!chosen.image.isNull() && !depthMap.isNull()) {
        chosen.depthMap = PDLDepthData::resizeDepthMap(depthMap, 500);
        // Taken from the same reader that has just extracted the depth map.
        chosen.focusPoint = reader.getFocusPoint();
        chosen.focusDepth = reader.focusDepth;
    }
    return chosen;
}

} // namespace photo_grid
