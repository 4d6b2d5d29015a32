// Histogram counting. Pixels are converted to 8-bit RGBA with premultiplied
// alpha, so a fully transparent pixel counts in bin 0 of every colour channel.
#include "render/histogram/Histogram.h"

#include "platform/log/Log.h"
#include "render/ParallelBands.h"

#include <QImage>
#include <algorithm>
#include <array>
#include <vector>
#include <new>

namespace {

enum HistogramError : int { noError = 0, memoryAllocationError = -21771 };

// Expects four bytes per pixel in red, green, blue, alpha order. Afterwards the bins of each
// channel add up to width times height. Alpha is counted as well, but histogram() does not return
// it.
int countChannels(const QImage& rgba, std::array<HistogramBins, 4>& bins)
{
    try {
        for (auto& b : bins)
            b = HistogramBins(256, 0);
    } catch (const std::bad_alloc&) {
        return memoryAllocationError;
    }
    // Taken only after the lists have been assigned, since the assignment replaces their storage.
    // Raw pointers also spare the inner loop QList's check for shared data on each increment.
    quint64* r = bins[0].data();
    quint64* g = bins[1].data();
    quint64* b = bins[2].data();
    quint64* a = bins[3].data();
    const int w = rgba.width();
    for (int y = 0; y < rgba.height(); ++y) {
        const uchar* p = rgba.constScanLine(y);
        for (int x = 0; x < w; ++x, p += 4) {
            ++r[p[0]];
            ++g[p[1]];
            ++b[p[2]];
            ++a[p[3]];
        }
    }
    return noError;
}

} // namespace

std::optional<ImageHistogram> histogram(const QImage& image)
{
    if (image.isNull())
        return std::nullopt;
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    if (rgba.isNull())
        return std::nullopt;
    std::array<HistogramBins, 4> bins;
    const int error = countChannels(rgba, bins);
    if (error != noError) {
        platform::platformLog(QStringLiteral("Error calculating histogram: %1").arg(error));
        return std::nullopt;
    }
    return ImageHistogram{bins[0], bins[1], bins[2]};
}

namespace {

// These formats store a pixel as one 32-bit QRgb, so a scan line can be read as an array of QRgb
// without converting the picture first.
bool sampledDirectly(QImage::Format format)
{
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
           format == QImage::Format_ARGB32_Premultiplied;
}

// The source column of each column of the reduced grid (the pixel nearest
// the middle of its cell), and likewise for a row.
std::vector<int> sampleColumns(int sourceWidth, int width)
{
    std::vector<int> columns(static_cast<size_t>(width));
    // For 1000 source columns reduced to 4 this gives 125, 375, 625 and 875. The result stays
    // below sourceWidth, and with equal widths it is x itself, so each pixel is taken once. The
    // 64-bit product cannot overflow for large pictures.
    for (int x = 0; x < width; ++x)
        columns[size_t(x)] = int((2 * qint64(x) + 1) * sourceWidth / (2 * qint64(width)));
    return columns;
}

// Same formula as sampleColumns, worked out per row so that a band can start at any row by itself.
int sampleRow(int y, int sourceHeight, int height)
{
    return int((2 * qint64(y) + 1) * sourceHeight / (2 * qint64(height)));
}

// With a limit of 512, a 6000 by 4000 picture becomes 512 by 341. A 5000 by 3 strip would scale to
// a height of 0, so each side is kept at 1 or more and the strip still has a row to count.
QSize sampleSize(const QSize& size, int maxSide)
{
    if (size.width() <= maxSide && size.height() <= maxSide)
        return size;
    return size.scaled(maxSide, maxSide, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

constexpr int kBandRows = 16;

} // namespace

std::optional<ImageHistogram> sampledHistogram(const QImage& image, int maxSide)
{
    if (image.isNull() || maxSide < 1)
        return std::nullopt;
    // Other formats go through a real copy. If that copy fails it is a null image, which
    // histogram() answers with no histogram.
    if (!sampledDirectly(image.format()))
        return histogram(histogramSample(image, maxSide));
    const QSize size = sampleSize(image.size(), maxSide);
    const std::vector<int> columns = sampleColumns(image.width(), size.width());
    // Only this format holds colours not yet multiplied by alpha. Multiplying them keeps the
    // counts in line with histogram(): white with alpha 128 counts in bin 128 of each colour.
    const bool premultiply = image.format() == QImage::Format_ARGB32;
    const int rows = size.height(), h = image.height();
    // Bins per worker, summed at the end.
    std::vector<std::array<quint64, 768>> bins(size_t(bandWorkerCount(0)));
    for (auto& b : bins)
        b.fill(0);
    // The band count is rounded up: 341 rows make 22 bands, the last with 5 rows. Increments take
    // no lock, which relies on two bands running at once never having the same worker index. The
    // worker argument 0 must match the one given to bandWorkerCount above, as that call sizes the
    // bins.
    parallelBands((rows + kBandRows - 1) / kBandRows, 0, [&](int band, int worker) {
        quint64* r = bins[size_t(worker)].data();
        quint64* g = r + 256;
        quint64* b = r + 512;
        // The upper limit is cut to the row count because the last band may be short.
        for (int y = band * kBandRows; y < std::min(rows, (band + 1) * kBandRows); ++y) {
            const QRgb* in = reinterpret_cast<const QRgb*>(image.constScanLine(sampleRow(y, h, rows)));
            for (const int x : columns) {
                QRgb p = in[x];
                if (premultiply)
                    p = qPremultiply(p);
                ++r[qRed(p)];
                ++g[qGreen(p)];
                ++b[qBlue(p)];
            }
        }
    });
    ImageHistogram counts{HistogramBins(256, 0), HistogramBins(256, 0), HistogramBins(256, 0)};
    for (const auto& b : bins)
        for (int k = 0; k < 256; ++k) {
            counts.red[k] += b[size_t(k)];
            counts.green[k] += b[size_t(256 + k)];
            counts.blue[k] += b[size_t(512 + k)];
        }
    return counts;
}

QImage histogramSample(const QImage& image, int maxSide)
{
    if (image.isNull() || maxSide < 1)
        return {};
    const QSize size = sampleSize(image.size(), maxSide);
    // Nothing to reduce, so the image is returned as it is, in whatever format it has.
    if (size == image.size())
        return image;
    if (!sampledDirectly(image.format()))
        return image.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    // Keeps the source format and copies pixels unchanged; premultiplying is left to the
    // conversion in histogram().
    QImage sample(size, image.format());
    if (sample.isNull())
        return {};
    const std::vector<int> columns = sampleColumns(image.width(), size.width());
    for (int y = 0; y < size.height(); ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(image.constScanLine(sampleRow(y, image.height(), size.height())));
        QRgb* out = reinterpret_cast<QRgb*>(sample.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            out[x] = in[columns[size_t(x)]];
    }
    return sample;
}
