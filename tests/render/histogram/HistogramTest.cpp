// Histogram counts, the channel curve, the drawn group and equalisation.
#include "render/histogram/Equalization.h"
#include "render/histogram/Histogram.h"
#include "render/histogram/HistogramChannel.h"
#include "render/histogram/HistogramView.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>
#include <gtest/gtest.h>
#include <algorithm>
#include <numeric>

namespace {

quint64 total(const HistogramBins& b) { return std::accumulate(b.begin(), b.end(), quint64(0)); }

TEST(Histogram, SolidColourFillsOneBinPerChannel)
{
    QImage image(7, 5, QImage::Format_ARGB32);
    image.fill(QColor(10, 200, 255));
    const auto h = histogram(image);
    ASSERT_TRUE(h);
    ASSERT_EQ(h->red.size(), 256);
    EXPECT_EQ(h->red[10], 35u);
    EXPECT_EQ(h->green[200], 35u);
    EXPECT_EQ(h->blue[255], 35u);
    EXPECT_EQ(total(h->red), 35u);
    EXPECT_EQ(total(h->green), 35u);
    EXPECT_EQ(total(h->blue), 35u);
}

TEST(Histogram, TwoColoursAndTransparentPixelsCountPremultiplied)
{
    QImage image(4, 2, QImage::Format_ARGB32);
    image.fill(QColor(255, 0, 0));
    for (int x = 0; x < 4; ++x)
        image.setPixel(x, 1, qRgba(0, 0, 255, 255));
    image.setPixel(0, 0, qRgba(90, 90, 90, 0)); // fully transparent: counts as 0 everywhere
    const auto h = histogram(image);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->red[255], 3u);
    EXPECT_EQ(h->red[0], 5u);
    EXPECT_EQ(h->green[0], 8u);
    EXPECT_EQ(h->blue[255], 4u);
    EXPECT_EQ(h->blue[0], 4u);
}

TEST(Histogram, NullImageHasNoHistogram) { EXPECT_FALSE(histogram(QImage())); }

TEST(HistogramChannel, SolidChannelPeaksAtScaledHeightAndStopsOneBinShort)
{
    struct Row { double scale; double peakY; };
    for (const Row& row : {Row{1.0, 0.0}, Row{0.5, 50.0}}) {
        HistogramBins bins(256, 0);
        bins[128] = 99;
        const HistogramChannel channel{bins, row.scale};
        const auto pts = channel.points(512, 100);
        ASSERT_EQ(pts.size(), 256);
        EXPECT_DOUBLE_EQ(pts[128].y(), row.peakY) << row.scale;
        EXPECT_DOUBLE_EQ(pts[0].y(), 100.0);
        EXPECT_DOUBLE_EQ(pts[255].x(), 255.0 / 256.0 * 512);
        const QPainterPath path = channel.path(QRectF(0, 0, 512, 100));
        // The fill closes along the bottom to the right edge.
        EXPECT_DOUBLE_EQ(path.boundingRect().right(), 512.0);
        EXPECT_NEAR(path.boundingRect().top(), row.peakY, 1.0);
        EXPECT_TRUE(path.contains(QPointF(256, 99)));
        EXPECT_FALSE(path.contains(QPointF(20, 50)));
    }
}

TEST(HistogramChannel, CurveControlPointsFollowTheSmoothingRule)
{
    const QList<QPointF> pts = {{0, 0}, {3, 3}, {6, 0}};
    QPainterPath path;
    HistogramChannel::addSmoothCurve(path, pts);
    // moveTo + two cubic segments of three elements each.
    ASSERT_EQ(path.elementCount(), 7);
    const double k = 1.0 / 6.0;
    EXPECT_DOUBLE_EQ(path.elementAt(1).x, 0 + 3 * k);      // p0 + (p1 − p0)·s/2
    EXPECT_DOUBLE_EQ(path.elementAt(2).x, 3 - 6 * k);      // p1 − (p2 − p0)·s/2
    EXPECT_DOUBLE_EQ(path.elementAt(2).y, 3 - 0 * k);
    EXPECT_DOUBLE_EQ(path.elementAt(4).x, 3 + 6 * k);      // p1 + (p2 − p0)·s/2
    EXPECT_DOUBLE_EQ(path.elementAt(5).x, 6 - 3 * k);      // p2 − (p2 − p1)·s/2
    QPainterPath empty;
    HistogramChannel::addSmoothCurve(empty, {});
    EXPECT_TRUE(empty.isEmpty());
}

