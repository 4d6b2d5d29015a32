/*
 * Turns a project record into a binary keyed archive and back. Both directions use the same root
 * key and the same names for the picture and the texts, so a name changed in one must change in
 * the other. Reading keeps the JPEG bytes beside the decoded thumbnail, and writing reuses them
 * while they still match, which spares an unchanged picture a second lossy encoding.
 */
#include "storage/PDLMetadata.h"

#include "platform/plist/KeyedArchiver.h"
#include "storage/PackageImageCoding.h"

namespace {
const QString kClassName = QStringLiteral("PDLMetadata");
// A thumbnail record is small; anything far larger is not ours.
constexpr qint64 kMaxArchiveBytes = 64LL * 1024 * 1024;
} // namespace

PDLMetadata::PDLMetadata(const QImage& thumbnail, const QString& prompt, const QString& videoFilename)
    : thumbnail(thumbnail)
    , prompt(prompt)
    , videoFilename(videoFilename)
{
}

QByteArray PDLMetadata::archive(QString* error) const
{
    platform::KeyedArchiver archiver;
    const platform::ArchiveRef root = archiver.beginObject(kClassName, {kClassName, QStringLiteral("NSObject")});
    archiver.encode(root, QStringLiteral("Version"), 1);
    // A replaced or edited thumbnail has another cache key and is encoded afresh. A null thumbnail
    // with no source bytes gives empty data, which is stored as a null reference.
    const QByteArray jpeg =
        thumbnailSource.matches(thumbnail) ? thumbnailSource.bytes : package_coding::jpegData(thumbnail);
    if (jpeg.isEmpty())
        archiver.encodeNull(root, QStringLiteral("Thumbnail"));
    else
        archiver.encode(root, QStringLiteral("Thumbnail"), jpeg);
    archiver.encode(root, QStringLiteral("Prompt"), prompt);
    archiver.encode(root, QStringLiteral("VideoFilename"), videoFilename);
    archiver.setTop(QStringLiteral("data"), root);
    return archiver.finishBinary(error);
}

std::shared_ptr<PDLMetadata> PDLMetadata::unarchive(const QByteArray& bytes, QString* error, QString* warning)
{
    platform::PlistLimits limits;
    limits.maxBytes = kMaxArchiveBytes;
    limits.maxDepth = 16;
    platform::KeyedUnarchiver unarchiver(bytes, {kClassName}, limits);
    const std::optional<platform::ArchivedObject> object = unarchiver.decodeTopObject(QStringLiteral("data"));
    // The unarchiver can be free of errors and still give no object of this class, so ok() picks
    // the message.
    if (!object || object->className() != kClassName) {
        if (error)
            *error = unarchiver.ok() ? QStringLiteral("root object is not a PDLMetadata") : unarchiver.error();
        return nullptr;
    }
    auto metadata = std::make_shared<PDLMetadata>();
    // "Version" is written by every writer and checked by no reader.
    if (const std::optional<QByteArray> jpeg = object->decodeData(QStringLiteral("Thumbnail"));
        jpeg && !jpeg->isEmpty()) {
        QString reason;
        metadata->thumbnail = package_coding::decodeImage(*jpeg, package_coding::StoredPicture::thumbnail, &reason);
        // Kept even when decoding failed: a null image has cache key 0, so archive() still finds a
        // match and writes the undecoded bytes back.
        metadata->thumbnailSource = {*jpeg, metadata->thumbnail.cacheKey()};
        if (metadata->thumbnail.isNull() && warning)
            *warning = QStringLiteral("the thumbnail cannot be decoded: %1").arg(reason);
    }
    metadata->prompt = object->decodeString(QStringLiteral("Prompt")).value_or(QString());
    metadata->videoFilename = object->decodeString(QStringLiteral("VideoFilename")).value_or(QString());
    // Asked after the last value is read, so an error raised by any of these reads rejects the
    // whole record.
    if (!unarchiver.ok()) {
        if (error)
            *error = unarchiver.error();
        return nullptr;
    }
    return metadata;
}
