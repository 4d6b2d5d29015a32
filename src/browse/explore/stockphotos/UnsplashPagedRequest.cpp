// See UnsplashPagedRequest.h.
#include "browse/explore/stockphotos/UnsplashPagedRequest.h"

#include <QJsonObject>

// Builds a page request's query from its cursor and turns the JSON reply into photos. The two
// reply handlers decode first and call UnsplashRequest::handleJSONReply last, so a decoding
// failure is already in `error` when the base takes over. They skip decoding when an error is
// already set, and `items` is replaced only after a whole list has decoded.
std::optional<QVariantMap> UnsplashPagedRequest::queryParameters() const
{
    QVariantMap parameters{{QStringLiteral("page"), cursor.page}, {QStringLiteral("per_page"), cursor.perPage}};
    if (cursor.parameters)
        for (auto it = cursor.parameters->begin(); it != cursor.parameters->end(); ++it)
            parameters.insert(it.key(), it.value());
    return parameters;
}

bool UnsplashPagedRequest::decodeItems(const QJsonValue& value)
{
    QString decodeError;
    std::optional<QList<UnsplashPhoto>> photos = UnsplashPhoto::listFromJson(value, &decodeError);
    if (!photos) {
        error = StockPhotoError::make(StockPhotoError::Kind::decoding, decodeError);
        return false;
    }
    items = std::move(*photos);
    return true;
}

namespace {
QString collectionIdOf(const UnsplashPagedRequest::Cursor& cursor)
{
    if (!cursor.parameters)
        return {};
    const QVariant id = cursor.parameters->value(QStringLiteral("id"));
    return id.typeId() == QMetaType::QString ? id.toString() : QString();
}
} // namespace

// The argument has been moved from by the time the id is read, so collectionIdOf takes the base's
// `cursor` member, which is complete once the base constructor has run.
GetCollectionPhotosRequest::GetCollectionPhotosRequest(Cursor cursor_)
    : UnsplashPagedRequest(std::move(cursor_)), collectionId(collectionIdOf(cursor))
{
}

QString GetCollectionPhotosRequest::endpointPath() const
{
    return QStringLiteral("/collections/") + collectionId + QStringLiteral("/photos");
}

std::optional<QVariantMap> GetCollectionPhotosRequest::queryParameters() const
{
    std::optional<QVariantMap> parameters = UnsplashPagedRequest::queryParameters();
    // The id already stands in the path, so it is kept out of the query. The base version returns
    // a map in every case, which is what allows the access without a check.
    parameters->remove(QStringLiteral("id"));
    return parameters;
}

void GetCollectionPhotosRequest::handleJSONReply()
{
    if (!error && jsonResponse)
        decodeItems(*jsonResponse);
    UnsplashRequest::handleJSONReply();
}

std::optional<QList<UnsplashPhoto>> SearchPhotosRequest::decodePhotos()
{
    if (!jsonResponse || !jsonResponse->isObject())
        return std::nullopt;
    const QJsonValue results = jsonResponse->toObject().value(QStringLiteral("results"));
    if (!results.isArray())
        return std::nullopt;
    QString decodeError;
    std::optional<QList<UnsplashPhoto>> photos = UnsplashPhoto::listFromJson(results, &decodeError);
    if (!photos)
        error = StockPhotoError::make(StockPhotoError::Kind::decoding, decodeError);
    return photos;
}

void SearchPhotosRequest::handleJSONReply()
{
    // When decodePhotos gives none, `items` keeps what it held.
    if (!error)
        if (std::optional<QList<UnsplashPhoto>> photos = decodePhotos())
            items = std::move(*photos);
    UnsplashRequest::handleJSONReply();
}
