// Photo files: the auxiliary pictures of JPEG multi-picture files and of
// HEIF files, read through the depth reader the editor uses (depth map,
// portrait matte, focus region, image metadata), the XMP packet readers, and
// image decoding through the package's decoder.
#include "targets/Targets.h"

#include "FuzzTargets.h"
#include "platform/vision/HeifContainer.h"
#include "platform/vision/PDLDepthData.h"
#include "platform/vision/PhotoContainer.h"
#include "storage/PackageImageCoding.h"
#include "targets/PhotoSeeds.h"

#include <QBuffer>
#include <QImageReader>

namespace fuzz {

namespace {

// Everything the editor reads from a photo when it opens it.
void readLikeTheEditor(const QByteArray& input)
{
    PDLDepthData depth;
    (void)depth.sizeOfImageFromImageData(input);
    (void)depth.imagePropertiesFromImageData(input);
    (void)depth.metadataFromImageData(input);
    (void)depth.getFocusRegion(input);
    if (const auto data = depth.depthDataFromImageData(input))
        (void)depth.getDepthMap(input);
    if (const auto matte = depth.portraitEffectsMatteDataFromImageData(input))
        (void)depth.getPortraitEffectsMatte(input);
}

} // namespace

void runJpegMpf(const QByteArray& input)
{
    for (const AuxiliaryPicture& picture : photo_container::auxiliaryPictures(input))
        (void)photo_container::auxiliaryKind(picture.metadata);
    readLikeTheEditor(input);
}

QList<QByteArray> seedsJpegMpf()
{
    return {portraitJpeg(), plainJpegWithXmp()};
}

void runXmp(const QByteArray& input)
{
    // The input is both a JPEG whose XMP segment is looked for and an XMP packet.
    const QByteArray packet = photo_container::xmpPacket(input);
    for (const QByteArray& xmp : {packet, input}) {
        (void)photo_container::xmpProperties(xmp);
        for (const QVariant& region : photo_container::xmpRegions(xmp))
            (void)region.toMap().value(QStringLiteral("Type"));
    }
}

QList<QByteArray> seedsXmp()
{
    return {focusXmpPacket(), plainJpegWithXmp()};
}

void runHeifDepth(const QByteArray& input)
{
    if (!heif_container::isHeif(input))
        return;
    (void)heif_container::primaryImageSize(input);
    (void)heif_container::xmpPacket(input);
    for (const AuxiliaryPicture& picture : heif_container::auxiliaryPictures(input))
        (void)picture.image.size();
    readLikeTheEditor(input);
}

QList<QByteArray> seedsHeifDepth()
{
    QList<QByteArray> seeds;
    for (const QByteArray& seed : {portraitHeif(), plainHeif()}) {
        if (!seed.isEmpty())
            seeds.append(seed);
    }
    return seeds;
}

void runImageDecode(const QByteArray& input)
{
    const QImage image = package_coding::decodeImage(input);
    // A picture is only ever decoded from a format the program reads, never
    // from one that Qt happens to know (an SVG may pull in local files).
    // The list is written out here, apart from the decoder's own.
    static const QByteArrayList programFormats = {"png", "jpeg", "webp", "heif", "heic", "gif", "bmp", "tiff"};
    QBuffer device;
    device.setData(input);
    QImageReader reader(&device);
    require(image.isNull() || programFormats.contains(reader.format()),
            "a picture of a format the program does not read was decoded");
    if (!image.isNull())
        require(!package_coding::pngData(image).isEmpty(), "a decoded picture cannot be encoded again");
}

QList<QByteArray> seedsImageDecode()
{
    const QImage picture = samplePicture(16, 12);
    return {package_coding::pngData(picture), package_coding::jpegData(picture), portraitJpeg()};
}

} // namespace fuzz
