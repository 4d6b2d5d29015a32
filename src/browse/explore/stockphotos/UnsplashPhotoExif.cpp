// See UnsplashPhotoExif.h.
#include "browse/explore/stockphotos/UnsplashPhotoExif.h"

#include "browse/explore/stockphotos/StockPhotoJson.h"

using namespace stockphotos_json;

// Reads and writes the camera data of a photo as a JSON object with six text fields. Reading is
// all or nothing: the first field that fails ends it, and the partly filled record is discarded.
std::optional<UnsplashPhotoExif> UnsplashPhotoExif::fromJson(const QJsonValue& value, QString* error)
{
    if (!value.isObject()) {
        fail(error, QStringLiteral("exif"), QStringLiteral("expected an object"));
        return std::nullopt;
    }
    const QJsonObject object = value.toObject();
    UnsplashPhotoExif exif;
    // The keys must match those in toJson, since a record written there is read back through this
    // chain.
    if (!requiredText(object, QStringLiteral("aperture"), exif.aperture, error) ||
        !requiredText(object, QStringLiteral("exposure_time"), exif.exposureTime, error) ||
        !requiredText(object, QStringLiteral("focal_length"), exif.focalLength, error) ||
        !requiredText(object, QStringLiteral("iso"), exif.iso, error) ||
        !requiredText(object, QStringLiteral("make"), exif.make, error) ||
        !requiredText(object, QStringLiteral("model"), exif.model, error))
        return std::nullopt;
    return exif;
}

QJsonObject UnsplashPhotoExif::toJson() const
{
    // The texts are written as they were received, without parsing them as numbers.
    return {{"aperture", aperture}, {"exposure_time", exposureTime}, {"focal_length", focalLength},
            {"iso", iso},           {"make", make},                  {"model", model}};
}
