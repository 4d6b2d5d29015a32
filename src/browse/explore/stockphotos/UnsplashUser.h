// The photographer of a stock photo, as the service describes them. Two
// users are the same user when their identifiers are equal.
#pragma once

#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <map>
#include <optional>

struct UnsplashUser {
    enum class ProfileImageSize { small, medium, large };
    enum class LinkKind { self, html, photos, likes, portfolio };

    QString identifier;
    QString username;
    std::optional<QString> firstName;
    std::optional<QString> lastName;
    std::optional<QString> name;
    std::map<ProfileImageSize, QUrl> profileImage;
    std::optional<QString> bio;
    std::map<LinkKind, QUrl> links;
    std::optional<QString> location;
    std::optional<QUrl> portfolioURL;
    qint64 totalCollections = 0;
    qint64 totalLikes = 0;
    qint64 totalPhotos = 0;

    bool operator==(const UnsplashUser& other) const { return identifier == other.identifier; }

    // The name the picker shows: `name`; else the first name (and the last
    // name after a space when there is one); else the username.
    QString creditName() const;

    static std::optional<UnsplashUser> fromJson(const QJsonValue& value, QString* error = nullptr);
    QJsonObject toJson() const;
};

QString rawValue(UnsplashUser::ProfileImageSize size);
QString rawValue(UnsplashUser::LinkKind kind);
std::optional<UnsplashUser::ProfileImageSize> profileImageSizeNamed(const QString& name);
std::optional<UnsplashUser::LinkKind> userLinkKindNamed(const QString& name);
