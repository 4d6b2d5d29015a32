// The page requests of the stock-photo service: a cursor (page, photos per
// page, further parameters) and, once finished, the page's photos in
// `items`. The collection request asks for "/collections/<id>/photos" and
// reads an array; the search request asks for "/search/photos" and reads the
// array under "results".
#pragma once

#include "browse/explore/stockphotos/UnsplashPhoto.h"
#include "browse/explore/stockphotos/UnsplashRequest.h"

#include <QList>
#include <QVariantMap>

#include <optional>

class UnsplashPagedRequest : public UnsplashRequest {
public:
    struct Cursor {
        qint64 page = 1;
        qint64 perPage = 30;
        std::optional<QVariantMap> parameters;
        bool operator==(const Cursor&) const = default;
    };

    const Cursor cursor;
    QList<UnsplashPhoto> items;

    // "page" and "per_page", then every cursor parameter (a parameter of the
    // same name replaces them).
    std::optional<QVariantMap> queryParameters() const override;

protected:
    explicit UnsplashPagedRequest(Cursor cursor) : cursor(std::move(cursor)) {}
    // Decodes `value` as a list of photos into `items`, or sets `error`.
    bool decodeItems(const QJsonValue& value);
};

class GetCollectionPhotosRequest : public UnsplashPagedRequest {
public:
    // The collection is the cursor's "id" parameter when it is a text, else empty.
    explicit GetCollectionPhotosRequest(Cursor cursor);

    const QString collectionId;

    QString endpointPath() const override;
    // The paged parameters without "id".
    std::optional<QVariantMap> queryParameters() const override;
    void handleJSONReply() override;
};

class SearchPhotosRequest : public UnsplashPagedRequest {
public:
    explicit SearchPhotosRequest(Cursor cursor) : UnsplashPagedRequest(std::move(cursor)) {}

    QString endpointPath() const override { return QStringLiteral("/search/photos"); }
    void handleJSONReply() override;
    // The photos under "results"; none when there is no such array (no error
    // then) or when they do not decode (`error` set then).
    std::optional<QList<UnsplashPhoto>> decodePhotos();
};
