// The whole histogram: the red, green and blue channel shapes drawn over
// each other in their colours with the screen blend mode, so that overlaps
// add up towards white. Widget-free: the adjustments panel hosts it and calls
// `paint` with its own rectangle. Nothing is cached; every paint counts the
// image afresh.
#pragma once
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
