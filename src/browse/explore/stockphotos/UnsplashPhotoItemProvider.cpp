// See UnsplashPhotoItemProvider.h.
#include "browse/explore/stockphotos/UnsplashPhotoItemProvider.h"

#include "browse/explore/stockphotos/UrlQueryItems.h"
#include "platform/Services.h"

#include <QJsonDocument>
#include <QJsonObject>

// Offers a photo as data under two type identifiers and rebuilds a provider from the JSON form. A
// load is answered at once for the JSON record and for errors found before the network is used;
// otherwise the completion waits for the download. Data handed in from outside passes through the
// same photo decoder as service replies, so an incomplete record yields an error and no provider.
QStringList& UnsplashPhotoItemProvider::writableTypeIdentifiersForItemProvider()
{
    // The list is built on the first call and returned by reference, so a change made by one
    // caller is seen by the later ones.
    static QStringList writable{QString::fromLatin1(photoTypeIdentifier), QString::fromLatin1(jpegTypeIdentifier)};
    return writable;
}

QStringList UnsplashPhotoItemProvider::readableTypeIdentifiersForItemProvider()
{
    return {QString::fromLatin1(photoTypeIdentifier)};
}

QByteArray UnsplashPhotoItemProvider::jsonRecord() const
{
    return QJsonDocument(QJsonObject{{"photo", photo.toJson()}}).toJson(QJsonDocument::Compact);
}

platform::HttpClient::Handle UnsplashPhotoItemProvider::loadDataWithTypeIdentifier(const QString& typeIdentifier,
                                                                                 Completion completion) const
{
    if (typeIdentifier == QLatin1String(photoTypeIdentifier)) {
        // The completion runs before this method returns, so callers must be ready for it before
        // they have the handle, which is empty in this case.
        completion(jsonRecord(), std::nullopt);
        return {};
    }
    if (typeIdentifier != QLatin1String(jpegTypeIdentifier)) {
        completion(std::nullopt, StockPhotoError::make(StockPhotoError::Kind::invalidTypeIdentifier, typeIdentifier));
        return {};
    }
    // The rendition is looked up before any request starts; a photo without it ends with an error
    // naming its identifier.
    const std::optional<QUrl> full = photo.url(UnsplashPhoto::URLKind::full);
    if (!full) {
        StockPhotoError error = StockPhotoError::make(StockPhotoError::Kind::cannotDecodeLink,
                                                      QStringLiteral("download ") + photo.identifier);
        completion(std::nullopt, error);
        return {};
    }
    const std::optional<QUrl> downloadLocation = photo.link(UnsplashPhoto::LinkKind::downloadLocation);
    // The callback holds copies of the completion and the link, not `this`, so the provider may be
    // gone when the download ends.
    return platform::Services::current().http().download(
        *full, maxImageBytes, [completion, downloadLocation](const platform::HttpResponse& response) {
            if (!response.ok()) {
                completion(std::nullopt, response.error == platform::HttpErrorKind::httpStatus
                                             ? StockPhotoError::httpStatus(response.statusCode)
                                             : StockPhotoError::transport(response));
                return;
            }
            // The report is sent only after the status check, so a failed download is not counted.
            // Its reply is ignored, and the completion does not wait for it.
            if (downloadLocation)
                platform::Services::current().http().get(downloadTrackingURL(*downloadLocation),
                                                         [](const platform::HttpResponse&) {});
            completion(response.body, std::nullopt);
        });
}

std::optional<UnsplashPhotoItemProvider> UnsplashPhotoItemProvider::objectWithItemProviderData(
    const QByteArray& data, const QString&, std::optional<StockPhotoError>* error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(data, &parseError);
    QString decodeError = parseError.error == QJsonParseError::NoError ? QString() : parseError.errorString();
    std::optional<UnsplashPhoto> photo;
    // A parse failure already has its message, so the document is looked at only when there is
    // none. A missing "photo" key gives an undefined value, which the photo decoder rejects as not
    // being an object.
    if (decodeError.isEmpty()) {
        if (!document.isObject())
            decodeError = QStringLiteral("expected an object");
        else
            photo = UnsplashPhoto::fromJson(document.object().value(QStringLiteral("photo")), &decodeError);
    }
    if (!photo) {
        // The caller may pass null when only success or failure matters.
        if (error)
            *error = StockPhotoError::make(StockPhotoError::Kind::decoding, decodeError);
        return std::nullopt;
    }
    return UnsplashPhotoItemProvider(std::move(*photo));
}
