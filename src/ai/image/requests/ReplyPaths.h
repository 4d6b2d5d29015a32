// Reading the replies of the image callables: a path of keys (and list
// positions) into the reply's data, where every step must find the kind it
// expects; anything else reads as nothing.
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <initializer_list>
#include <optional>

namespace image_replies {

// One step of a path: a key of an object, or a position in a list.
struct Step {
    Step(const char* key) : key(QString::fromLatin1(key)) {}
    Step(int index) : index(index) {}
    QString key;
    int index = -1;
};

inline QJsonValue valueAt(const QJsonValue& root, std::initializer_list<Step> path)
{
    QJsonValue value = root;
    for (const Step& step : path) {
        if (step.index >= 0) {
            if (!value.isArray() || step.index >= value.toArray().size())
                return QJsonValue(QJsonValue::Undefined);
            value = value.toArray().at(step.index);
        } else {
            if (!value.isObject())
                return QJsonValue(QJsonValue::Undefined);
            value = value.toObject().value(step.key);
        }
    }
    return value;
}

inline std::optional<QString> textAt(const QJsonValue& root, std::initializer_list<Step> path)
{
    const QJsonValue value = valueAt(root, path);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

// A text that forms an absolute URL; a text that does not counts as missing.
inline std::optional<QUrl> urlAt(const QJsonValue& root, std::initializer_list<Step> path)
{
    const std::optional<QString> text = textAt(root, path);
    if (!text)
        return std::nullopt;
    const QUrl url(*text, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative())
        return std::nullopt;
    return url;
}

} // namespace image_replies
