// See PDLDepthData.h.
#include "platform/vision/PDLDepthData.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/log/Log.h"
#include "platform/net/ImageDecoding.h"
#include "platform/photos/ImageDecoding.h"
#include "platform/vision/HeifContainer.h"
#include "platform/vision/ImageConversions.h"
#include "platform/vision/PhotoContainer.h"
#include "platform/vision/PixelBuffer.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <limits>
#include <opencv2/imgproc.hpp>

namespace {

// Reads depth, portrait matte, focus region and size from photo bytes, and reworks depth pictures
// for display. A depth picture becomes a float buffer, is scaled to 0…1 in place and then drawn as
// grey; along the way the object's focus, range and metadata fields are filled.
// `normalizePixelBuffer` looks up the focus pixel through `focusRect`, so that field must be set
// first. `returnAsset` does the reading on a background queue with a separate reader, and
// `deliver` copies the outcome into this object on the main thread.
void log(const QString& line) { platform::platformLog(line); }

// A buffer of floats from an 8-bit auxiliary picture, scaled into the value
// range its metadata gives (0…1 when it gives none).
std::shared_ptr<PixelBuffer> floatBuffer(const AuxiliaryPicture& aux, bool disparityToDepth)
{
    auto buffer = PixelBuffer::create(aux.image.width(), aux.image.height(), PixelBuffer::depthFloat32);
    if (!buffer)
        return nullptr;
    bool okMin = false, okMax = false;
    // Both limits must parse as numbers; a lone minimum or maximum is ignored and 0…1 is used.
    const double lo = aux.metadata.value(QStringLiteral("FloatMinValue")).toDouble(&okMin);
    const double hi = aux.metadata.value(QStringLiteral("FloatMaxValue")).toDouble(&okMax);
    const double from = okMin && okMax ? lo : 0.0;
    const double to = okMin && okMax ? hi : 1.0;
    for (int y = 0; y < buffer->height(); ++y) {
        const uchar* s = aux.image.constScanLine(y);
        float* d = buffer->floatRow(y);
        for (int x = 0; x < buffer->width(); ++x) {
            // Byte 51 is 51 / 255 = 0.2 of the range, so limits 0.5 and 2.5 give 0.9. Read as
            // disparity that becomes a depth of 1 / 0.9 = 1.11, and larger disparities become
            // smaller depths.
            const double v = from + (to - from) * s[x] / 255.0;
            // Zero disparity is infinitely far: unknown, so left out of every pass.
            d[x] = disparityToDepth ? (v > 0 ? float(1.0 / v) : std::numeric_limits<float>::quiet_NaN()) : float(v);
        }
    }
    return buffer;
}

// HEIF photos are read through libheif, everything else as JPEG multi-picture.
bool isReadablePhoto(const QByteArray& data)
{
    if (heif_container::isHeif(data))
        return heif_container::primaryImageSize(data).isValid();
    if (data.isEmpty())
        return false;
    QBuffer device;
    device.setData(data);
    QImageReader reader(&device);
    return platform::readerFormatIsReadable(reader) && reader.canRead();
}

QList<AuxiliaryPicture> auxiliaryPicturesOf(const QByteArray& data)
{
    return heif_container::isHeif(data) ? heif_container::auxiliaryPictures(data)
                                        : photo_container::auxiliaryPictures(data);
}

QImage greyOf(const PixelBuffer& buffer) { return image_conversions::fromPixelBuffer(buffer); }

cv::Mat premultipliedMat(QImage& image)
{
    // The matrix shares the image's pixels, so filters write into the image itself. bits() first
    // detaches it from other copies; the image must stay alive and unshared while the matrix is in
    // use.
    return cv::Mat(image.height(), image.width(), CV_8UC4, image.bits(), size_t(image.bytesPerLine()));
}

// Gaussian blur of radius (sigma) 6 with transparency outside the picture;
// the result grows by three radii on every side.
QImage blurGrown(const QImage& image)
{
    // Three times the sigma of 6. `createNearFieldDepthMap` cuts off this same margin and has to
    // change with it.
    const int pad = 18;
    QImage padded(image.width() + 2 * pad, image.height() + 2 * pad, QImage::Format_ARGB32_Premultiplied);
    padded.fill(Qt::transparent);
    const QImage src = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < src.height(); ++y)
        std::copy_n(src.constScanLine(y), src.width() * 4, padded.scanLine(y + pad) + pad * 4);
    cv::Mat m = premultipliedMat(padded);
    // The empty size lets OpenCV derive the kernel from sigma: 37 pixels for 8-bit data, 18 to
    // either side. Working on premultiplied pixels lets colour and alpha fade together at the
    // border.
    cv::GaussianBlur(m, m, cv::Size(), 6.0, 6.0, cv::BORDER_CONSTANT);
    return padded;
}

