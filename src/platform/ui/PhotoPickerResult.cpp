/*
 * Describes a picked file by path, type identifiers and suggested name, and loads its contents on
 * request. Making a result only stores these values, so a missing or unreadable file shows up when
 * a load returns null or nothing. loadData() goes through loadFileRepresentation() for its file
 * checks, while loadImage() hands the path straight to the image decoder with its limits.
 */
#include "platform/ui/PhotoPickerResult.h"

#include "platform/files/Folders.h"

#include "platform/photos/ImageDecoding.h"

#include <QFile>
#include <QFileInfo>

namespace platform::ui {

// Expects the extension without its dot, in any letter case.
QString pickerTypeForExtension(const QString& extension)
{
    const QString ext = extension.toLower();
    if (ext == QLatin1String("png"))
        return QStringLiteral("public.png");
    if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg"))
        return QStringLiteral("public.jpeg");
    if (ext == QLatin1String("tif") || ext == QLatin1String("tiff"))
        return QStringLiteral("public.tiff");
    if (ext == QLatin1String("heic") || ext == QLatin1String("heif"))
        return QStringLiteral("public.heic");
    if (ext == QLatin1String("mp4") || ext == QLatin1String("m4v"))
        return QStringLiteral("public.mpeg-4");
    if (ext == QLatin1String("mov") || ext == QLatin1String("qt"))
        return QStringLiteral("com.apple.quicktime-movie");
    if (ext == QLatin1String("mpg") || ext == QLatin1String("mpeg"))
        return QStringLiteral("public.mpeg");
    return {};
}

PhotoPickerResult PhotoPickerResult::forFile(const QString& path, const QString& suggestedName)
{
    const QString type = pickerTypeForExtension(QFileInfo(path).suffix());
    // An unknown extension gives an empty list, not a list holding one empty identifier.
    return forFile(path, type.isEmpty() ? QStringList() : QStringList{type}, suggestedName);
}

PhotoPickerResult PhotoPickerResult::forFile(const QString& path, const QStringList& registeredTypeIdentifiers,
                                             const QString& suggestedName)
{
    PhotoPickerResult result;
    result.path_ = path;
    result.types_ = registeredTypeIdentifiers;
    result.suggestedName_ = suggestedName;
    return result;
}

QImage PhotoPickerResult::loadImage() const
{
    return readImageFile(path_, {allocationLimitMB, maximumSide}).image;
}

std::optional<QByteArray> PhotoPickerResult::loadData() const
{
    const std::optional<QString> file = loadFileRepresentation();
    if (!file)
        return std::nullopt;
    QFile in(*file);
    // Tested before reading, so an oversized file costs no memory; a file of exactly the maximum
    // size still passes.
    if (in.size() > maximumDataSize || !in.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = readUpTo(in, maximumDataSize);
    // Tested again on the bytes themselves, since the file may have grown after the first test.
    if (bytes.size() > maximumDataSize)
        return std::nullopt;
    return bytes;
}

std::optional<QString> PhotoPickerResult::loadFileRepresentation() const
{
    const QFileInfo info(path_);
    if (path_.isEmpty() || !info.isFile() || !info.isReadable())
        return std::nullopt;
    return info.absoluteFilePath();
}

} // namespace platform::ui
