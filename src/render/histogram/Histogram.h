// Counting the red, green and blue values of an image: 256 bins per channel
// over the image's pixels as 8-bit premultiplied RGBA.
#pragma once
#include <QList>
#include <optional>

class QImage;

using HistogramBins = QList<quint64>;

struct ImageHistogram {
    HistogramBins red;
    HistogramBins green;
    HistogramBins blue;
};

// The histogram of `image`, or nothing when the image cannot be converted or
// counted. A counting failure is logged ("Error calculating histogram: " and
// a code) and reported as no histogram; it never stops the program.
std::optional<ImageHistogram> histogram(const QImage& image);

// The longest side of the copy that a histogram refresh counts.
inline constexpr int histogramSampleSide = 512;
// A copy of `image` whose longer side is at most `maxSide` pixels, taking
// the nearest pixel at even steps: the counts of a photograph need no
// filtering, and the copy costs its own size rather than the original's.
// `image` itself when it is no larger; a null image for a null one.
QImage histogramSample(const QImage& image, int maxSide = histogramSampleSide);
// The histogram of that copy, counted straight from `image` (rows in
// parallel, no copy made) for 32-bit pictures; the same counts as
// histogram(histogramSample(image, maxSide)).
std::optional<ImageHistogram> sampledHistogram(const QImage& image, int maxSide = histogramSampleSide);
