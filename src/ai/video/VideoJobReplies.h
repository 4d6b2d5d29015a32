// Reading the replies of the video callables: each step requires its key to
// be present with the expected kind, and answers nothing otherwise.
#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QUrl>

#include <cmath>
#include <optional>

namespace video_replies {

inline std::optional<QJsonObject> object(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    return value.toObject();
}

inline std::optional<QJsonObject> objectAt(const std::optional<QJsonObject>& parent, const QString& key)
{
    if (!parent)
        return std::nullopt;
    return object(parent->value(key));
}

inline std::optional<QString> textAt(const std::optional<QJsonObject>& parent, const QString& key)
{
    if (!parent)
        return std::nullopt;
    const QJsonValue value = parent->value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

// A JSON number holding a whole value that fits in 64 bits.
inline std::optional<qint64> integerAt(const std::optional<QJsonObject>& parent, const QString& key)
{
    if (!parent)
        return std::nullopt;
    const QJsonValue value = parent->value(key);
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (!std::isfinite(number) || std::floor(number) != number || std::fabs(number) > 9.0e15)
        return std::nullopt;
    return static_cast<qint64>(number);
}

// A URL made from a reply's text; empty when the text does not form one.
inline QUrl videoUrl(const std::optional<QString>& text)
{
    if (!text || text->isEmpty())
        return QUrl();
    const QUrl url(*text, QUrl::StrictMode);
    return url.isValid() ? url : QUrl();
}

} // namespace video_replies
