/*
 * Resizes, pads, crops, blurs and inverts pictures, and packages one as a JPEG file for upload.
 * Many of the resizers work out a canvas size and a draw rectangle in points, then share drawInto,
 * which paints onto a new transparent canvas. The Lanczos scaler and the blur instead let OpenCV
 * work directly on QImage memory. On failure the canvas-based functions give a null image, while
 * lanczosScaled, inverted and blurred hand back their input, so callers have to know which kind
 * they use.
 */
#include "common/ImageHelpers.h"

#include "common/CloudAsset.h"
#include "platform/Services.h"
#include "platform/files/Folders.h"
#include "platform/log/Log.h"

#include <QBuffer>
#include <QPainter>
#include <QPainterPath>
#include <QUuid>

#include <opencv2/imgproc.hpp>

#include <array>
#include <cmath>
#include <limits>

namespace {

// Canvases above this many pixels are refused rather than allocated.
constexpr double kMaxCanvasPixels = 1 << 28;

// Pixels divided by the device pixel ratio: 600 pixels at ratio 2 count as 300 points.
QSizeF pointSize(const QImage& image) { return image.deviceIndependentSize(); }

bool usableSize(double w, double h)
{
    // The finite test comes first and the limits keep the later casts to int in range. 16384 by
    // 16384 is exactly the largest square allowed.
    return std::isfinite(w) && std::isfinite(h) && w >= 1 && h >= 1 && w * h <= kMaxCanvasPixels;
}

// A transparent canvas of `size` points at `scale`, or a null image.
QImage makeCanvas(const QSizeF& size, double scale)
{
    // Part pixels round up, but the small subtraction keeps floating-point noise from adding a
    // pixel: 300.2 gives 301, while 300.0000000001 stays 300.
    const double w = std::ceil(size.width() * scale - 1e-9);
    const double h = std::ceil(size.height() * scale - 1e-9);
    if (!usableSize(w, h))
        return {};
    QImage canvas(int(w), int(h), QImage::Format_ARGB32_Premultiplied);
    if (canvas.isNull())
        return {};
    // Set before any painting, so that the painter's coordinates are points and not pixels.
    canvas.setDevicePixelRatio(scale);
    canvas.fill(Qt::transparent);
    return canvas;
}

QImage drawInto(const QImage& image, const QSizeF& canvasSize, double scale, const QRectF& rect)
{
    if (image.isNull())
        return {};
    QImage canvas = makeCanvas(canvasSize, scale);
    if (canvas.isNull())
        return {};
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(rect, image);
    painter.end();
    return canvas;
}

// Wraps 8-bit BGRA (Qt's ARGB32 on little-endian machines) as an OpenCV matrix.
cv::Mat asMat(QImage& image)
{
    // The matrix borrows the pixels, so the image must outlive it and must not be reassigned
    // meanwhile. Calling bits() detaches the image first, so writes don't reach other copies that
    // share its data.
    return cv::Mat(image.height(), image.width(), CV_8UC4, image.bits(), size_t(image.bytesPerLine()));
}

} // namespace

// Caps the longer side at `limit` points and keeps the proportions: 4000 by 3000 with limit 1000
// becomes 1000 by 750 at ratio 1. A picture already within the limit comes back untouched, with
// its own ratio.
QImage scaledDown(const QImage& image, double limit)
{
    const QSizeF size = pointSize(image);
    const double m = std::max(size.width(), size.height());
    if (m <= limit)
        return image;
    const QSizeF target(size.width() * limit / m, size.height() * limit / m);
    return drawInto(image, target, 1.0, QRectF(QPointF(0, 0), target));
}

std::unique_ptr<CloudAsset> makeCloudAsset(const QImage& image, const std::optional<QString>& fileName)
{
    const QString documents = platform::Services::current().folders().documents();
    if (documents.isEmpty())
        return nullptr;
    // A given name is passed through plainFileName before it is joined to the folder; without one,
    // a fresh UUID keeps uploads from sharing a file.
    const QString name = fileName ? platform::plainFileName(*fileName)
                                  : QStringLiteral("asset#") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (name.isEmpty() || image.isNull())
        return nullptr;
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "JPEG", 100) || jpeg.isEmpty())
        return nullptr; // no JPEG form: nothing written, so no asset either
    const QString path = documents + u'/' + name;
    // The asset is built only after the write succeeds, because its destructor removes whatever
    // file is at its path.
    if (!platform::writeFileAtomically(path, jpeg)) {
        platform::platformLog(QStringLiteral("Error converting UIImage to CKAsset!"));
        return nullptr;
    }
    return std::make_unique<CloudAsset>(path);
}

