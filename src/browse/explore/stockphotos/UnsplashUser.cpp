// See UnsplashUser.h.
#include "browse/explore/stockphotos/UnsplashUser.h"

#include "browse/explore/stockphotos/StockPhotoJson.h"
#include "browse/explore/stockphotos/UrlStringsByKindName.h"

#include <QJsonValue>

using namespace stockphotos_json;

// Converts a photographer between the service's JSON and UnsplashUser, in both directions. The
// spelling of the image sizes and link kinds is kept in the rawValue functions, and the lookups by
// name compare against them instead of holding a second table. fromJson passes those lookups to
// kindUrlMap to read the two URL maps, and toJson writes the same top-level keys back.
QString rawValue(UnsplashUser::ProfileImageSize size)
{
    switch (size) {
    case UnsplashUser::ProfileImageSize::small: return QStringLiteral("small");
    case UnsplashUser::ProfileImageSize::medium: return QStringLiteral("medium");
    case UnsplashUser::ProfileImageSize::large: return QStringLiteral("large");
    }
    return {};
}

QString rawValue(UnsplashUser::LinkKind kind)
{
    switch (kind) {
    case UnsplashUser::LinkKind::self: return QStringLiteral("self");
    case UnsplashUser::LinkKind::html: return QStringLiteral("html");
    case UnsplashUser::LinkKind::photos: return QStringLiteral("photos");
    case UnsplashUser::LinkKind::likes: return QStringLiteral("likes");
    case UnsplashUser::LinkKind::portfolio: return QStringLiteral("portfolio");
    }
    return {};
}

// Tries each listed size until its raw name matches exactly, case included, so "Small" finds
// nothing. A new size has to be added to this list as well as to rawValue, or its name will not be
// recognised.
std::optional<UnsplashUser::ProfileImageSize> profileImageSizeNamed(const QString& name)
{
    for (auto size : {UnsplashUser::ProfileImageSize::small, UnsplashUser::ProfileImageSize::medium,
                      UnsplashUser::ProfileImageSize::large})
        if (rawValue(size) == name)
            return size;
    return std::nullopt;
}

std::optional<UnsplashUser::LinkKind> userLinkKindNamed(const QString& name)
{
    for (auto kind : {UnsplashUser::LinkKind::self, UnsplashUser::LinkKind::html, UnsplashUser::LinkKind::photos,
                      UnsplashUser::LinkKind::likes, UnsplashUser::LinkKind::portfolio})
        if (rawValue(kind) == name)
            return kind;
    return std::nullopt;
}

// A last name without a first name is not used: with only "Lee" as last name the username is
// returned. A name that is present but empty still counts as present and is returned empty.
QString UnsplashUser::creditName() const
{
    if (name)
        return *name;
    if (firstName)
        return lastName ? *firstName + QLatin1Char(' ') + *lastName : *firstName;
    return username;
}

// Stops at the first required part that cannot be read and returns nothing, so a caller does not
// get a half-filled user.
std::optional<UnsplashUser> UnsplashUser::fromJson(const QJsonValue& value, QString* error)
{
    if (!value.isObject()) {
        fail(error, QStringLiteral("user"), QStringLiteral("expected an object"));
        return std::nullopt;
    }
    const QJsonObject object = value.toObject();
    UnsplashUser user;
    if (!requiredText(object, QStringLiteral("id"), user.identifier, error) ||
        !requiredText(object, QStringLiteral("username"), user.username, error))
        return std::nullopt;
    // The optional texts are read without passing `error` or testing the outcome, so a problem in
    // one of them does not reject the user.
    user.firstName = lenientText(object, QStringLiteral("first_name"));
    user.lastName = lenientText(object, QStringLiteral("last_name"));
    user.name = lenientText(object, QStringLiteral("name"));
    if (!kindUrlMap(object, QStringLiteral("profile_image"), &profileImageSizeNamed, user.profileImage, error))
        return std::nullopt;
    user.bio = lenientText(object, QStringLiteral("bio"));
    if (!kindUrlMap(object, QStringLiteral("links"), &userLinkKindNamed, user.links, error))
        return std::nullopt;
    user.location = lenientText(object, QStringLiteral("location"));
    user.portfolioURL = url(object.value(QStringLiteral("portfolio_url")));
    if (!requiredInteger(object, QStringLiteral("total_collections"), user.totalCollections, error) ||
        !requiredInteger(object, QStringLiteral("total_likes"), user.totalLikes, error) ||
        !requiredInteger(object, QStringLiteral("total_photos"), user.totalPhotos, error))
        return std::nullopt;
    return user;
}

namespace {
// An absent text becomes an explicit null, so its key is still written; a present but empty text
// stays an empty string and the two remain distinct.
QJsonValue optionalText(const std::optional<QString>& text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}
} // namespace

QJsonObject UnsplashUser::toJson() const
{
    QJsonObject object;
    object.insert("id", identifier);
    object.insert("username", username);
    object.insert("first_name", optionalText(firstName));
    object.insert("last_name", optionalText(lastName));
    object.insert("name", optionalText(name));
    object.insert("profile_image", urlStringsByKindName(profileImage));
    object.insert("bio", optionalText(bio));
    object.insert("links", urlStringsByKindName(links));
    object.insert("location", optionalText(location));
    object.insert("portfolio_url", portfolioURL ? QJsonValue(portfolioURL->toString(QUrl::FullyEncoded))
                                                : QJsonValue(QJsonValue::Null));
    // The totals are stored as JSON doubles, which hold whole numbers exactly up to 2^53.
    object.insert("total_collections", double(totalCollections));
    object.insert("total_likes", double(totalLikes));
    object.insert("total_photos", double(totalPhotos));
    return object;
}
