// One photograph of the stock-photo service, as its JSON describes it. The
// record is immutable once decoded; `identifier` is its only identity.
#pragma once

#include "browse/explore/stockphotos/UnsplashPhotoExif.h"
#include "browse/explore/stockphotos/UnsplashUser.h"

#include <QColor>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrl>

#include <map>
#include <optional>

struct UnsplashPhoto {
    enum class URLKind { raw, full, regular, small, thumb };
    enum class LinkKind { own, html, download, downloadLocation };

    QString identifier;
    qint64 height = 0;  // pixels
    qint64 width = 0;   // pixels
    std::optional<QColor> color;
    std::optional<UnsplashPhotoExif> exif;
    UnsplashUser user;
    std::map<URLKind, QUrl> urls;
    std::map<LinkKind, QUrl> links;
    qint64 likesCount = 0;
    std::optional<qint64> downloadsCount;
    std::optional<qint64> viewsCount;

    std::optional<QUrl> url(URLKind kind) const;
    std::optional<QUrl> link(LinkKind kind) const;

    // "id", "height", "width", "color" (hex text), "user", "urls", "links" and
    // "likes" are required; "exif", "downloads" and "views" are absent on any
    // failure. Unknown rendition and link names, and texts that are no URL,
    // are dropped. None, with `error` describing the first failure.
    static std::optional<UnsplashPhoto> fromJson(const QJsonValue& value, QString* error = nullptr);
    // One failing element fails the whole list.
    static std::optional<QList<UnsplashPhoto>> listFromJson(const QJsonValue& value, QString* error = nullptr);
    QJsonObject toJson() const;
};

QString rawValue(UnsplashPhoto::URLKind kind);
QString rawValue(UnsplashPhoto::LinkKind kind);
std::optional<UnsplashPhoto::URLKind> urlKindNamed(const QString& name);
std::optional<UnsplashPhoto::LinkKind> linkKindNamed(const QString& name);