template <class F>
QImage mapColours(const QImage& image, F f)
{
    if (image.isNull())
        return {};
    // Unpremultiplied, so `f` sees the real colours as 0…1 whatever the alpha, which is carried
    // over unchanged.
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        QRgb* p = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            double c[3] = {qRed(p[x]) / 255.0, qGreen(p[x]) / 255.0, qBlue(p[x]) / 255.0};
            f(c);
            // Clamps before rounding, so a function may overshoot: 1.2 becomes 255 and 0.5 becomes
            // 128.
            const auto q = [](double v) { return int(std::clamp(v, 0.0, 1.0) * 255.0 + 0.5); };
            p[x] = qRgba(q(c[0]), q(c[1]), q(c[2]), qAlpha(p[x]));
        }
    }
    return out;
}

// The sRGB transfer curve, with its straight piece near black, and below it the inverse. Both work
// on 0…1.
double toLinear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
double toSrgb(double c) { return c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1 / 2.4) - 0.055; }

} // namespace

std::optional<DepthData> PDLDepthData::depthDataFromImageData(const QByteArray& data)
{
    // Cleared before anything can fail, so a photo without depth does not keep the previous
    // photo's metadata.
    depthMetadata.clear();
    if (!isReadablePhoto(data))
        return std::nullopt;
    const QList<AuxiliaryPicture> aux = auxiliaryPicturesOf(data);
    const AuxiliaryPicture* chosen = nullptr;
    // The first disparity picture wins even when a depth picture stands before it in the list;
    // depth is only the second choice.
    for (const auto& a : aux)
        if (a.kind == AuxiliaryPicture::disparity) {
            chosen = &a;
            break;
        }
    if (!chosen)
        for (const auto& a : aux)
            if (a.kind == AuxiliaryPicture::depth) {
                chosen = &a;
                break;
            }
    if (!chosen)
        return std::nullopt;
    DepthData depth;
    depth.convertedFromDisparity = chosen->kind == AuxiliaryPicture::disparity;
    depth.depthDataMap = floatBuffer(*chosen, depth.convertedFromDisparity);
    if (!depth.depthDataMap)
        return std::nullopt;
    // The metadata is kept as read, so after a conversion its minimum and maximum still describe
    // disparity, not the depths in the buffer.
    depth.metadata = chosen->metadata;
    depthMetadata = chosen->metadata;
    return depth;
}

std::optional<DepthData> PDLDepthData::getDepthData(const QByteArray& data) { return depthDataFromImageData(data); }

std::optional<PortraitEffectsMatte> PDLDepthData::portraitEffectsMatteDataFromImageData(const QByteArray& data)
{
    // The first matte decides: if no buffer can be made for it, later ones are not tried.
    for (const auto& a : auxiliaryPicturesOf(data)) {
        if (a.kind != AuxiliaryPicture::matte)
            continue;
        auto buffer = PixelBuffer::create(a.image.width(), a.image.height(), PixelBuffer::oneComponent8);
        if (!buffer)
            return std::nullopt;
        for (int y = 0; y < buffer->height(); ++y)
            std::copy_n(a.image.constScanLine(y), buffer->width(), buffer->row(y));
        return PortraitEffectsMatte{buffer};
    }
    return std::nullopt;
}

QRectF PDLDepthData::getFocusRegion(const QByteArray& data)
{
    // Returned for unreadable data and for photos without a focus region, so callers always get a
    // usable point, here the middle of the picture.
    const QRectF fallback(0.5, 0.5, 0.1, 0.1);
    const auto properties = imagePropertiesFromImageData(data);
    if (!properties)
        return fallback;
    // A missing key yields an empty map or list at each level, so the loop simply does not run.
    const QVariantList regions = properties->value(QStringLiteral("ExifAux")).toMap()
                                     .value(QStringLiteral("Regions")).toMap()
                                     .value(QStringLiteral("RegionList")).toList();
    for (const QVariant& r : regions) {
        const QVariantMap region = r.toMap();
        // The first region of type Focus ends the search; regions before it are only logged.
        if (region.value(QStringLiteral("Type")).toString() == QLatin1String("Focus")) {
            const float x = region.value(QStringLiteral("X")).toFloat();
            const float y = region.value(QStringLiteral("Y")).toFloat();
            const float w = region.value(QStringLiteral("Width")).toFloat();
            const float h = region.value(QStringLiteral("Height")).toFloat();
            log(QString::asprintf("focus CENTER point: %f %f   W H %f %f", x, y, w, h));
            // X and Y are the region's centre, although they sit where a QRectF keeps its top-left
            // corner. `normalizePixelBuffer` and `deliver` rely on this and read them back as a
            // point.
            return QRectF(x, y, w, h);
        }
        QStringList fields;
        for (auto it = region.begin(); it != region.end(); ++it)
            fields.append(it.key() + QLatin1String(" = ") + it.value().toString());
        log(QStringLiteral("region: {%1}").arg(fields.join(QLatin1String("; "))));
    }
    return fallback;
}

