// See UrlQueryItems.h.
#include "browse/explore/stockphotos/UrlQueryItems.h"

#include "browse/explore/stockphotos/UnsplashPhotoPickerConfiguration.h"

#include <QMap>

// Merges query items into a URL, and uses that to add the access key to download addresses on the
// API's own origin. Old and new items pass through one map in turn: a later value replaces an
// earlier one, and an item without a value removes its name. The result is sorted by name with one
// item each, so "b=1&a=2" with a=3 added gives "a=3&b=1".
QUrl appendingQueryItems(const QUrl& url, const QList<URLQueryItem>& items)
{
    if (!url.isValid() || url.isEmpty())
        return url;
    QMap<QString, QString> map;
    const auto apply = [&map](const QString& name, const std::optional<QString>& value) {
        if (value)
            map.insert(name, *value);
        else
            map.remove(name);
    };
    if (url.hasQuery()) {
        // An item written without "=" has no value; "a=" has the empty value.
        const QStringList pieces = url.query(QUrl::FullyEncoded).split(QLatin1Char('&'), Qt::SkipEmptyParts);
        // Splitting comes before decoding, so an escaped "%26" or "%3D" stays inside its name or
        // value.
        for (const QString& piece : pieces) {
            const qsizetype eq = piece.indexOf(QLatin1Char('='));
            // '+' is kept as written: only percent escapes are decoded.
            const auto decodeExact = [](const QString& t) { return QUrl::fromPercentEncoding(t.toUtf8()); };
            if (eq < 0)
                apply(decodeExact(piece), std::nullopt);
            else
                apply(decodeExact(piece.left(eq)), decodeExact(piece.mid(eq + 1)));
        }
    }
    for (const URLQueryItem& item : items)
        apply(item.name, item.value);
    QString query;
    for (auto it = map.begin(); it != map.end(); ++it) {
        if (!query.isEmpty())
            query += QLatin1Char('&');
        query += QString::fromLatin1(QUrl::toPercentEncoding(it.key())) + QLatin1Char('=') +
                 QString::fromLatin1(QUrl::toPercentEncoding(it.value()));
    }
    QUrl result = url;
    // A null query also drops the "?", which an empty one would leave behind.
    if (map.isEmpty())
        result.setQuery(QString());
    else
        result.setQuery(query, QUrl::StrictMode);
    return result.isValid() ? result : url;
}

QUrl downloadTrackingURL(const QUrl& downloadLocation)
{
    const UnsplashPhotoPickerConfiguration& configuration = unsplashConfiguration();
    const QUrl api(configuration.apiURL, QUrl::StrictMode);
    const bool sameOrigin = api.isValid() && !api.host().isEmpty() &&
                            api.scheme().compare(downloadLocation.scheme(), Qt::CaseInsensitive) == 0 &&
                            api.host().compare(downloadLocation.host(), Qt::CaseInsensitive) == 0 &&
                            api.port(api.scheme() == QLatin1String("https") ? 443 : 80) ==
                                downloadLocation.port(downloadLocation.scheme() == QLatin1String("https") ? 443 : 80);
    if (!sameOrigin)
        return downloadLocation;
    return appendingQueryItems(downloadLocation, {{QStringLiteral("client_id"), configuration.accessKey}});
}
