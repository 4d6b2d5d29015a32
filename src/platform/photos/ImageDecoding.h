// The one checked way to turn outside image bytes or files (a picked or
// dropped file, a picture stored in a project package) into a QImage.
//
// Qt's readers fill what a truncated JPEG lacks with grey rows and answer a
// whole picture; here a JPEG must reach its end-of-image marker and its scan
// data must decode without running out or meeting corrupt codes. Every decode
// is bounded: an allocation limit for the decoded picture and, optionally, a
// largest side, above which the picture is decoded reduced to fit (JPEG and
// PNG reduce while decoding, so the full-size picture is never allocated).
// Photos are turned upright by their EXIF orientation.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace platform {

struct ImageDecodeLimits {
    // Largest decoded picture, in megabytes (Qt's allocation limit).
    int allocationLimitMB = 256;
    // When positive: a picture wider or taller than this many pixels is
    // reduced, keeping its aspect ratio, so that both sides fit.
    int maximumSide = 0;

    // A photograph the user brings in (opened, dropped): reduced while
    // decoding to `maximumSide`, the base photo's largest side.
    static ImageDecodeLimits forPhoto(int maximumSide) { return {512, maximumSide}; }
};

struct DecodedImage {
    QImage image;
    // Why there is no image; empty on success.
    QString error;
    bool ok() const { return !image.isNull(); }
};

// Decodes encoded image bytes.
DecodedImage decodeImageData(const QByteArray& bytes, const ImageDecodeLimits& limits);
// Reads a regular file (links followed) and decodes it; anything else, such
// as a folder or a pipe, is refused without being opened.
DecodedImage readImageFile(const QString& path, const ImageDecodeLimits& limits);

// Whether `bytes` hold a JPEG stream that reaches its end-of-image marker.
// Bytes that do not start like a JPEG answer true (not ours to judge).
bool jpegStreamIsComplete(const QByteArray& bytes);

} // namespace platform