std::optional<QVariantMap> PDLDepthData::imagePropertiesFromImageData(const QByteArray& data)
{
    if (heif_container::isHeif(data)) {
        // libheif applies the file's rotation and mirroring itself, so the
        // size is the displayed one and the orientation always 1.
        const QSize size = heif_container::primaryImageSize(data);
        if (!size.isValid())
            return std::nullopt;
        QVariantMap properties{{QStringLiteral("PixelWidth"), size.width()},
                               {QStringLiteral("PixelHeight"), size.height()},
                               {QStringLiteral("Orientation"), 1}};
        const QVariantList regions = photo_container::xmpRegions(heif_container::xmpPacket(data));
        // The nesting repeats the path `getFocusRegion` walks: ExifAux, Regions, RegionList.
        // Without regions the key is left out altogether.
        if (!regions.isEmpty())
            properties.insert(QStringLiteral("ExifAux"),
                              QVariantMap{{QStringLiteral("Regions"),
                                           QVariantMap{{QStringLiteral("RegionList"), regions}}}});
        return properties;
    }
    QBuffer device;
    device.setData(data);
    QImageReader reader(&device);
    // The format is checked before the reader is asked for a size.
    if (!platform::readerFormatIsReadable(reader))
        return std::nullopt;
    reader.setAutoTransform(false);
    const QSize size = reader.size();
    if (!reader.canRead() || !size.isValid())
        return std::nullopt;
    QVariantMap properties;
    properties.insert(QStringLiteral("PixelWidth"), size.width());
    properties.insert(QStringLiteral("PixelHeight"), size.height());
    static const int orientationOf[] = {1, 2, 4, 3, 5, 6, 8, 7}; // by QImageIOHandler::Transformation
    const int t = int(reader.transformation());
    properties.insert(QStringLiteral("Orientation"), t >= 0 && t < 8 ? orientationOf[t] : 1);
    const QByteArray xmp = photo_container::xmpPacket(data);
    const QVariantList regions = photo_container::xmpRegions(xmp);
    if (!regions.isEmpty())
        properties.insert(QStringLiteral("ExifAux"),
                          QVariantMap{{QStringLiteral("Regions"),
                                       QVariantMap{{QStringLiteral("RegionList"), regions}}}});
    return properties;
}

std::optional<QVariantMap> PDLDepthData::metadataFromImageData(const QByteArray& data)
{
    // A failure is only logged here; the caller still receives the empty result.
    auto properties = imagePropertiesFromImageData(data);
    if (!properties)
        log(QStringLiteral("Can't read metadata"));
    return properties;
}

QSizeF PDLDepthData::sizeOfImageFromImageData(const QByteArray& data)
{
    // Unreadable data gives a default QSizeF, which is invalid, so test the result before dividing
    // by its sides.
    const auto properties = imagePropertiesFromImageData(data);
    if (!properties || !properties->contains(QStringLiteral("PixelWidth")) ||
        !properties->contains(QStringLiteral("PixelHeight")))
        return {};
    return QSizeF(properties->value(QStringLiteral("PixelWidth")).toFloat(),
                  properties->value(QStringLiteral("PixelHeight")).toFloat());
}

