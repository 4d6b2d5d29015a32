// See UnsplashPhoto.h.
#include "browse/explore/stockphotos/UnsplashPhoto.h"

#include "browse/explore/stockphotos/StockPhotoJson.h"
#include "browse/explore/stockphotos/UrlStringsByKindName.h"
#include "common/ColorWithHexString.h"

using namespace stockphotos_json;

// Converts photos between the service's JSON and UnsplashPhoto records, in both directions.
// Decoding checks the fields in a fixed order and stops at the first required one that fails, and
// a list is built by decoding its elements one after another. The rawValue functions hold the JSON
// spelling of the rendition and link kinds; the reverse lookups search through them, and
// kindUrlMap is given those lookups to turn JSON names into map keys.
QString rawValue(UnsplashPhoto::URLKind kind)
{
    switch (kind) {
    case UnsplashPhoto::URLKind::raw: return QStringLiteral("raw");
    case UnsplashPhoto::URLKind::full: return QStringLiteral("full");
    case UnsplashPhoto::URLKind::regular: return QStringLiteral("regular");
    case UnsplashPhoto::URLKind::small: return QStringLiteral("small");
    case UnsplashPhoto::URLKind::thumb: return QStringLiteral("thumb");
    }
    return {};
}

QString rawValue(UnsplashPhoto::LinkKind kind)
{
    switch (kind) {
    case UnsplashPhoto::LinkKind::own: return QStringLiteral("self");
    case UnsplashPhoto::LinkKind::html: return QStringLiteral("html");
    case UnsplashPhoto::LinkKind::download: return QStringLiteral("download");
    case UnsplashPhoto::LinkKind::downloadLocation: return QStringLiteral("download_location");
    }
    return {};
}

std::optional<UnsplashPhoto::URLKind> urlKindNamed(const QString& name)
{
    using K = UnsplashPhoto::URLKind;
    // Comparing with rawValue keeps the spelling in one place. A new kind has to be added both to
    // that switch and to this list, or its name is not recognised here.
    for (K kind : {K::raw, K::full, K::regular, K::small, K::thumb})
        if (rawValue(kind) == name)
            return kind;
    return std::nullopt;
}

std::optional<UnsplashPhoto::LinkKind> linkKindNamed(const QString& name)
{
    using K = UnsplashPhoto::LinkKind;
    for (K kind : {K::own, K::html, K::download, K::downloadLocation})
        if (rawValue(kind) == name)
            return kind;
    return std::nullopt;
}

std::optional<QUrl> UnsplashPhoto::url(URLKind kind) const
{
    // A rendition the service did not send has no entry, so the result is none rather than an
    // empty address.
    const auto it = urls.find(kind);
    return it == urls.end() ? std::nullopt : std::optional<QUrl>(it->second);
}

std::optional<QUrl> UnsplashPhoto::link(LinkKind kind) const
{
    const auto it = links.find(kind);
    return it == links.end() ? std::nullopt : std::optional<QUrl>(it->second);
}

std::optional<UnsplashPhoto> UnsplashPhoto::fromJson(const QJsonValue& value, QString* error)
{
    if (!value.isObject()) {
        fail(error, QStringLiteral("photo"), QStringLiteral("expected an object"));
        return std::nullopt;
    }
    const QJsonObject object = value.toObject();
    UnsplashPhoto photo;
    QString colorText;
    // The chain stops at the first failure, so `error` describes that field and the later ones are
    // not read.
    if (!requiredText(object, QStringLiteral("id"), photo.identifier, error) ||
        !requiredInteger(object, QStringLiteral("height"), photo.height, error) ||
        !requiredInteger(object, QStringLiteral("width"), photo.width, error) ||
        !requiredText(object, QStringLiteral("color"), colorText, error))
        return std::nullopt;
    // Only the presence of the text is required above. The conversion result is stored without a
    // check, so a text that is no colour does not reject the photo here.
    photo.color = colorWithHexString(colorText);
    // No error pointer is passed: incomplete camera data leaves `exif` empty and must not leave a
    // message behind in a decoding that succeeds.
    photo.exif = UnsplashPhotoExif::fromJson(object.value(QStringLiteral("exif")));

    // The user's message goes into its own string first, so it can be reported under the key
    // "user".
    QString userError;
    std::optional<UnsplashUser> user = UnsplashUser::fromJson(object.value(QStringLiteral("user")), &userError);
    if (!user)
        return fail(error, QStringLiteral("user"), userError), std::nullopt;
    photo.user = std::move(*user);
    if (!kindUrlMap(object, QStringLiteral("urls"), &urlKindNamed, photo.urls, error) ||
        !kindUrlMap(object, QStringLiteral("links"), &linkKindNamed, photo.links, error) ||
        !requiredInteger(object, QStringLiteral("likes"), photo.likesCount, error))
        return std::nullopt;
    // These counts come after the last check that can reject the photo, and a missing one stays
    // empty instead of becoming zero.
    photo.downloadsCount = lenientInteger(object, QStringLiteral("downloads"));
    photo.viewsCount = lenientInteger(object, QStringLiteral("views"));
    return photo;
}

std::optional<QList<UnsplashPhoto>> UnsplashPhoto::listFromJson(const QJsonValue& value, QString* error)
{
    if (!value.isArray()) {
        fail(error, QStringLiteral("photos"), QStringLiteral("expected an array"));
        return std::nullopt;
    }
    const QJsonArray array = value.toArray();
    QList<UnsplashPhoto> photos;
    photos.reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i) {
        QString elementError;
        std::optional<UnsplashPhoto> photo = fromJson(array.at(i), &elementError);
        if (!photo) {
            // The position goes in front of the element's own message; a failure in the third
            // photo is reported under "[2]".
            fail(error, QStringLiteral("[%1]").arg(i), elementError);
            return std::nullopt;
        }
        photos.append(std::move(*photo));
    }
    return photos;
}

QJsonObject UnsplashPhoto::toJson() const
{
    // JSON numbers are held as doubles here, which represent whole numbers exactly up to 2^53. An
    // absent count is written as null, so it stays distinct from a count of 0.
    auto optionalInteger = [](const std::optional<qint64>& n) {
        return n ? QJsonValue(double(*n)) : QJsonValue(QJsonValue::Null);
    };
    QJsonObject object;
    object.insert("id", identifier);
    object.insert("height", double(height));
    object.insert("width", double(width));
    object.insert("color", color ? QJsonValue(hexString(*color)) : QJsonValue(QJsonValue::Null));
    object.insert("exif", exif ? QJsonValue(exif->toJson()) : QJsonValue(QJsonValue::Null));
    object.insert("user", user.toJson());
    object.insert("urls", urlStringsByKindName(urls));
    object.insert("links", urlStringsByKindName(links));
    object.insert("likes", double(likesCount));
    object.insert("downloads", optionalInteger(downloadsCount));
    object.insert("views", optionalInteger(viewsCount));
    return object;
}
