// Histogram counting. Pixels are converted to 8-bit RGBA with premultiplied
// alpha, so a fully transparent pixel counts in bin 0 of every colour channel.
#include "render/histogram/Histogram.h"

#include "platform/log/Log.h"

#include <QImage>
#include <array>
#include <new>

namespace {

enum HistogramError : int { noError = 0, memoryAllocationError = -21771 };

int countChannels(const QImage& rgba, std::array<HistogramBins, 4>& bins)
{
    try {
        for (auto& b : bins)
            b = HistogramBins(256, 0);
    } catch (const std::bad_alloc&) {
        return memoryAllocationError;
    }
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

QImage histogramSample(const QImage& image, int maxSide)
{
    if (image.isNull() || maxSide < 1)
        return {};
    if (image.width() <= maxSide && image.height() <= maxSide)
        return image;
    return image.scaled(QSize(maxSide, maxSide), Qt::KeepAspectRatio, Qt::FastTransformation);
}
