// See StockPhotoJson.h.
#include "browse/explore/stockphotos/StockPhotoJson.h"

#include <cmath>

namespace stockphotos_json {

// Converts single JSON values strictly and builds the field readers on top. The required readers
// report a bad field through fail and leave their output untouched, while the lenient ones return
// nothing. Here 3.0 gives 3, while 3.5, "3" and null give none.
std::optional<qint64> integer(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // 2^63 is the first double above the 64-bit range.
    if (!std::isfinite(number) || std::floor(number) != number || number < -9223372036854775808.0 ||
        number >= 9223372036854775808.0)
        return std::nullopt;
    // The cast is defined only for values in range, so it has to follow the checks above. -2^63
    // itself still fits.
    return qint64(number);
}

std::optional<QUrl> url(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString();
    if (text.isEmpty())
        return std::nullopt;
    const QUrl parsed(text, QUrl::StrictMode);
    // The scheme test turns away relative references such as "/photos/1", which parse as valid
    // URLs.
    if (!parsed.isValid() || parsed.scheme().isEmpty())
        return std::nullopt;
    return parsed;
}

bool fail(QString* error, const QString& key, const QString& what)
{
    // The first failure is kept and later ones do not overwrite it. A null error pointer is
    // allowed, and the constant false lets a reader report and return in one statement.
    if (error && error->isEmpty())
        *error = key + QStringLiteral(": ") + what;
    return false;
}

bool requiredText(const QJsonObject& object, const QString& key, QString& out, QString* error)
{
    const QJsonValue value = object.value(key);
    // An absent key reads as undefined and gives "missing"; an explicit null is a present value of
    // the wrong type and gives "expected a text".
    if (!value.isString())
        return fail(error, key, value.isUndefined() ? QStringLiteral("missing") : QStringLiteral("expected a text"));
    out = value.toString();
    return true;
}

bool requiredInteger(const QJsonObject& object, const QString& key, qint64& out, QString* error)
{
    const QJsonValue value = object.value(key);
    const std::optional<qint64> number = integer(value);
    if (!number)
        return fail(error, key,
                    value.isUndefined() ? QStringLiteral("missing") : QStringLiteral("expected a whole number"));
    out = *number;
    return true;
}

std::optional<QString> lenientText(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    // An empty text still counts as present; only a missing, null or non-text value gives none.
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

std::optional<qint64> lenientInteger(const QJsonObject& object, const QString& key)
{
    return integer(object.value(key));
}

} // namespace stockphotos_json
