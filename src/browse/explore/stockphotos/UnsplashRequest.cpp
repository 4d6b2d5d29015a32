// See UnsplashRequest.h.
#include "browse/explore/stockphotos/UnsplashRequest.h"

#include "browse/explore/stockphotos/UnsplashPhotoPickerConfiguration.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

// Builds a request's address and authorization header from the shared configuration and turns the
// reply body into JSON. handleReplyBody stores jsonResponse before it calls the virtual
// handleJSONReply, so an override finds the parsed value there.
std::optional<QUrl> UnsplashRequest::makeURLComponents() const
{
    QUrl url(unsplashConfiguration().apiURL, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return std::nullopt;
    // Replaces any path in the configured address, so a base such as "/v1" there would be lost.
    url.setPath(endpointPath());
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

std::optional<platform::HttpHeaders> UnsplashRequest::headerFields() const
{
    return platform::HttpHeaders{
        {"Authorization", "Client-ID " + unsplashConfiguration().accessKey.toUtf8()}};
}

void UnsplashRequest::handleReplyBody(const QByteArray& body)
{
    // An error set earlier wins: the body is not parsed and jsonResponse stays as it was.
    if (error) {
        fail(*error);
        return;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError || document.isNull()) {
        fail(StockPhotoError::make(StockPhotoError::Kind::invalidJSONResponse));
        return;
    }
    jsonResponse = document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
    handleJSONReply();
}

void UnsplashRequest::handleJSONReply()
{
    if (error)
        fail(*error);
    else
        complete();
}
