// Where a photo was taken: the coordinate the library keeps for an asset,
// read from the GPS entries of the picture's EXIF data when it is added.
#pragma once

#include <QByteArray>

#include <optional>

namespace platform {

// Degrees, north and east positive.
struct PhotoLocation {
    double latitude = 0;
    double longitude = 0;

    // A coordinate on the globe: both finite, latitude within ±90 and
    // longitude within ±180.
    bool isValid() const;
    bool operator==(const PhotoLocation&) const = default;
};

// The coordinate of an encoded picture's EXIF GPS latitude and longitude
// (degrees, minutes and seconds with their N/S and E/W references); none when
// the picture carries no complete pair, a reference is unknown, a value has a
// zero denominator, or the picture cannot be read.
std::optional<PhotoLocation> exifLocation(const QByteArray& encoded);

} // namespace platform
