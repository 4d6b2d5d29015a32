// Image bytes inside project packages: PNG and JPEG encoding, and bounded
// decoding of bytes that come from a package on disk.
#pragma once

#include <QByteArray>
#include <QImage>

namespace package_coding {

// Empty bytes for a null image or when encoding fails.
QByteArray pngData(const QImage& image);
// JPEG at the highest quality.
QByteArray jpegData(const QImage& image);
// A null image for bytes that are not a decodable image or would need more
// than the allocation limit to decode.
QImage decodeImage(const QByteArray& bytes);

} // namespace package_coding
