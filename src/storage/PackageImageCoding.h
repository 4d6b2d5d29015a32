// Image bytes inside project packages: PNG and JPEG encoding, and bounded,
// checked decoding of bytes that come from a package on disk.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace package_coding {

// Empty bytes for a null image or when encoding fails.
QByteArray pngData(const QImage& image);
// JPEG at the highest quality.
QByteArray jpegData(const QImage& image);

// What a stored picture is decoded as, which sets its bounds: a photo or
// mask is reduced to the base photo's largest side (8000 points) and may take
// a few hundred megabytes; the list thumbnail (300 x 300 when we write it)
// may take only a few megabytes, since the library keeps one per project.
enum class StoredPicture { photo, thumbnail };

// Largest decoded thumbnail, in megabytes.
constexpr int thumbnailAllocationLimitMB = 4;
// Largest decoded photo or mask, in megabytes (an 8000 x 8000 picture at
// 16 bits a channel fits).
constexpr int photoAllocationLimitMB = 512;

// A null image, with the reason in `error`, for bytes that are not a whole
// decodable image or exceed the bounds of `kind`.
QImage decodeImage(const QByteArray& bytes, StoredPicture kind = StoredPicture::photo, QString* error = nullptr);

// The encoded bytes a picture was read from, kept with the picture decoded
// from them: a record passed on unchanged (a copy, an import) writes these
// bytes back, so a picture that could not be decoded, or was decoded reduced,
// is carried over whole instead of being lost.
struct SourceBytes {
    QByteArray bytes;
    // QImage::cacheKey() of the decoded picture (0 for none); any other
    // picture put in its place, or a change to it, makes the bytes stale.
    qint64 imageKey = 0;

    bool matches(const QImage& image) const { return !bytes.isEmpty() && image.cacheKey() == imageKey; }
};

} // namespace package_coding
