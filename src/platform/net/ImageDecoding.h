// Decoding pictures that came from outside (downloads, service answers).
// The reader applies the picture's orientation and refuses pictures whose
// decoded size would pass the allocation limit, so a small file that claims
// enormous dimensions fails instead of exhausting memory. Thread-safe.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

class QImageReader;

namespace platform {

// About 100 megapixels of 32-bit pixels.
constexpr int defaultImageAllocationLimitMB = 400;

// The decoded picture, or a null image when `data` is not a picture we can
// read (a JPEG whose scan data is cut short or corrupt included).
QImage decodeImage(const QByteArray& data, int allocationLimitMB = defaultImageAllocationLimitMB);

// Qt keeps one allocation limit for every image reader of the process. A
// caller's own limit is checked against the picture's size before decoding
// (fitsAllocation); the shared limit is only ever raised to it
// (allowImageAllocation), so one small limit never makes a later, larger
// picture elsewhere in the program unreadable.
// The encoded formats the program reads: PNG, JPEG, WebP, HEIF, GIF, BMP and
// TIFF. Qt's readers know more, among them SVG, whose reader fetches the
// pictures an <image> element names from the local disk, so a crafted
// "photo.jpg" could paint the user's own files into a picture. Every reader of
// outside bytes asks here, by the format found in the content, before it reads.
bool isReadableImageFormat(const QByteArray& format);
// The reader's format as detected from its content (not from a file name) is
// one of the readable formats. Call before size() or read(): some readers
// (SVG) parse the whole document to answer either.
bool readerFormatIsReadable(QImageReader& reader);

bool fitsAllocation(const QSize& size, int allocationLimitMB);
void allowImageAllocation(int allocationLimitMB);

} // namespace platform
