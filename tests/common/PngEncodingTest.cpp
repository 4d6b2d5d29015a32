// PNG bytes read back by Qt's decoder: every supported format round-trips
// pixel for pixel, across the strip boundaries of large images; formats the
// writer leaves to Qt still round-trip; a null image gives no bytes.
#include "common/PngEncoding.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

// Noise with flat patches, so every row filter gets chosen somewhere and
// strips hold both compressible and incompressible runs.
QImage patterned(int width, int height, QImage::Format format, quint32 seed)
{
    QImage image(width, height, QImage::Format_ARGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool flat = ((x / 37) + (y / 23)) % 3 == 0;
            const QRgb noise = random.generate();
            const int alpha = (x * 7 + y * 3) % 256;
            image.setPixel(x, y, flat ? qRgba(x % 256, y % 256, 90, 255)
                                      : qRgba(qRed(noise), qGreen(noise), qBlue(noise), alpha));
        }
    return image.convertToFormat(format);
}

QImage decoded(const QByteArray& bytes)
{
    QImage image;
    image.loadFromData(bytes, "PNG");
    return image;
}

// The pixels as straight 8-bit ARGB, for comparing across formats.
QImage straight(const QImage& image)
{
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
}

TEST(PngEncodingTest, RoundTripsEveryFormatPixelForPixel)
{
    struct Case {
        QImage::Format format;
        QSize size;
    };
    // 1000 x 1000 ARGB is the size of an element's mask and spans several
    // strips; 1 x 1 and one long row are the edges.
    const Case cases[] = {
        {QImage::Format_ARGB32, {1000, 1000}},
        {QImage::Format_ARGB32_Premultiplied, {300, 200}},
        {QImage::Format_RGB32, {640, 900}},
        {QImage::Format_RGB888, {33, 17}},
        {QImage::Format_RGBA8888, {129, 65}},
        {QImage::Format_Grayscale8, {1200, 800}},
        {QImage::Format_ARGB32, {1, 1}},
        {QImage::Format_RGB32, {4000, 1}},
        {QImage::Format_Indexed8, {50, 40}},
        {QImage::Format_Mono, {70, 30}},
    };
    quint32 seed = 1;
    for (const Case& c : cases) {
        const QImage source = patterned(c.size.width(), c.size.height(), c.format, seed++);
        const QByteArray bytes = pngBytes(source);
        ASSERT_FALSE(bytes.isEmpty()) << int(c.format);
        const QImage back = decoded(bytes);
        ASSERT_FALSE(back.isNull()) << int(c.format);
        ASSERT_EQ(back.size(), source.size()) << int(c.format);
        EXPECT_EQ(back.hasAlphaChannel(), source.hasAlphaChannel()) << int(c.format);
        if (c.format == QImage::Format_Grayscale8) {
            EXPECT_EQ(back.format(), QImage::Format_Grayscale8);
        }
        const QImage expected = straight(source);
        const QImage actual = straight(back).convertToFormat(expected.format());
        int differing = 0;
        for (int y = 0; y < expected.height(); ++y)
            for (int x = 0; x < expected.width(); ++x)
                differing += expected.pixel(x, y) != actual.pixel(x, y);
        EXPECT_EQ(differing, 0) << "format " << int(c.format) << " " << c.size.width() << "x" << c.size.height();
    }
}

TEST(PngEncodingTest, FlatMaskCompressesAndNullGivesNothing)
{
    QImage mask(1000, 1000, QImage::Format_ARGB32);
    mask.fill(Qt::white);
    const QByteArray bytes = pngBytes(mask);
    EXPECT_LT(bytes.size(), 40 * 1024); // 4 MB of one colour
    EXPECT_EQ(decoded(bytes).pixel(999, 999), qRgba(255, 255, 255, 255));
    EXPECT_TRUE(pngBytes(QImage()).isEmpty());
}

} // namespace
