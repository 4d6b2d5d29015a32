// See ImageConversions.h.
#include "platform/vision/ImageConversions.h"

#include "platform/vision/PixelBuffer.h"

#include <QPainter>
#include <algorithm>
#include <cstring>

namespace image_conversions {

// Scales and inverts pictures, and moves pixels between QImage, PixelBuffer and plain byte arrays.
// Both buffer makers go through `drawInto`, which stretches the picture over a black buffer, while
// `fromPixelBuffer` goes the other way and picks its loop by the buffer's format. Input that
// cannot be used gives a null image or a null pointer, so callers have to check the result.
QImage redrawn(const QImage& image, int width, int height)
{
    if (image.isNull() || width <= 0 || height <= 0)
        return {};
    return image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage inverted(const QImage& image)
{
    if (image.isNull())
        return {};
    if (image.format() == QImage::Format_Grayscale8) {
        QImage out = image.copy();
        out.invertPixels();
        return out;
    }
    // Inversion needs straight colour: a stored premultiplied 100 at alpha 128 stands for about
    // 199 and has to become about 56, not 155.
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    out.invertPixels(QImage::InvertRgb);
    return out.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

namespace {

std::shared_ptr<PixelBuffer> drawInto(const QImage& image, int width, int height, PixelBuffer::Format format)
{
    if (image.isNull())
        return nullptr;
    auto buffer = PixelBuffer::create(width, height, format);
    if (!buffer)
        return nullptr;
    buffer->lock();
    if (format == PixelBuffer::oneComponent8) {
        // This image wraps the buffer's own memory, so the painter writes straight into it.
        // Painter and wrapper both end with this block, before the buffer is unlocked.
        QImage grey(buffer->row(0), width, height, buffer->bytesPerRow(), QImage::Format_Grayscale8);
        grey.fill(0);
        QPainter p(&grey);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRect(0, 0, width, height), image);
    } else {
        // Painted on an opaque black picture first, so transparent parts of the source blend
        // towards black.
        QImage rgb(width, height, QImage::Format_RGB32);
        rgb.fill(Qt::black);
        {
            QPainter p(&rgb);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(QRect(0, 0, width, height), image);
        }
        // The first byte of each pixel is skipped (no alpha): it stays 255.
        for (int y = 0; y < height; ++y) {
            // qRed, qGreen and qBlue read the pixel as a number, so the A, R, G, B byte order
            // written below does not depend on the machine's byte order.
            const QRgb* s = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
            uchar* d = buffer->row(y);
            for (int x = 0; x < width; ++x, d += 4) {
                d[0] = 255;
                d[1] = uchar(qRed(s[x]));
                d[2] = uchar(qGreen(s[x]));
                d[3] = uchar(qBlue(s[x]));
            }
        }
    }
    buffer->unlock();
    return buffer;
}

} // namespace

std::shared_ptr<PixelBuffer> makeARGBPixelBuffer(const QImage& image, int width, int height)
{
    return drawInto(image, width, height, PixelBuffer::argb32);
}

std::shared_ptr<PixelBuffer> makeGrayPixelBuffer(const QImage& image, int width, int height)
{
    return drawInto(image, width, height, PixelBuffer::oneComponent8);
}

QImage fromPixelBuffer(const PixelBuffer& buffer)
{
    const int w = buffer.width();
    const int h = buffer.height();
    switch (buffer.format()) {
    case PixelBuffer::argb32: {
        QImage out(w, h, QImage::Format_ARGB32);
        for (int y = 0; y < h; ++y) {
            const uchar* s = buffer.row(y);
            QRgb* d = reinterpret_cast<QRgb*>(out.scanLine(y));
            for (int x = 0; x < w; ++x, s += 4)
                d[x] = qRgba(s[1], s[2], s[3], s[0]);
        }
        return out;
    }
    case PixelBuffer::oneComponent8: {
        QImage out(w, h, QImage::Format_Grayscale8);
        // Copied row by row because the two sides may pad their rows differently; only the w pixel
        // bytes count.
        for (int y = 0; y < h; ++y)
            std::memcpy(out.scanLine(y), buffer.row(y), size_t(w));
        return out;
    }
    case PixelBuffer::depthFloat32: {
        QImage out(w, h, QImage::Format_Grayscale8);
        for (int y = 0; y < h; ++y) {
            const float* s = buffer.floatRow(y);
            uchar* d = out.scanLine(y);
            for (int x = 0; x < w; ++x) {
                // NaN is the one value unequal to itself; it becomes 0 (black) here, as std::clamp
                // would let it through to the integer cast.
                const float v = s[x] == s[x] ? std::clamp(s[x], 0.0f, 1.0f) : 0.0f;
                d[x] = uchar(v * 255.0f + 0.5f);
            }
        }
        return out;
    }
    }
    return {};
}

QImage fromRGBABytes(const QByteArray& bytes, int width, int height)
{
    // The width is widened before multiplying: 30000 × 30000 × 4 would overflow an int. Surplus
    // bytes are accepted and ignored.
    if (width <= 0 || height <= 0 || bytes.size() < qsizetype(width) * height * 4)
        return {};
    // The QImage only borrows the array's memory; copy() gives the result pixels of its own.
    return QImage(reinterpret_cast<const uchar*>(bytes.constData()), width, height, width * 4,
                  QImage::Format_RGBA8888_Premultiplied)
        .copy();
}

QImage fromGrayBytes(const QByteArray& bytes, int width, int height)
{
    if (width <= 0 || height <= 0 || bytes.size() < qsizetype(width) * height)
        return {};
    // The row length is passed explicitly because the input is packed, while QImage by default
    // expects rows padded to 4 bytes: 5 pixels take 5 bytes here, not 8.
    return QImage(reinterpret_cast<const uchar*>(bytes.constData()), width, height, width,
                  QImage::Format_Grayscale8)
        .copy();
}

} // namespace image_conversions
