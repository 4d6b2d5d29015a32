// The camera data of a stock photo: six texts, all required.
#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

struct UnsplashPhotoExif {
    QString aperture;
    QString exposureTime;
    QString focalLength;
    QString iso;
    QString make;
    QString model;

    bool operator==(const UnsplashPhotoExif&) const = default;

    // None (with `error` set) when a key is missing, null or not a text.
    static std::optional<UnsplashPhotoExif> fromJson(const QJsonValue& value, QString* error = nullptr);
    QJsonObject toJson() const;
};