// Rewrites the buffer in place to 0…1 and records the original range in `depthMin` and `depthMax`.
// NaN pixels mean unknown depth and stay NaN. Since the original values are overwritten, a second
// call measures the already scaled ones. Buffers of other formats are left alone, as are the
// fields.
void PDLDepthData::normalizePixelBuffer(PixelBuffer& buffer, bool stretchHistogram)
{
    if (buffer.format() != PixelBuffer::depthFloat32)
        return;
    buffer.lock();
    const int w = buffer.width();
    const int h = buffer.height();
    // If every pixel is NaN these starting values are what gets recorded, and the passes below
    // change nothing.
    float lo = std::numeric_limits<float>::infinity();
    float hi = 0;
    for (int y = 0; y < h; ++y) {
        const float* row = buffer.floatRow(y);
        for (int x = 0; x < w; ++x) {
            if (std::isnan(row[x]))
                continue;
            lo = std::min(lo, row[x]);
            hi = std::max(hi, row[x]);
        }
    }
    depthMin = lo;
    depthMax = hi;
    log(QString::asprintf(">>>>>>>>  isFloat16: %s   min  %f   max  %f", "32 bit", double(lo), double(hi)));

    quint64 bins[256] = {};
    // The focus centre comes from the photo's metadata: keep its pixel inside the buffer.
    const double fx = std::isfinite(focusRect.x()) ? focusRect.x() : 0.0;
    const double fy = std::isfinite(focusRect.y()) ? focusRect.y() : 0.0;
    // In a buffer 640 wide, 0.5 selects column 320, while 1.0 would give 640 and is pulled back to
    // 639.
    const int focusX = std::clamp(int(std::clamp(fx, 0.0, 1.0) * w), 0, w - 1);
    const int focusY = std::clamp(int(std::clamp(fy, 0.0, 1.0) * h), 0, h - 1);
    const float range = hi - lo;
    // In a flat map `range` is 0 and 0 / 0 gives NaN; turning that into 0 makes the whole map 0.
    const auto limit = [](float v) { return std::isnan(v) ? 0.0f : std::max(std::min(v, 1.0f), 0.0f); };
    for (int y = 0; y < h; ++y) {
        float* row = buffer.floatRow(y);
        for (int x = 0; x < w; ++x) {
            if (std::isnan(row[x]))
                continue;
            // With a range of 0.5 to 2.5, a depth of 1.5 becomes 0.5 and is counted in bin 127.
            // The limit to 0…1 is also what keeps the bin index within 0…255.
            const float v = limit((row[x] - lo) / range);
            row[x] = v;
            ++bins[int(v * 255.0f)];
            // If the focus pixel is NaN the loop has skipped it, and `focusDepth` keeps its
            // earlier value.
            if (x == focusX && y == focusY) {
                focusDepth = v;
                log(QString::asprintf("normalized focusDepth: %f", double(v)));
            }
        }
    }
    if (stretchHistogram) {
        // The stretch lets roughly the farthest 3% of the pixels go to full white. The share is
        // taken of the whole area, NaN pixels included, though these are in no bin. Below 34
        // pixels the threshold is 0, the index stays 255 and nothing changes.
        const qint64 threshold = qint64(0.03 * double(w) * double(h));
        int index = 255;
        if (threshold > 0) {
            // Stays 0 when the bins from 255 down to 1 together miss the threshold, that is, when
            // nearly all pixels are 0 or unknown.
            index = 0;
            quint64 sum = 0;
            // Counts down from the far end. For 100 × 100 pixels the threshold is 300; if bin 200
            // brings the sum to that, the index is 199 and the white point 199 / 255 = 0.78.
            for (int b = 255; b >= 1; --b) {
                sum += bins[b];
                if (qint64(sum) >= threshold) {
                    index = b - 1;
                    break;
                }
            }
        }
        const float white = float(index) / 255.0f;
        for (int y = 0; y < h; ++y) {
            float* row = buffer.floatRow(y);
            for (int x = 0; x < w; ++x) {
                if (std::isnan(row[x]))
                    continue;
                // A white point of 0 sends every positive value to 1 and 0 to 0,
                // without dividing by zero.
                const float v = white > 0 ? limit(row[x] / white) : (row[x] > 0 ? 1.0f : 0.0f);
                row[x] = v;
                // The focus value has to follow the stretch, otherwise it would no longer match
                // the pixel it was taken from.
                if (x == focusX && y == focusY) {
                    focusDepth = v;
                    log(QString::asprintf("equalized focusDepth: %f", double(v)));
                }
            }
        }
        log(QString::asprintf(">>>>>>>> equalized   blackPoint  %f   whitePoint  %f", 0.0, double(white)));
    }
    buffer.unlock();
}

