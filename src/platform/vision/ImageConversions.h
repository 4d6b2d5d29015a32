// Conversions between images, pixel buffers and byte arrays that the vision
// services need, and the two image helpers the segmentation uses: redrawing
// to an exact pixel size and colour inversion.
#pragma once
#include <QByteArray>
#include <QImage>
#include <memory>

class PixelBuffer;

namespace image_conversions {

// The image drawn once into exactly width × height pixels (scaled to fill,
// smooth). Grey images stay grey. A null image for a null input or a size
// that is not positive.
QImage redrawn(const QImage& image, int width, int height);
// Colour-inverted (on unpremultiplied colour), alpha kept.
QImage inverted(const QImage& image);

// A buffer of the given format with the image drawn into (0, 0, width, height).
std::shared_ptr<PixelBuffer> makeARGBPixelBuffer(const QImage& image, int width, int height);
std::shared_ptr<PixelBuffer> makeGrayPixelBuffer(const QImage& image, int width, int height);
// An image of a buffer's pixels (ARGB, grey or float depth 0…1 as grey).
QImage fromPixelBuffer(const PixelBuffer& buffer);
// 8-bit RGBA with premultiplied alpha, 4 × width bytes per row.
QImage fromRGBABytes(const QByteArray& bytes, int width, int height);
// 8-bit grey, width bytes per row.
QImage fromGrayBytes(const QByteArray& bytes, int width, int height);

} // namespace image_conversions
