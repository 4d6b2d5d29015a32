/*
 * Reads the GPS position out of an encoded picture held in memory. exifLocation sets Exiv2 up on
 * first use, parses the bytes and converts latitude and longitude separately through degrees; if
 * either half fails there is no position at all. A broken picture does not throw at the caller,
 * because the exceptions Exiv2 raises end as an empty result.
 */
#include "platform/photos/PhotoLocation.h"

#include <exiv2/exiv2.hpp>

#include <cmath>
#include <mutex>

namespace platform {

namespace {

void prepareReader()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Reading parses the XMP packet too; its toolkit is set up once before threads use it.
        Exiv2::XmpParser::initialize();
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    });
}

// Degrees from a GPS value of three rationals and its reference letter,
// where `negative` is the letter of the southern or western half.
std::optional<double> degrees(const Exiv2::ExifData& exif, const char* valueKey, const char* referenceKey,
                              char positive, char negative)
{
    const auto value = exif.findKey(Exiv2::ExifKey(valueKey));
    const auto reference = exif.findKey(Exiv2::ExifKey(referenceKey));
    if (value == exif.end() || reference == exif.end() || value->count() != 3)
        return std::nullopt;
    double result = 0;
    double unit = 1;
    // The unit grows 1, 60, 3600, so 48, 51 and 30 give 48 + 51/60 + 30/3600 = 48.8583, and the
    // negative letter makes that -48.8583.
    for (long i = 0; i < 3; ++i, unit *= 60) {
        const Exiv2::Rational part = value->toRational(i);
        if (part.second == 0)
            return std::nullopt;
        result += double(part.first) / double(part.second) / unit;
    }
    const std::string letter = reference->toString();
    // An unknown reference is refused rather than read as positive, which could put the photo in
    // the wrong hemisphere.
    if (letter.size() != 1 || (letter[0] != positive && letter[0] != negative))
        return std::nullopt;
    return letter[0] == negative ? -result : result;
}

} // namespace

// The limits themselves count, so 90 and -180 pass. exifLocation returns its pair without calling
// this.
bool PhotoLocation::isValid() const
{
    return std::isfinite(latitude) && std::isfinite(longitude) && std::abs(latitude) <= 90 &&
           std::abs(longitude) <= 180;
}

std::optional<PhotoLocation> exifLocation(const QByteArray& encoded)
{
    if (encoded.isEmpty())
        return std::nullopt;
    prepareReader();
    try {
        Exiv2::Image::AutoPtr file =
            Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(encoded.constData()), long(encoded.size()));
        if (!file.get())
            return std::nullopt;
        file->readMetadata();
        const Exiv2::ExifData& exif = file->exifData();
        const auto latitude = degrees(exif, "Exif.GPSInfo.GPSLatitude", "Exif.GPSInfo.GPSLatitudeRef", 'N', 'S');
        const auto longitude = degrees(exif, "Exif.GPSInfo.GPSLongitude", "Exif.GPSInfo.GPSLongitudeRef", 'E', 'W');
        if (!latitude || !longitude)
            return std::nullopt;
        return PhotoLocation{*latitude, *longitude};
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace platform