// Only measures: the pixels and `focusDepth` stay as they are. The maximum starts at the lowest
// float, so negative values count too. If no pixel is a number, the minimum ends up above the
// maximum.
void PDLDepthData::setMinMaxFromPixelBuffer(PixelBuffer& buffer)
{
    if (buffer.format() != PixelBuffer::depthFloat32)
        return;
    buffer.lock();
    float lo = std::numeric_limits<float>::max();
    float hi = -std::numeric_limits<float>::max();
    for (int y = 0; y < buffer.height(); ++y) {
        const float* row = buffer.floatRow(y);
        for (int x = 0; x < buffer.width(); ++x) {
            if (std::isnan(row[x]))
                continue;
            lo = std::min(lo, row[x]);
            hi = std::max(hi, row[x]);
        }
    }
    depthMin = lo;
    depthMax = hi;
    buffer.unlock();
}

// Applies an EXIF orientation. Positive angles turn clockwise, as Qt's y axis points down. In
// cases 5 and 7 the turn comes before the mirroring, and swapping the two would exchange their
// results. Cases 5 to 8 swap width and height; 0, 1 and unknown values return the picture
// unchanged.
QImage PDLDepthData::oriented(const QImage& image, int orientation)
{
    switch (orientation) {
    case 2: return image.mirrored(true, false);
    case 3: return image.transformed(QTransform().rotate(180));
    case 4: return image.mirrored(false, true);
    case 5: return image.transformed(QTransform().rotate(90)).mirrored(true, false);
    case 6: return image.transformed(QTransform().rotate(90));
    case 7: return image.transformed(QTransform().rotate(-90)).mirrored(true, false);
    case 8: return image.transformed(QTransform().rotate(-90));
    default: return image;
    }
}

QImage PDLDepthData::getDepthMap(const QByteArray& data, int orientation)
{
    // Replaced even when nothing is found, so after a failure it is empty, while the focus and
    // range fields keep their previous values.
    depthData = depthDataFromImageData(data);
    if (!depthData)
        return {};
    // Has to precede the normalising, which picks the focus pixel from this field.
    focusRect = getFocusRegion(data);
    pixelFormat = 55;
    // Works on the buffer held by `depthData`, so from here on that too contains 0…1 instead of
    // the original depths.
    normalizePixelBuffer(*depthData->depthDataMap, false);
    return oriented(greyOf(*depthData->depthDataMap), orientation);
}

QImage PDLDepthData::getPortraitEffectsMatte(const QByteArray& data, int orientation)
{
    matteData = portraitEffectsMatteDataFromImageData(data);
    if (!matteData)
        return {};
    focusRect = getFocusRegion(data);
    // A matte has no measured range, so fixed values are set. Inverting below turns matte value
    // 255 into 0, which agrees with a `focusDepth` of 0.
    depthMin = 0;
    depthMax = 1;
    focusDepth = 0;
    return oriented(image_conversions::inverted(greyOf(*matteData->mattingImage)), orientation);
}

// Normalises the caller's buffer in place, with the stretch, and takes the focus point from
// whatever `focusRect` holds at the time; it is not looked up here.
QImage PDLDepthData::getNormalizedDepthMap(DepthData& depth, int orientationCode)
{
    if (!depth.depthDataMap)
        return {};
    pixelFormat = 25;
    normalizePixelBuffer(*depth.depthDataMap, true);
    QImage image = greyOf(*depth.depthDataMap);
    // These codes are not EXIF values: 3 turns the map as EXIF 8 does and 4 as EXIF 6. Code 2
    // mirrors, which the final mirroring cancels, so the map comes out as stored.
    if (orientationCode == 2)
        image = oriented(image, 2);
    else if (orientationCode == 3)
        image = oriented(image, 8);
    else if (orientationCode == 4)
        image = oriented(image, 6);
    // Returned as "up, mirrored".
    return image.mirrored(true, false);
}

