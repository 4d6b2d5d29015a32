// Resizing, padding, fitting, filtering and packaging of images.
#include "common/CloudAsset.h"
#include "common/ImageHelpers.h"
#include "platform/Services.h"
#include "platform/files/Folders.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Checks the image helpers on flat pictures, where the outcome can be read from the size and from
// where the opaque pixels land. solid() makes the input and opaqueBounds() measures the output;
// for the placing helpers, the draw rectangle is also compared as plain numbers, which shows
// offsets outside the canvas that the pixels cannot. The last test writes real files into the
// documents folder of a test environment and follows them until their assets are gone.
QImage solid(int w, int h, QColor c = Qt::red, QImage::Format f = QImage::Format_ARGB32_Premultiplied)
{
    QImage img(w, h, f);
    img.fill(c);
    return img;
}

// Bounding box of the pixels with some alpha.
QRect opaqueBounds(const QImage& image)
{
    // Joining a null QRect with a one-pixel rectangle gives that rectangle, so the box starts at
    // the first hit, and an image with no hit returns a null box. The threshold of 128 keeps faint
    // edge pixels from smooth scaling out of the box.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 128)
                box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace

TEST(ImageHelpersTest, ScaledDownAndFitted)
{
    const QImage small = solid(800, 600);
    // Equal cache keys mean that the two images share their pixel data: one already within the
    // limit is handed back without a copy.
    EXPECT_EQ(scaledDown(small, 1024).cacheKey(), small.cacheKey());
    const QImage big = scaledDown(solid(2048, 1024), 1024);
    EXPECT_EQ(big.size(), QSize(1024, 512));
    EXPECT_EQ(big.devicePixelRatio(), 1.0);

    // The factor is 1024 / 1000, and 333 * 1.024 is 340.99; the height is cut to 340, not rounded.
    EXPECT_EQ(aspectFitted(solid(1000, 333), QRectF(0, 0, 1024, 1024).size()).size(), QSize(1024, 340));
    // At scale 2 the point size is what fits; pixels follow the scale.
    QImage retina = solid(400, 200);
    // 400 x 200 pixels at ratio 2 are 200 x 100 points. Fitting halves that to 100 x 50 points,
    // which are again 200 x 100 pixels.
    retina.setDevicePixelRatio(2);
    const QImage fitted = aspectFitted(retina, QSizeF(100, 100));
    EXPECT_EQ(fitted.deviceIndependentSize(), QSizeF(100, 50));
    EXPECT_EQ(fitted.size(), QSize(200, 100));
}

TEST(ImageHelpersTest, FilledPaddedAndResizedPlaceTheImage)
{
    // Filling takes the larger of 100 / 200 and 100 / 100, so the image keeps its scale and the
    // surplus width is cut off.
    const QImage filled = aspectFilled(solid(200, 100), QSizeF(100, 100));
    EXPECT_EQ(filled.size(), QSize(100, 100));
    EXPECT_EQ(opaqueBounds(filled), QRect(0, 0, 100, 100));

    // The margins are given as top, left, bottom, right: the width is 20 + 100 + 40, the height 10
    // + 50 + 30, and the image starts at x 20, y 10.
    const QImage pad = padded(solid(100, 50), 10, 20, 30, 40);
    EXPECT_EQ(pad.size(), QSize(160, 90));
    EXPECT_EQ(opaqueBounds(pad), QRect(20, 10, 100, 50));

    struct Case {
        QSize image;
        bool fit;
        QRectF rect;
    };
    // An image wider than tall is not centred vertically: its top edge starts a little above the
    // middle, so the 500 high one runs from 456 to 956. Tall and square images get no such shift,
    // and a small one is scaled up to fit. Without fit the image covers the target, here with x at
    // (1000 - 2000) / 2 = -500.
    const QList<Case> cases = {
        {{1000, 200}, true, {0, 390, 1000, 200}}, // 500 - 22 * 1000 / 200
        {{1000, 500}, true, {0, 456, 1000, 500}}, // 500 - 22 * 1000 / 500
        {{200, 1000}, true, {400, 0, 200, 1000}},
        {{500, 500}, true, {0, 0, 1000, 1000}},
        {{2000, 1000}, false, {-500, 478, 2000, 1000}}, // 500 - 22 * 1000 / 1000
    };
    for (const auto& c : cases)
        EXPECT_EQ(resizedDrawRect(c.image, QSizeF(1000, 1000), c.fit), c.rect) << c.image.width();
    const QImage placed = resized(solid(1000, 200), QSizeF(1000, 1000), true);
    EXPECT_EQ(placed.size(), QSize(1000, 1000));
    EXPECT_EQ(opaqueBounds(placed), QRect(0, 390, 1000, 200));
}

TEST(ImageHelpersTest, ScalingAndCroppingKeepsTheMiddle)
{
    struct Case {
        QSizeF image, target;
        QRectF rect;
    };
    // The larger of the two factors is used, so the target is covered and the surplus is split
    // between both sides. For 600 x 400 that is 300 / 400 = 0.75, giving 450 x 300 and x = (300 -
    // 450) / 2 = -75. The rounded width also sets the offset: (300 - 301) / 2 = -0.5.
    const QList<Case> cases = {
        {{600, 400}, {300, 300}, {-75, 0, 450, 300}},
        {{400, 600}, {300, 300}, {0, -75, 300, 450}},
        {{1001, 1000}, {300, 300}, {-0.5, 0, 301, 300}}, // 300.3 rounds up to 301
        {{300, 300}, {300, 300}, {0, 0, 300, 300}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(scaledAndCroppedDrawRect(c.image, c.target), c.rect) << c.image.width();
    EXPECT_EQ(imageByScalingAndCroppingForSize(solid(600, 400), QSizeF(300, 300)).size(), QSize(300, 300));
    EXPECT_TRUE(imageByScalingAndCroppingForSize(QImage(), QSizeF(300, 300)).isNull());
}

TEST(ImageHelpersTest, BitmapsAndFilters)
{
    // solid() makes a colour image by default, and that is refused with a null image; the
    // Grayscale8 ones below are accepted.
    EXPECT_TRUE(resizedBitmap(solid(10, 10), 20, 20).isNull());
    // Fractional sides are cut off, not rounded: 33.9 becomes 33.
    const QImage mask = resizedBitmap(solid(10, 10, QColor(77, 77, 77), QImage::Format_Grayscale8), 33.9, 12.2);
    EXPECT_EQ(mask.size(), QSize(33, 12));
    EXPECT_EQ(mask.format(), QImage::Format_Grayscale8);
    // A side that is infinite or zero gives a null image.
    EXPECT_TRUE(resizedBitmap(solid(10, 10, Qt::gray, QImage::Format_Grayscale8), qInf(), 10).isNull());
    EXPECT_TRUE(resizedBitmap(solid(10, 10, Qt::gray, QImage::Format_Grayscale8), 0, 10).isNull());

    const QImage inv = inverted(solid(3, 1, QColor(10, 200, 30)));
    EXPECT_EQ(inv.pixelColor(0, 0), QColor(245, 55, 225));

    QImage dot = solid(21, 21, Qt::black, QImage::Format_ARGB32);
    dot.setPixelColor(10, 10, Qt::white);
    // The blur moves light from the centre to its neighbours, so a pixel two steps away gains some
    // and the centre loses some, while the size stays the same.
    const QImage soft = blurred(dot, 3);
    EXPECT_EQ(soft.size(), dot.size());
    EXPECT_GT(qRed(soft.pixel(12, 10)), 0);
    EXPECT_LT(qRed(soft.pixel(10, 10)), 255);
    EXPECT_EQ(blurred(QImage(), 3).isNull(), true);

    const QImage twice = lanczosScaled(solid(10, 6, Qt::blue), 2);
    EXPECT_EQ(twice.size(), QSize(20, 12));
    EXPECT_EQ(twice.pixelColor(10, 6), QColor(Qt::blue));
    const QImage source = solid(4, 4);
    // A factor that is not usable returns the source itself, still sharing its data.
    EXPECT_EQ(lanczosScaled(source, -1).cacheKey(), source.cacheKey());

    // The lengths are passed explicitly because the JPEG samples end in a zero byte, where a plain
    // C string would stop. The first four PNG bytes alone are not enough, and the fourth JPEG byte
    // must be E0; E1 is refused.
    EXPECT_TRUE(isPNG(QByteArray("\x89PNG\r\n", 6)));
    EXPECT_FALSE(isPNG(QByteArray("\x89PNG", 4)));
    EXPECT_TRUE(isJPG(QByteArray("\xFF\xD8\xFF\xE0\x00", 5)));
    EXPECT_FALSE(isJPG(QByteArray("\xFF\xD8\xFF\xE1\x00", 5)));
}

TEST(ImageHelpersTest, CloudAssetsOwnTheirFiles)
{
    testing_support::ScopedServices env;
    const QString documents = env.services().folders().documents();
    ASSERT_TRUE(QDir().mkpath(documents));
    // Declared outside the block so that the path can still be checked after the assets are
    // destroyed.
    QString firstPath;
    {
        auto first = makeCloudAsset(solid(8, 8, Qt::green));
        // The same picture again must get a file of its own, or destroying one asset would take
        // the other's file with it.
        auto second = makeCloudAsset(solid(8, 8, Qt::green));
        ASSERT_TRUE(first && second);
        firstPath = first->fileURL();
        EXPECT_TRUE(QFileInfo(firstPath).fileName().startsWith("asset#"));
        EXPECT_NE(firstPath, second->fileURL());
        EXPECT_TRUE(QFile::exists(firstPath));
        QFile f(firstPath);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_TRUE(f.read(3).startsWith("\xFF\xD8\xFF"));
        // The folder part of a given name does not take the file out of the documents folder.
        auto named = makeCloudAsset(solid(8, 8), QString("../escape.jpg"));
        ASSERT_TRUE(named);
        EXPECT_EQ(QFileInfo(named->fileURL()).absolutePath(), QFileInfo(documents).absoluteFilePath());
    }
    EXPECT_FALSE(QFile::exists(firstPath));        // removed with the asset
    EXPECT_EQ(makeCloudAsset(QImage()), nullptr);  // nothing written, no asset
}
