// The whole histogram: the red, green and blue channel shapes drawn over
// each other in their colours with the screen blend mode, so that overlaps
// add up towards white. Widget-free: the adjustments panel hosts it and calls
// `paint` with its own rectangle. Nothing is cached; every paint counts the
// image afresh. A view that counts once per refresh draws its counts with
// `paintHistogram` instead.
#pragma once
#include "render/histogram/Histogram.h"

#include <QImage>

class QPainter;
class QRectF;

struct HistogramView {
    QImage image;                 // the picture to measure
    double channelOpacity = 1.0;  // opacity of the drawn channels
    double scale = 1.0;           // vertical scale of every channel curve

    // The three channels as one offscreen group of the given size (transparent
    // where nothing is drawn); a null image when there is no histogram.
    QImage renderGroup(const QSize& size) const;
    // Draws the group into `rect`; draws nothing when there is no histogram.
    void paint(QPainter& painter, const QRectF& rect) const;
};

// The three channels of `counts` as one offscreen group of `size`, drawn as
// HistogramView draws them; a null image for an empty size.
QImage renderHistogramGroup(const ImageHistogram& counts, const QSize& size, double channelOpacity, double scale);
// Draws the group of `counts` into `rect`.
void paintHistogram(QPainter& painter, const QRectF& rect, const ImageHistogram& counts, double channelOpacity,
                    double scale);