QImage PDLDepthData::resizeDepthMap(const QImage& image, float maxOutputSize)
{
    // Written as a negated comparison so that NaN is refused as well.
    if (image.isNull() || !(maxOutputSize > 0))
        return {};
    const int n = int(maxOutputSize);
    // Fits the picture into an n × n square, enlarging smaller ones too: 768 × 576 at 500 becomes
    // 500 × 375.
    return image.scaled(n, n, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QImage PDLDepthData::resizeDepthMapEdgePreserve(const QImage& depth, const QImage& guide)
{
    if (depth.isNull() || guide.isNull())
        return {};
    // With equal sizes there is nothing to bring over, and the map is returned unfiltered in its
    // own format.
    if (depth.size() == guide.size())
        return depth;
    // Guided filter: the depth map brought to the guide's size, then made to
    // follow the guide's edges within a small window.
    const QImage d = depth.convertToFormat(QImage::Format_Grayscale8)
                         .scaled(guide.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage g = guide.convertToFormat(QImage::Format_Grayscale8);
    cv::Mat p, I;
    // The matrix only borrows the picture's pixels for reading; convertTo writes to new float
    // storage scaled to 0…1.
    cv::Mat(d.height(), d.width(), CV_8UC1, const_cast<uchar*>(d.constBits()), size_t(d.bytesPerLine()))
        .convertTo(p, CV_32F, 1.0 / 255);
    cv::Mat(g.height(), g.width(), CV_8UC1, const_cast<uchar*>(g.constBits()), size_t(g.bytesPerLine()))
        .convertTo(I, CV_32F, 1.0 / 255);
    // One percent of the guide's shorter side, at least 2: a 4000 × 3000 guide gives radius 30, a
    // window of 61 × 61.
    const int r = std::max(2, std::min(g.width(), g.height()) / 100);
    const double eps = 1e-3;
    // boxFilter divides by the window's area by default, so this is a local mean; the variance and
    // covariance below depend on that.
    const auto box = [r](const cv::Mat& m) {
        cv::Mat out;
        cv::boxFilter(m, out, CV_32F, cv::Size(2 * r + 1, 2 * r + 1));
        return out;
    };
    const cv::Mat meanI = box(I), meanP = box(p);
    const cv::Mat varI = box(I.mul(I)) - meanI.mul(meanI);
    const cv::Mat covIP = box(I.mul(p)) - meanI.mul(meanP);
    // In each window depth is modelled as a × guide + b. Where the guide varies far more than
    // `eps`, a follows the covariance and the guide's edges show; where it is flat, a goes towards
    // 0 and b towards the mean depth. `eps` also keeps the divisor above zero in flat areas.
    const cv::Mat a = covIP / (varI + eps);
    const cv::Mat b = meanP - a.mul(meanI);
    // Each pixel lies in many windows, so their coefficients are averaged before being applied to
    // the guide.
    cv::Mat q = box(a).mul(I) + box(b);
    QImage out(g.size(), QImage::Format_Grayscale8);
    for (int y = 0; y < q.rows; ++y) {
        const float* s = q.ptr<float>(y);
        uchar* o = out.scanLine(y);
        for (int x = 0; x < q.cols; ++x)
            o[x] = uchar(std::clamp(s[x], 0.0f, 1.0f) * 255.0f + 0.5f);
    }
    return out;
}

QImage PDLDepthData::invertImage(const QImage& image) { return image_conversions::inverted(image); }

// The result is 36 pixels wider and higher than the input, 18 on each side, so it cannot be laid
// over the original without that offset.
QImage PDLDepthData::invertBlurImage(const QImage& image)
{
    if (image.isNull())
        return {};
    return blurGrown(image_conversions::inverted(image));
}

QImage PDLDepthData::grayscaleImage(const QImage& image)
{
    return mapColours(image, [](double* c) {
        // The weights add up to 1, so white stays white. They are applied to the stored values
        // without going through linear light.
        const double l = 0.2125 * c[0] + 0.7154 * c[1] + 0.0721 * c[2];
        c[0] = c[1] = c[2] = l;
    });
}

// Inverts light intensity rather than stored values: 0.5 is about 0.214 in linear light, inverts
// to 0.786 and is stored as about 0.90, where a plain inversion would leave 0.5.
QImage PDLDepthData::invertLinearImage(const QImage& image)
{
    return mapColours(image, [](double* c) {
        for (int i = 0; i < 3; ++i)
            c[i] = toSrgb(1.0 - toLinear(c[i]));
    });
}

// The gamma is applied before the inversion: 0.5 with gamma 2 gives 1 - 0.25 = 0.75.
QImage PDLDepthData::invertImageWithGamma(const QImage& image, float gamma)
{
    return mapColours(image, [gamma](double* c) {
        for (int i = 0; i < 3; ++i)
            c[i] = 1.0 - std::pow(c[i], double(gamma));
    });
}

// Here the inversion comes first and the gamma second, so 0.5 with gamma 2 gives 0.25.
QImage PDLDepthData::invertImageWithGamma2(const QImage& image, float gamma)
{
    return mapColours(image, [gamma](double* c) {
        for (int i = 0; i < 3; ++i)
            c[i] = std::pow(1.0 - c[i], double(gamma));
    });
}

QImage PDLDepthData::createNearFieldDepthMap(const QImage& image)
{
    if (image.isNull())
        return {};
    // Cutting the blur's margin off again keeps the input's size. The edges remain partly
    // transparent, because the blur mixed in the empty surroundings.
    return blurGrown(image).copy(18, 18, image.width(), image.height());
}

QImage PDLDepthData::medianFilter(const QImage& image)
{
    if (image.isNull())
        return {};
    QImage out = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    cv::Mat m = premultipliedMat(out);
    // The clone is an untouched source to read from. The target already has the right size and
    // type, so the result lands directly in the pixels of `out`.
    cv::medianBlur(m.clone(), m, 3);
    return out;
}

// Gives the turn in radians for the pure rotations, with the same signs as `oriented`; mirrored
// and unknown orientations give 0.
float PDLDepthData::radAngleFromImageOrientation(int orientation)
{
    switch (orientation) {
    case 3: return float(M_PI);
    case 6: return float(M_PI / 2);
    case 8: return float(-M_PI / 2);
    default: return 0;
    }
}

float PDLDepthData::fieldOfView(QSizeF viewport, float depthOrientation, float focalLength,
                                QSizeF referenceFrameDimensions, float magnificationFactor)
{
    const float r = float(referenceFrameDimensions.width() / referenceFrameDimensions.height());
    // Folds the angle so that 0 and a half turn both count as upright, while a quarter turn either
    // way does not.
    const float o = std::fmod(std::fabs(depthOrientation), float(M_PI));
    // The pinhole formula across the frame's width: 4000 wide at focal length 2000 and
    // magnification 1 gives 2 · atan(1), or 90°. Focal length and frame must share one unit.
    float fov = 2.0f * std::atan(float(referenceFrameDimensions.width()) / (2.0f * focalLength * magnificationFactor));
    const bool upright = o < 0.0001f;
    // Upright, `c` holds when the viewport is wider in proportion than the frame: 1600 × 900
    // (1.78) against 4:3 (1.33) returns the angle unscaled. For a turned map the viewport's ratio
    // is taken as height over width, and `c` holds when it is below `r`.
    const bool c = upright ? (viewport.width() / viewport.height() > r) : (r > viewport.height() / viewport.width());
    if (upright != c)
        fov *= r;
    if (c)
        return fov;
    // Moves the angle from the viewport's width to its height. The ratio applies to the tangent of
    // the half angle, not to the angle itself.
    return 2.0f * std::atan(float(viewport.height() / viewport.width()) * std::tan(fov / 2.0f));
}

// The difference is measured against the larger magnitude: 100 and 101 differ by 1 / 101, just
// under 0.01, and pass with that range. The equality test comes first because two zeros would
// otherwise give 0 / 0 and compare as different.
bool PDLDepthData::almostEqual(float a, float b, float range)
{
    if (a == b)
        return true;
    const float m = std::fabs(a) < std::fabs(b) ? b : a;
    return std::fabs((a - b) / m) <= range;
}

// What a background load produces: the picture and everything the depth
// reader found, held as values so that the worker shares nothing with the
// object that asked for it.
struct PDLDepthData::LoadedAsset {
    // Null when the photo could not be loaded; `deliver` takes that as the sign of failure.
    QImage image;
    QVariantMap metadata;
    QImage depthMap;   // resized to 500, null without depth
    QImage nearField;
    // The reader's state after reading the depth map, as `getDepthMap` leaves it.
    QRectF focusRect;
    float focusDepth = 0;
    float depthMin = 0;
    float depthMax = 0;
    quint64 pixelFormat = 0;
    QVariantMap depthMetadata;
    std::optional<DepthData> depthData;
};

// Runs on the background queue. A file that cannot be opened or is too large leaves the data
// empty, and the steps below then run on empty data instead of needing an error path of their own.
PDLDepthData::LoadedAsset PDLDepthData::loadAsset(const QString& assetPath, float maxSize)
{
    LoadedAsset loaded;
    QFile file(assetPath);
    QByteArray data;
    // Only a regular file is opened: a pipe would block the open and the read.
    if (QFileInfo(assetPath).isFile() && file.open(QIODevice::ReadOnly) && file.size() <= 512LL * 1024 * 1024)
        data = file.read(file.size());
    // A reader of its own: the fields `getDepthMap` writes are this load's, not the owner's.
    PDLDepthData reader;
    loaded.metadata = reader.metadataFromImageData(data).value_or(QVariantMap());
    const int orientation = loaded.metadata.value(QStringLiteral("Orientation")).toInt();
    // Only pure rotations are passed on. Mirrored orientations, and the 0 that a missing entry
    // gives, become 1, which leaves the depth map unturned.
    const int mapped = orientation == 3 || orientation == 6 || orientation == 8 ? orientation : 1;
    const QImage depthMap = reader.getDepthMap(data, mapped);
    if (heif_container::isHeif(data)) {
        loaded.image = heif_container::primaryImage(data);
    } else {
        loaded.image = platform::decodeImageData(data, platform::ImageDecodeLimits::forPhoto(std::max(1, int(maxSize)))).image;
    }
    if (!loaded.image.isNull()) {
        const int n = std::max(1, int(maxSize));
        // Only shrinks. The HEIF branch decodes at full size, so this is where the limit takes
        // effect for it.
        if (loaded.image.width() > n || loaded.image.height() > n)
            loaded.image = loaded.image.scaled(n, n, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    log(QString::asprintf("XXXXXXXXXXXXXXXXXXXXXXXXXXX    originalImage.size: %f   %f    %ld",
                          double(loaded.image.width()), double(loaded.image.height()), long(mapped)));
    // Without a picture the depth map is dropped as well. The near-field map is made from the
    // reduced map and has the same size.
    if (!loaded.image.isNull() && !depthMap.isNull()) {
        loaded.depthMap = resizeDepthMap(depthMap, 500);
        loaded.nearField = createNearFieldDepthMap(loaded.depthMap);
    }
    loaded.focusRect = reader.focusRect;
    loaded.focusDepth = reader.focusDepth;
    loaded.depthMin = reader.depthMin;
    loaded.depthMax = reader.depthMax;
    loaded.pixelFormat = reader.pixelFormat;
    loaded.depthMetadata = reader.depthMetadata;
    loaded.depthData = reader.depthData;
    return loaded;
}

// Must run on the main thread, as it writes the fields and calls the delegate. A failed load
// returns before any field is changed, so the previous photo's state survives it.
void PDLDepthData::deliver(LoadedAsset loaded)
{
    if (loaded.image.isNull()) {
        if (alertPresenter)
            alertPresenter(QStringLiteral("Cannot Load Photo"),
                           QStringLiteral("Try changing Settings->Photos to 'Download and Keep Originals'."),
                           QStringLiteral("OK"));
        return;
    }
    // The reader's fields change here, on the main thread, as a `getDepthMap`
    // call would have changed them (a photo without depth leaves the focus as it was).
    if (loaded.depthData) {
        focusRect = loaded.focusRect;
        focusDepth = loaded.focusDepth;
        depthMin = loaded.depthMin;
        depthMax = loaded.depthMax;
        pixelFormat = loaded.pixelFormat;
    }
    // These two are replaced even for a photo without depth, which clears what the previous photo
    // left.
    depthMetadata = loaded.depthMetadata;
    depthData = std::move(loaded.depthData);
    // The fields are already up to date here, so they can be read even when no delegate is set.
    if (!delegate)
        return;
    // The choice rests on the finished map, and exactly one of the two calls is made. The focus
    // rectangle's top-left is passed as the focus point because it holds the region's centre.
    if (loaded.depthMap.isNull())
        delegate->singleImageSelected(loaded.image, loaded.metadata, true);
    else
        // A photo with depth is delivered too, with its depth map.
        delegate->setNewImage(loaded.image, loaded.depthMap, loaded.focusRect.topLeft(), loaded.focusDepth,
                              loaded.nearField);
}

// Returns at once; the outcome arrives later through the delegate or the alert. An empty path is
// only logged and triggers neither. An earlier load is not cancelled, so each one that finishes
// posts its own delivery.
void PDLDepthData::returnAsset(const QString& assetPath, float maxSize)
{
    if (assetPath.isEmpty()) {
        log(QStringLiteral("asset is nil"));
        return;
    }
    // The worker holds no pointer to this object: it loads into a value and
    // hands that to the main thread, which looks the object up through the
    // weak anchor (gone when the owner destroyed it meanwhile).
    std::weak_ptr<PDLDepthData*> weak = self_;
    platform::Dispatch::global([weak, assetPath, maxSize] {
        LoadedAsset loaded = loadAsset(assetPath, maxSize);
        // The lambda is mutable so that the loaded pictures can be moved on to `deliver` instead
        // of being copied.
        platform::Dispatch::main([weak, loaded = std::move(loaded)]() mutable {
            if (auto self = weak.lock())
                (*self)->deliver(std::move(loaded));
        });
    });
}