TEST(HistogramView, ChannelsAddUpTowardsWhiteWhereTheyOverlap)
{
    QImage grey(16, 16, QImage::Format_RGB32);
    grey.fill(QColor(128, 128, 128));
    const QImage group = HistogramView{grey, 1.0, 1.0}.renderGroup(QSize(256, 100));
    ASSERT_FALSE(group.isNull());
    // All three channels peak at bin 128: under the peak the screen blend gives white.
    const QColor under = group.pixelColor(128, 90);
    EXPECT_GT(under.red(), 190);
    EXPECT_EQ(under.green(), under.red());
    EXPECT_EQ(under.blue(), under.red());
    // Far from the peak nothing is drawn.
    EXPECT_EQ(group.pixelColor(20, 10).alpha(), 0);
    const HistogramView empty{QImage(), 0.75, 1.0};
    EXPECT_TRUE(empty.renderGroup(QSize(10, 10)).isNull());
}

// The group drawn the slow way: each channel's outline path filled with
// antialiasing, screen-blended at the opacity.
QImage paintedGroup(const ImageHistogram& counts, const QSize& size, double opacity)
{
    QImage group(size, QImage::Format_ARGB32_Premultiplied);
    group.fill(Qt::transparent);
    QPainter p(&group);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setOpacity(opacity);
    p.setCompositionMode(QPainter::CompositionMode_Screen);
    const std::pair<const HistogramBins*, QColor> channels[] = {
        {&counts.red, Qt::red}, {&counts.green, Qt::green}, {&counts.blue, Qt::blue}};
    for (const auto& [bins, colour] : channels) {
        p.setBrush(colour);
        p.drawPath(HistogramChannel{*bins, 1.0}.path(QRectF(QPointF(0, 0), QSizeF(size))));
    }
    return group;
}

TEST(HistogramView, TheDrawnGroupMatchesTheFilledOutlinesOfTheChannels)
{
    // A picture with smooth ramps and spikes in every channel.
    QImage picture(300, 200, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb((x * 255) / 299, (y % 7 == 0) ? 40 : (x + y) % 256, (x * y) % 97 + 120));
    const auto counts = histogram(picture);
    ASSERT_TRUE(counts);
    for (const QSize size : {QSize(256, 100), QSize(331, 87)}) {
        SCOPED_TRACE(size.width());
        const QImage fast = renderHistogramGroup(*counts, size, 0.75, 1.0);
        const QImage slow = paintedGroup(*counts, size, 0.75);
        ASSERT_EQ(fast.size(), slow.size());
        double total = 0;
        int far = 0;
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                const QRgb a = fast.pixel(x, y), b = slow.pixel(x, y);
                const int d = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                        std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
                total += d;
                far += d > 96;
            }
        // Only edge pixels differ (the picture has a spike in most columns),
        // and only a little on average.
        EXPECT_LT(total / (size.width() * size.height()), 3.0);
        EXPECT_LT(far, size.width() / 4);
    }
}

TEST(Equalization, StretchesEachChannelToTheFullRangeAndKeepsSize)
{
    QImage image(32, 8, QImage::Format_ARGB32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 32; ++x)
            image.setPixel(x, y, qRgba(100 + x, 50 + x / 2, 60, 255));
    const QImage out = equalizeImage(image);
    ASSERT_EQ(out.size(), image.size());
    int minR = 255, maxR = 0;
    for (int x = 0; x < 32; ++x) {
        minR = std::min(minR, qRed(out.pixel(x, 0)));
        maxR = std::max(maxR, qRed(out.pixel(x, 0)));
    }
    EXPECT_EQ(minR, 0);
    EXPECT_EQ(maxR, 255);
    // Order is kept: equalisation is monotonic.
    EXPECT_LT(qRed(out.pixel(3, 0)), qRed(out.pixel(20, 0)));
    EXPECT_EQ(qAlpha(out.pixel(5, 5)), 255);
    EXPECT_TRUE(equalizeImage(QImage()).isNull());
}

} // namespace
