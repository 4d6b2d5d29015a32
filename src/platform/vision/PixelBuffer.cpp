// See PixelBuffer.h.
#include "platform/vision/PixelBuffer.h"

#include <limits>
#include <new>

int PixelBuffer::bytesPerPixel(Format format)
{
    switch (format) {
    case argb32: return 4;
    case oneComponent8: return 1;
    case depthFloat32: return 4;
    }
    // Reached only by a value outside the enum; `create` takes the 0 as an unknown format.
    return 0;
}

std::shared_ptr<PixelBuffer> PixelBuffer::create(int width, int height, Format format)
{
    const int bpp = bytesPerPixel(format);
    if (width <= 0 || height <= 0 || bpp == 0)
        return nullptr;
    // Rows padded to 64 bytes, as the render core expects of its buffers.
    const qint64 rowBytes = (qint64(width) * bpp + 63) / 64 * 64;
    // For example, an argb32 row 100 pixels wide needs 400 bytes and takes 448.
    const qint64 total = rowBytes * height;
    // `bytesPerRow_` is an int, so the row size must fit one.
    if (rowBytes > std::numeric_limits<int>::max() || total > (qint64(1) << 31))
        return nullptr;
    // The constructor is private, which rules out std::make_shared here.
    std::shared_ptr<PixelBuffer> buffer(new PixelBuffer);
    try {
        buffer->data_ = QByteArray(qsizetype(total), '\0');
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    buffer->width_ = width;
    buffer->height_ = height;
    buffer->format_ = format;
    buffer->bytesPerRow_ = int(rowBytes);
    return buffer;
}
