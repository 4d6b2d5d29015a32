// Writing a kind-keyed map of URLs as a map of texts (kind name → absolute
// URL text), and the general pair-mapping it is an instance of.
#pragma once

#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <map>
#include <optional>
#include <utility>

// Builds a new map from the pairs `transform` makes of the pairs of `map`
// (it answers an optional pair); a later pair with the same new key replaces
// an earlier one. The first pair the transform fails on stops it: none.
template <typename NewKey, typename NewValue, typename Key, typename Value, typename Transform>
std::optional<std::map<NewKey, NewValue>> mapPairs(const std::map<Key, Value>& map, Transform transform)
{
    std::map<NewKey, NewValue> result;
    for (const auto& [key, value] : map) {
        const std::optional<std::pair<NewKey, NewValue>> pair = transform(key, value);
        if (!pair)
            return std::nullopt;
        result[pair->first] = pair->second;
    }
    return result;
}

// Every kind type has a free `rawValue(kind)` giving its name.
template <typename Kind>
QJsonObject urlStringsByKindName(const std::map<Kind, QUrl>& urls)
{
    const auto texts = mapPairs<QString, QString>(urls, [](Kind kind, const QUrl& url) {
        return std::optional<std::pair<QString, QString>>({rawValue(kind), url.toString(QUrl::FullyEncoded)});
    });
    QJsonObject object;
    for (const auto& [name, text] : *texts)
        object.insert(name, text);
    return object;
}
