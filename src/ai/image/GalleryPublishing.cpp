/*
 * Turns a picture and its prompt into a gallery record and sends it to the cloud database.
 * makePublication prepares the values without any network use, and publish then encodes the icon
 * and starts the save. A failure before sending shows in the return value, a later one through the
 * completion.
 */
#include "ai/image/GalleryPublishing.h"

#include "common/CloudAsset.h"
#include "common/ImageHelpers.h"
#include "common/StringHelpers.h"

#include <QFile>
#include <QUuid>

namespace gallery {

int aspectRatio(const QSizeF& size)
{
    if (size.width() > size.height())
        return 0;
    if (size.width() < size.height())
        return 1;
    return 2;
}

QList<QPair<QString, platform::CloudValue>> Publication::fields() const
{
    using platform::CloudValue;
    // The file names derive from ID, not from the record name: an ID of A1 gives icon_A1.jpg and
    // A1.jpg.
    return {
        {QStringLiteral("ID"), CloudValue::ofString(ID)},
        {QStringLiteral("dateModified"), CloudValue::ofDate(dateModified)},
        {QStringLiteral("iconName"), CloudValue::ofString(QStringLiteral("icon_") + ID + QStringLiteral(".jpg"))},
        {QStringLiteral("imageName"), CloudValue::ofString(ID + QStringLiteral(".jpg"))},
        // Every publication is filed under this one model, whichever tool made the picture.
        {QStringLiteral("model"), CloudValue::ofString(QStringLiteral("Leonardo"))},
        {QStringLiteral("prompt"), CloudValue::ofString(prompt)},
        {QStringLiteral("aspectRatio"), CloudValue::ofInt64(aspectRatio)},
    };
}

std::optional<Publication> makePublication(const QImage& image, const QString& prompt, const QDateTime& now)
{
    // Fitting comes first because it also tests the picture: a null result ends the call before
    // any identifiers are made.
    const QImage icon = aspectFitted(image, QSizeF(iconSide, iconSide));
    if (icon.isNull())
        return std::nullopt;
    Publication publication;
    publication.recordName = uuidRawValue(QUuid::createUuid());
    publication.ID = uuidRawValue(QUuid::createUuid());
    publication.dateModified = now;
    publication.prompt = prompt;
    // The shape comes from the original picture, not the fitted icon, so rounding in the fit
    // cannot change it.
    publication.aspectRatio = gallery::aspectRatio(image.deviceIndependentSize());
    publication.icon = icon;
    return publication;
}

bool publish(platform::CloudDatabaseClient& database, const Publication& publication, PublishCompletion completion,
             platform::RemoteTask* task)
{
    QByteArray jpeg;
    {
        // The asset's file lives only as long as the asset.
        const std::unique_ptr<CloudAsset> asset = makeCloudAsset(publication.icon);
        if (!asset)
            return false;
        // Declared after the asset, the file is closed before the asset is released. A file that
        // cannot be opened leaves the bytes empty, which the check below turns into false.
        QFile file(asset->fileURL());
        if (file.open(QIODevice::ReadOnly))
            jpeg = file.readAll();
    }
    if (jpeg.isEmpty())
        return false;
    platform::RemoteTask started = database.saveRecord(
        QString::fromLatin1(recordType), publication.recordName, publication.fields(),
        {platform::CloudAsset{QStringLiteral("iconData"), jpeg}},
        [completion = std::move(completion)](const platform::CloudSaveResult& result) {
            if (!completion)
                return;
            if (result.ok())
                completion(std::nullopt);
            else
                completion(result.error->localizedDescription());
        });
    if (task)
        *task = started;
    // True means the save was started, not that it succeeded.
    return true;
}

} // namespace gallery
