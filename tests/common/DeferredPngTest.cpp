// A picture held for later encoding: the bytes are those of the picture,
// made once however many copies or threads ask, and the picture is let go
// once they exist; bytes given at the start are kept as they are.
#include "common/DeferredPng.h"

#include "common/PngEncoding.h"

#include <QtConcurrent/QtConcurrentMap>

#include <gtest/gtest.h>

#include <vector>

namespace {

QImage mask(int side)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            image.setPixel(x, y, qPremultiply(qRgba(255, 0, 0, (x * 3 + y) % 256)));
    return image;
}

QImage decoded(const QByteArray& bytes)
{
    QImage image;
    image.loadFromData(bytes, "PNG");
    return image;
}

} // namespace

TEST(DeferredPngTest, HeldPictureEncodesOnceForEveryCopyAndIsThenLetGo)
{
    const QImage picture = mask(300);
    const DeferredPng held = DeferredPng::fromImage(picture);
    const DeferredPng copy = held;
    EXPECT_FALSE(held.isEmpty());
    EXPECT_EQ(held.heldImage(), picture); // nothing encoded yet: the picture itself

    const QByteArray& bytes = copy.bytes();
    EXPECT_EQ(bytes, pngBytes(picture));
    EXPECT_EQ(held.bytes().constData(), bytes.constData()); // one encoding, shared
    EXPECT_TRUE(held.heldImage().isNull());
    EXPECT_EQ(decoded(held).convertToFormat(QImage::Format_ARGB32),
              picture.convertToFormat(QImage::Format_ARGB32));
}

TEST(DeferredPngTest, ThreadsAskingAtOnceGetOneEncoding)
{
    const DeferredPng held = DeferredPng::fromImage(mask(600));
    std::vector<DeferredPng> copies(16, held);
    const QList<const char*> data = QtConcurrent::blockingMapped<QList<const char*>>(
        copies, [](const DeferredPng& png) { return png.bytes().constData(); });
    for (const char* pointer : data)
        EXPECT_EQ(pointer, data.front());
    EXPECT_FALSE(held.bytes().isEmpty());
}

TEST(DeferredPngTest, BytesAndEmptinessAsGiven)
{
    const DeferredPng none;
    EXPECT_TRUE(none.isEmpty());
    EXPECT_TRUE(none.bytes().isEmpty());
    EXPECT_TRUE(DeferredPng::fromImage(QImage()).isEmpty());
    EXPECT_TRUE(DeferredPng(QByteArray()).isEmpty());

    const QByteArray stored("not even a picture");
    DeferredPng png = stored; // stored bytes are never re-encoded or checked
    EXPECT_EQ(png.bytes(), stored);
    EXPECT_TRUE(png.heldImage().isNull());
    EXPECT_EQ(png, DeferredPng(stored));
    png.clear();
    EXPECT_TRUE(png.isEmpty());
}
