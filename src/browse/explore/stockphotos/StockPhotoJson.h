// Reading the stock-photo service's JSON field by field with the rules of its
// records: a required field fails the record when it is missing, null or of
// another type; a lenient one is simply absent then. Failures are described
// by the key they concern.
#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QUrl>

#include <map>
#include <optional>

namespace stockphotos_json {

// A whole number that fits 64 bits; none for anything else.
std::optional<qint64> integer(const QJsonValue& value);
// A parsed absolute URL; none for anything else.
std::optional<QUrl> url(const QJsonValue& value);

// Sets `error` (when none is set yet) to "<key>: <what>" and returns false.
bool fail(QString* error, const QString& key, const QString& what);

bool requiredText(const QJsonObject& object, const QString& key, QString& out, QString* error);
bool requiredInteger(const QJsonObject& object, const QString& key, qint64& out, QString* error);
std::optional<QString> lenientText(const QJsonObject& object, const QString& key);
std::optional<qint64> lenientInteger(const QJsonObject& object, const QString& key);

// An object whose values must all be texts (else the record fails); entries
// whose key names a kind and whose value is a URL are kept, others dropped.
template <typename Kind>
bool kindUrlMap(const QJsonObject& object, const QString& key, std::optional<Kind> (*kindNamed)(const QString&),
                std::map<Kind, QUrl>& out, QString* error)
{
    const QJsonValue value = object.value(key);
    if (!value.isObject())
        return fail(error, key, QStringLiteral("expected an object of texts"));
    const QJsonObject map = value.toObject();
    std::map<Kind, QUrl> result;
    for (auto it = map.begin(); it != map.end(); ++it) {
        if (!it.value().isString())
            return fail(error, key, QStringLiteral("expected an object of texts"));
        const std::optional<Kind> kind = kindNamed(it.key());
        const std::optional<QUrl> link = url(it.value());
        if (kind && link)
            result[*kind] = *link;
    }
    out = std::move(result);
    return true;
}

} // namespace stockphotos_json
