// Test pictures that carry EXIF GPS entries, written with exiv2.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <exiv2/exiv2.hpp>

#include <string>

namespace gps_exif {

inline QByteArray jpeg(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return bytes;
}

// The picture with these GPS entries (rationals as exiv2 writes them, such as
// "48/1 51/1 2400/100"); an empty text leaves that entry out.
inline QByteArray withGps(const QByteArray& encoded, const std::string& latitude, const std::string& latitudeRef,
                          const std::string& longitude, const std::string& longitudeRef)
{
    Exiv2::Image::AutoPtr file =
        Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(encoded.constData()), long(encoded.size()));
    file->readMetadata();
    Exiv2::ExifData exif = file->exifData();
    if (!latitude.empty())
        exif["Exif.GPSInfo.GPSLatitude"] = latitude;
    if (!latitudeRef.empty())
        exif["Exif.GPSInfo.GPSLatitudeRef"] = latitudeRef;
    if (!longitude.empty())
        exif["Exif.GPSInfo.GPSLongitude"] = longitude;
    if (!longitudeRef.empty())
        exif["Exif.GPSInfo.GPSLongitudeRef"] = longitudeRef;
    file->setExifData(exif);
    file->writeMetadata();
    Exiv2::BasicIo& io = file->io();
    io.open();
    QByteArray result(int(io.size()), Qt::Uninitialized);
    io.read(reinterpret_cast<Exiv2::byte*>(result.data()), long(result.size()));
    io.close();
    return result;
}

} // namespace gps_exif
