/*
 * Turns a project's pictures and opaque state bytes into one keyed archive and back. A picture
 * read from an archive carries the exact bytes it came from, and writing reuses those bytes as
 * long as they still match the picture, encoding PNG only otherwise. Reading gives up on a faulty
 * archive as a whole, whereas a picture that cannot be decoded costs only that picture and a
 * warning.
 */
#include "storage/PDLData.h"

#include "platform/plist/KeyedArchiver.h"
#include "storage/PackageImageCoding.h"

#include <QString>
#include <QStringList>

namespace {
const QString kClassName = QStringLiteral("PDLData");
// The photo, the mask and every element's pictures; bounded all the same.
constexpr qint64 kMaxArchiveBytes = 1024LL * 1024 * 1024;
} // namespace

PDLData::PDLData(const QImage& photo)
    : photo(photo)
{
}

void PDLData::cleanup()
{
    photo = QImage();
    stateData.reset();
    ipData.reset();
    maskImage = QImage();
    photoSource = {};
    maskSource = {};
}

QByteArray PDLData::archive(QString* error) const
{
    platform::KeyedArchiver archiver;
    const platform::ArchiveRef root = archiver.beginObject(kClassName, {kClassName, QStringLiteral("NSObject")});
    archiver.encode(root, QStringLiteral("Version"), 1);
    // The cache key stored beside the bytes ties them to one image: a QImage gets a new key when
    // its pixels change, so edited pictures are encoded afresh.
    const QByteArray png = photoSource.matches(photo) ? photoSource.bytes : package_coding::pngData(photo);
    if (png.isEmpty())
        archiver.encodeNull(root, QStringLiteral("Photo"));
    else
        archiver.encode(root, QStringLiteral("Photo"), png);
    if (maskSource.matches(maskImage)) {
        archiver.encode(root, QStringLiteral("Mask"), maskSource.bytes);
    } else if (!maskImage.isNull()) {
        // A mask that yields no PNG leaves the key out altogether, unlike the photo, whose key is
        // then written as a null reference.
        const QByteArray maskPng = package_coding::pngData(maskImage);
        if (!maskPng.isEmpty())
            archiver.encode(root, QStringLiteral("Mask"), maskPng);
    }
    if (stateData)
        archiver.encode(root, QStringLiteral("State"), *stateData);
    else
        archiver.encodeNull(root, QStringLiteral("State"));
    if (ipData)
        archiver.encode(root, QStringLiteral("SessionImagePropertiesKey"), *ipData);
    else
        archiver.encodeNull(root, QStringLiteral("SessionImagePropertiesKey"));
    archiver.setTop(QStringLiteral("data"), root);
    return archiver.finishBinary(error);
}

std::shared_ptr<PDLData> PDLData::unarchive(const QByteArray& bytes, QString* error, QString* warning)
{
    platform::PlistLimits limits;
    limits.maxBytes = kMaxArchiveBytes;
    limits.maxDepth = 16;
    platform::KeyedUnarchiver unarchiver(bytes, {kClassName}, limits);
    const std::optional<platform::ArchivedObject> object = unarchiver.decodeTopObject(QStringLiteral("data"));
    if (!object || object->className() != kClassName) {
        if (error)
            *error = unarchiver.ok() ? QStringLiteral("root object is not a PDLData") : unarchiver.error();
        return nullptr;
    }
    auto data = std::make_shared<PDLData>();
    QStringList problems;
    const auto readPicture = [&](const QString& key, const QString& what, QImage& image,
                                 package_coding::SourceBytes& source) {
        const std::optional<QByteArray> bytes = object->decodeData(key);
        // An absent or empty picture is no problem: the image stays null and no warning is added.
        if (!bytes || bytes->isEmpty())
            return;
        QString reason;
        image = package_coding::decodeImage(*bytes, package_coding::StoredPicture::photo, &reason);
        // Recorded even when decoding failed; a null image has cache key 0.
        source = {*bytes, image.cacheKey()};
        if (image.isNull())
            problems.append(QStringLiteral("the %1 cannot be decoded: %2").arg(what, reason));
    };
    readPicture(QStringLiteral("Photo"), QStringLiteral("photo"), data->photo, data->photoSource);
    readPicture(QStringLiteral("Mask"), QStringLiteral("mask"), data->maskImage, data->maskSource);
    // Decoded later by the editor, with their own checks.
    data->stateData = object->decodeData(QStringLiteral("State"));
    data->ipData = object->decodeData(QStringLiteral("SessionImagePropertiesKey"));
    // Asked again because the reads above go through the same unarchiver; an error it noted there
    // discards the record.
    if (!unarchiver.ok()) {
        if (error)
            *error = unarchiver.error();
        return nullptr;
    }
    // Joining no problems gives an empty string, which callers take as no warning.
    if (warning)
        *warning = problems.join(QStringLiteral("; "));
    return data;
}
