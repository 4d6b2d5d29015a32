// Equalisation with OpenCV: the ARGB rows are split into planes, red, green
// and blue go through equalizeHist, the planes are merged back, and every
// channel is stretched so that its lowest value becomes 0 and its highest 255.
#include "render/histogram/Equalization.h"

#include "platform/log/Log.h"
#include "platform/vision/PixelBuffer.h"

#include <QImage>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

namespace {

// Error codes in the numbering the log lines report.
enum : long { bufferInitError = -21771, conversionError = -21773 };

void log(const char* what, long code) { platform::platformLog(QString::fromLatin1(what).arg(code)); }

// Works on an ARGB8888 view; returns false (after logging) when it stopped.
bool equalizeArgb(cv::Mat argb)
{
    // Plane order is the byte order of a pixel in the buffer, so index 0 is alpha here and in the
    // loops below.
    const char* planeNames[] = {"alpha", "red", "green", "blue"};
    std::vector<cv::Mat> planes(4);
    // All four planes are allocated before any pixel is written, so running out of memory here
    // leaves the picture untouched. cv::split later finds planes of the right size and type and
    // reuses them.
    for (int i = 0; i < 4; ++i) {
        try {
            planes[i].create(argb.rows, argb.cols, CV_8UC1);
        } catch (const cv::Exception&) {
            // Releasing makes a plane that threw look like an empty one, so a single test below
            // handles both cases, including a picture with no rows or columns.
            planes[i].release();
        }
        if (planes[i].empty()) {
            // Without its planes the picture cannot be equalised: stop here and
            // leave the buffer as it was.
            platform::platformLog(QStringLiteral("vImageBuffer_Init (%1) error: %2")
                                      .arg(QLatin1String(planeNames[i]))
                                      .arg(long(bufferInitError)));
            return false;
        }
    }
    try {
        cv::split(argb, planes);
    } catch (const cv::Exception&) {
        log("vImageConvert_ARGB8888toPlanar8 error: %1", conversionError);
        return false;
    }
    const char* equaliseNames[] = {"", "vImageEqualization_Planar8 (red) error: %1",
                                   "vImageEqualization_Planar8 (green) error: %1",
                                   "vImageEqualization_Planar8 (blue) error: %1"};
    // Starts at 1 to pass over alpha: equalising it would change which parts of the picture are
    // transparent.
    for (int i = 1; i < 4; ++i) {
        try {
            cv::equalizeHist(planes[i], planes[i]);
        } catch (const cv::Exception&) {
            log(equaliseNames[i], conversionError);
            return false;
        }
    }
    try {
        // The Mat already has the merged size and type, so merge keeps its storage and writes
        // straight into the caller's pixels. From here on the buffer holds the equalised picture,
        // even if the stretch below stops.
        cv::merge(planes, argb);
    } catch (const cv::Exception&) {
        log("vImageConvert_Planar8toARGB8888 error: %1", conversionError);
        return false;
    }
    try {
        // Alpha takes part in the stretch, unlike the equalisation. With lowest value 50 and
        // highest 200 the factor is 1.7 and the offset -85, so 50 becomes 0 and 200 becomes 255. A
        // plane with one single value, such as the alpha of an opaque picture, is left alone,
        // which also avoids dividing by zero.
        for (int i = 0; i < 4; ++i) {
            double lo = 0, hi = 0;
            cv::minMaxLoc(planes[i], &lo, &hi);
            if (hi > lo)
                planes[i].convertTo(planes[i], CV_8U, 255.0 / (hi - lo), -lo * 255.0 / (hi - lo));
        }
        cv::merge(planes, argb);
    } catch (const cv::Exception&) {
        log("vImageContrastStretch_ARGB8888 error: %1", conversionError);
        return false;
    }
    return true;
}

} // namespace

std::shared_ptr<PixelBuffer> equalizePixelBuffer(std::shared_ptr<PixelBuffer> buffer)
{
    if (!buffer || buffer->format() != PixelBuffer::argb32) {
        log("vImageBuffer_InitWithCGImage error: %1", bufferInitError);
        return buffer;
    }
    buffer->lock();
    // The Mat only wraps the buffer's memory, with the buffer's own row stride, so it must not be
    // used after the unlock. The result is not passed on: callers get the same buffer whether or
    // not the work finished.
    equalizeArgb(cv::Mat(buffer->height(), buffer->width(), CV_8UC4, buffer->row(0),
                         size_t(buffer->bytesPerRow())));
    buffer->unlock();
    return buffer;
}

QImage equalizeImage(const QImage& image)
{
    if (image.isNull()) {
        log("vImageBuffer_InitWithCGImage error: %1", bufferInitError);
        return {};
    }
    auto buffer = PixelBuffer::create(image.width(), image.height(), PixelBuffer::argb32);
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    if (!buffer || rgba.isNull()) {
        log("vImageBuffer_InitWithCGImage error: %1", bufferInitError);
        return {};
    }
    // Moves alpha from last to first, the order equalizeArgb expects. Rows are addressed one by
    // one because the image and the buffer may pad their rows differently.
    for (int y = 0; y < rgba.height(); ++y) {
        const uchar* s = rgba.constScanLine(y);
        uchar* d = buffer->row(y);
        for (int x = 0; x < rgba.width(); ++x, s += 4, d += 4) {
            d[0] = s[3];
            d[1] = s[0];
            d[2] = s[1];
            d[3] = s[2];
        }
    }
    buffer->lock();
    const bool done = equalizeArgb(cv::Mat(buffer->height(), buffer->width(), CV_8UC4, buffer->row(0),
                                           size_t(buffer->bytesPerRow())));
    buffer->unlock();
    if (!done)
        return {};
    QImage out(image.width(), image.height(), QImage::Format_RGBA8888);
    if (out.isNull()) {
        log("vImageCreateCGImageFromBuffer error: %1", bufferInitError);
        return {};
    }
    // The reverse reordering, from alpha first back to alpha last, before the conversion to the
    // format callers receive.
    for (int y = 0; y < out.height(); ++y) {
        const uchar* s = buffer->row(y);
        uchar* d = out.scanLine(y);
        for (int x = 0; x < out.width(); ++x, s += 4, d += 4) {
            d[0] = s[1];
            d[1] = s[2];
            d[2] = s[3];
            d[3] = s[0];
        }
    }
    return out.convertToFormat(QImage::Format_ARGB32);
}
