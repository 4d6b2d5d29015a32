// A pixel buffer: a block of rows with a format code, width, height and
// bytes per row, shared by reference like the platform's buffers. Formats:
// 32-bit ARGB (alpha, red, green, blue bytes), one-component 8-bit grey and
// one-component 32-bit float depth.
#pragma once
#include <QByteArray>
#include <QtGlobal>
#include <memory>

class PixelBuffer {
public:
    enum Format : quint32 {
        argb32 = 32,                 // four bytes per pixel: A, R, G, B
        oneComponent8 = 1278226488,  // one byte per pixel
        depthFloat32 = 1717855600,   // one 32-bit float per pixel
    };

    // A buffer of zeros; nothing when the size is not positive, the format
    // is unknown or the memory cannot be had.
    static std::shared_ptr<PixelBuffer> create(int width, int height, Format format);

    int width() const { return width_; }
    int height() const { return height_; }
    Format format() const { return format_; }
    int bytesPerRow() const { return bytesPerRow_; }
    static int bytesPerPixel(Format format);

    uchar* row(int y) { return reinterpret_cast<uchar*>(data_.data()) + qsizetype(y) * bytesPerRow_; }
    const uchar* row(int y) const { return reinterpret_cast<const uchar*>(data_.constData()) + qsizetype(y) * bytesPerRow_; }
    float* floatRow(int y) { return reinterpret_cast<float*>(row(y)); }
    const float* floatRow(int y) const { return reinterpret_cast<const float*>(row(y)); }

    // Lock bookkeeping: a buffer is locked for the duration of each pass over it.
    void lock() { ++locks_; }
    void unlock() { --locks_; }
    int lockCount() const { return locks_; }

private:
    PixelBuffer() = default;
    int width_ = 0;
    int height_ = 0;
    Format format_ = argb32;
    int bytesPerRow_ = 0;
    QByteArray data_;
    int locks_ = 0;
};