QImage resizedBitmap(const QImage& image, double width, double height)
{
    constexpr double int64Max = double(std::numeric_limits<qint64>::max());
    if (image.isNull() || !std::isfinite(width) || !std::isfinite(height) || std::fabs(width) >= int64Max
        || std::fabs(height) >= int64Max)
        return {};
    // Rows of `width` bytes: only one-byte-per-pixel formats fit.
    if (image.format() != QImage::Format_Grayscale8 && image.format() != QImage::Format_Alpha8)
        return {};
    // Sizes are cut to whole pixels, so 99.9 becomes 99 and anything below 1 is refused by the
    // check that follows.
    const double w = std::trunc(width), h = std::trunc(height);
    if (!usableSize(w, h))
        return {};
    QImage out = image.scaled(int(w), int(h), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Smooth scaling may return another format, and the result has to stay at one byte per pixel.
    if (out.format() != image.format())
        out = out.convertToFormat(image.format());
    out.setDevicePixelRatio(1.0);
    return out;
}

// Margins are in points. A 100 by 50 picture with 10 left and right and 5 top and bottom lands at
// (10, 5) on a 120 by 60 canvas. Negative margins crop, since painting outside the canvas is
// clipped.
QImage padded(const QImage& image, double top, double left, double bottom, double right)
{
    const QSizeF size = pointSize(image);
    const QSizeF canvas(std::floor(size.width() + left + right), std::floor(size.height() + top + bottom));
    const QRectF rect(left, top, std::floor(size.width()), std::floor(size.height()));
    return drawInto(image, canvas, image.devicePixelRatio(), rect);
}

QImage lanczosScaled(const QImage& image, double scale)
{
    if (image.isNull() || !std::isfinite(scale) || scale <= 0)
        return image;
    // Works in pixels, not points, and halves round up: 101 pixels at scale 0.5 give 51.
    const double w = std::round(image.width() * scale), h = std::round(image.height() * scale);
    if (!usableSize(w, h))
        return image;
    QImage source = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage out(int(w), int(h), QImage::Format_ARGB32_Premultiplied);
    if (source.isNull() || out.isNull())
        return image;
    cv::Mat src = asMat(source), dst = asMat(out);
    // The target already has the requested size and type, so OpenCV writes into the pixels of
    // `out` rather than allocating a new buffer.
    cv::resize(src, dst, dst.size(), 0, 0, cv::INTER_LANCZOS4);
    return out;
}

QImage inverted(const QImage& image)
{
    if (image.isNull())
        return image;
    // With straight alpha each colour channel c simply becomes 255 - c, and transparency is left
    // alone.
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    if (out.isNull())
        return image;
    out.invertPixels(QImage::InvertRgb);
    out.setDevicePixelRatio(1.0);
    return out;
}

QImage blurred(const QImage& image, double radius)
{
    if (image.isNull() || !std::isfinite(radius) || radius < 0)
        return image;
    QImage out = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (out.isNull())
        return image;
    // Radius 0 has to skip the filter: the kernel size is derived from the radius, which serves as
    // the sigma, and OpenCV rejects a zero size with a zero sigma. The format and ratio are still
    // normalised.
    if (radius > 0) {
        cv::Mat mat = asMat(out);
        // Outside the picture is transparent, so edges fade as they would
        // before the blurred result is cropped back to the source's extent.
        cv::GaussianBlur(mat, mat, cv::Size(0, 0), radius, radius, cv::BORDER_CONSTANT);
    }
    out.setDevicePixelRatio(1.0);
    return out;
}

QImage aspectFitted(const QImage& image, const QSizeF& target)
{
    const QSizeF size = pointSize(image);
    if (size.isEmpty())
        return {};
    const double a = target.width() / size.width(), b = target.height() / size.height();
    // The smaller factor makes both sides fit, and the canvas shrinks to the picture instead of
    // adding bars: 400 by 200 into 100 by 100 gives 100 by 50.
    const double f = a > b ? b : a;
    const QSizeF fitted(std::floor(size.width() * f), std::floor(size.height() * f));
    return drawInto(image, fitted, image.devicePixelRatio(), QRectF(QPointF(0, 0), fitted));
}

QImage aspectFilled(const QImage& image, const QSizeF& target)
{
    const QSizeF size = pointSize(image);
    if (size.isEmpty())
        return {};
    // The larger factor covers the whole target and the overflow is cut equally: 400 by 200 into
    // 100 by 100 is drawn 200 wide from x = -50.
    const double f = std::max(target.width() / size.width(), target.height() / size.height());
    const QRectF rect((target.width() - size.width() * f) / 2, (target.height() - size.height() * f) / 2,
                      size.width() * f, size.height() * f);
    return drawInto(image, target, image.devicePixelRatio(), rect);
}

// Divides by `imageSize`, so neither side may be zero; resized checks this first. For a 400 by 200
// picture fitted into 100 by 100, the drawn size is 100 by 50 and y is 50 - 22 * 100 / 200 = 39,
// where centring would give 25.
QRectF resizedDrawRect(const QSizeF& imageSize, const QSizeF& target, bool fit)
{
    const double a = target.width() / imageSize.width(), b = target.height() / imageSize.height();
    const double f = fit ? std::min(a, b) : std::max(a, b);
    const double w = imageSize.width() * f, h = imageSize.height() * f;
    // A wide image hangs from a fixed offset above the middle (22 points of
    // the source's height scale), not centred: new elements from wide imports
    // sit where the canvas expects them.
    const double y = imageSize.width() > imageSize.height()
        ? target.height() / 2 - 22 * target.height() / imageSize.height()
        : (target.height() - h) / 2;
    return QRectF((target.width() - w) / 2, y, w, h);
}

QImage resized(const QImage& image, const QSizeF& target, bool fit)
{
    const QSizeF size = pointSize(image);
    if (size.isEmpty())
        return {};
    return drawInto(image, target, 1.0, resizedDrawRect(size, target, fit));
}

QRectF scaledAndCroppedDrawRect(const QSizeF& imageSize, const QSizeF& target)
{
    if (imageSize == target)
        return QRectF(QPointF(0, 0), target);
    const double fw = target.width() / imageSize.width(), fh = target.height() / imageSize.height();
    const double f = std::max(fw, fh);
    // Rounding up keeps the picture from falling short of the target's edge. For 300 by 200 into
    // 100 by 100 the factor is 0.5, the size 150 by 100 and x is -25; only the overflowing axis is
    // shifted.
    const double w = std::ceil(imageSize.width() * f), h = std::ceil(imageSize.height() * f);
    QPointF origin(0, 0);
    if (fw > fh)
        origin.setY((target.height() - h) * 0.5);
    else if (fh > fw)
        origin.setX((target.width() - w) * 0.5);
    return QRectF(origin, QSizeF(w, h));
}

QImage imageByScalingAndCroppingForSize(const QImage& image, const QSizeF& target)
{
    const QSizeF size = pointSize(image);
    QImage out;
    // An empty picture skips the drawing, which also avoids dividing by zero, and ends in the same
    // log line as a failed canvas.
    if (!size.isEmpty())
        out = drawInto(image, target, 1.0, scaledAndCroppedDrawRect(size, target));
    if (out.isNull())
        platform::platformLog(QStringLiteral("could not scale image"));
    return out;
}

bool isJPG(const QByteArray& data)
{
    // The size test runs first, so the indexed reads stay within the data.
    return data.size() >= 5 && uchar(data[0]) == 0xFF && uchar(data[1]) == 0xD8 && uchar(data[2]) == 0xFF
        && uchar(data[3]) == 0xE0;
}

bool isPNG(const QByteArray& data)
{
    return data.size() >= 5 && uchar(data[0]) == 0x89 && data[1] == 'P' && data[2] == 'N' && data[3] == 'G';
}

QImage dimmedBackdrop(const QImage& picture)
{
    if (picture.isNull())
        return {};
    // The blur radius is in window points; the small copy is 240 wide
    // against a window of about 1500.
    constexpr double blurRadius = 30;
    constexpr int width = 240, height = 160;
    constexpr double nominalWindowWidth = 1500;
    // Stretched to the small size without keeping proportions, which makes the blur and the
    // per-pixel pass cheap.
    QImage small = picture.convertToFormat(QImage::Format_RGB32)
                       .scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The radius is scaled to the small copy: 30 * 240 / 1500 = 4.8 pixels. The blur returns a
    // premultiplied format, hence the conversion back before the pixels are rewritten.
    small = blurred(small, blurRadius * width / nominalWindowWidth).convertToFormat(QImage::Format_RGB32);
    std::array<uchar, 256> table{};
    // Compresses each channel to a dim band of roughly 26 to 128; 51, for example, becomes 46. The
    // table does the arithmetic once per level instead of once per pixel.
    for (int c = 0; c < 256; ++c)
        table[c] = uchar(std::lround(255.0 * (0.4 * c / 255.0 + 0.1)));
    for (int y = 0; y < small.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(small.scanLine(y));
        for (int x = 0; x < small.width(); ++x)
            line[x] = qRgb(table[qRed(line[x])], table[qGreen(line[x])], table[qBlue(line[x])]);
    }
    return small;
}

QImage projectThumbnail(const QImage& image, double cornerRadius)
{
    if (image.isNull())
        return {};
    // Fits the longer side to 300 pixels in either direction: 600 by 400 shrinks to 300 by 200,
    // and 100 by 50 grows to 300 by 150.
    const QSize fitted = image.size().scaled(QSize(300, 300), Qt::KeepAspectRatio);
    QImage scaled = image.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (cornerRadius <= 0)
        return scaled;
    // The corners outside the clip keep the transparent fill, so this needs a format with alpha
    // whatever the source had.
    QImage rounded(scaled.size(), QImage::Format_ARGB32_Premultiplied);
    rounded.fill(Qt::transparent);
    QPainter painter(&rounded);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rounded.rect()), cornerRadius, cornerRadius);
    painter.setClipPath(clip);
    painter.drawImage(0, 0, scaled);
    painter.end();
    return rounded;
}
