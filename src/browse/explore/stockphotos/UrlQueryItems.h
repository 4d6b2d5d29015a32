// Adding query items to a URL: each name appears at most once in the result,
// a new value replaces an old one, an item without a value removes its name,
// and items without a value already in the URL disappear.
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <optional>

struct URLQueryItem {
    QString name;
    std::optional<QString> value;
};

// The URL with the items applied in order, names sorted; the URL unchanged
// when it is not a valid URL.
QUrl appendingQueryItems(const QUrl& url, const QList<URLQueryItem>& items);

// The link a download is reported through: the access key is added as
// "client_id" only when the link lies on the service's own host (scheme, host
// and port of the configured API address); any other link goes out without it.
QUrl downloadTrackingURL(const QUrl& downloadLocation);
