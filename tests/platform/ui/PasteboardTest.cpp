// The pasteboard: images travel as PNG ("public.png"), text and raw data by type.
#include "platform/ui/Pasteboard.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QMimeData>

#include <gtest/gtest.h>

using namespace platform::ui;

namespace {

// Red changes with x (0 to 180), green with y (0 to 200) and alpha with x (255 down to 195).
// Swapped axes, swapped channels or lost transparency therefore change the picture.
QImage testImage()
{
    QImage image(7, 5, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgba(x * 30, y * 50, 200, 255 - x * 10));
    return image;
}

// Puts an in-memory backend behind the shared pasteboard for each test and takes it out
// afterwards, so contents do not carry over from one test to the next.
class PasteboardTest : public ::testing::Test {
protected:
    void SetUp() override { Pasteboard::setGeneralBackend(backend); }
    void TearDown() override { Pasteboard::setGeneralBackend(nullptr); }
    std::shared_ptr<PasteboardBackend> backend = makeInMemoryPasteboardBackend();
    Pasteboard& board = Pasteboard::general();
};

} // namespace

TEST_F(PasteboardTest, ImageRoundTripsAsPngBytes)
{
    EXPECT_FALSE(board.hasImage());
    EXPECT_TRUE(board.image().isNull());

    const QImage image = testImage();
    ASSERT_TRUE(board.setImage(image));
    EXPECT_TRUE(board.hasImage());

    const QByteArray png = board.data("public.png");
    ASSERT_FALSE(png.isEmpty());
    EXPECT_TRUE(png.startsWith("\x89PNG"));
    // The type identifier and the MIME name must lead to the same bytes.
    EXPECT_EQ(board.data("image/png"), png);

    QImage decoded;
    ASSERT_TRUE(decoded.loadFromData(png, "PNG"));
    // QImage's comparison also looks at the pixel format, and a PNG decoder may choose another
    // one, so both sides are brought to ARGB32 first.
    EXPECT_EQ(decoded.convertToFormat(QImage::Format_ARGB32), image);
    EXPECT_EQ(board.image().convertToFormat(QImage::Format_ARGB32), image);
}

// The opposite direction to the round trip: bytes encoded elsewhere and stored by type must be
// recognised as an image.
TEST_F(PasteboardTest, RawPngDataReadsBackAsAnImage)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(testImage().save(&buffer, "PNG"));

    ASSERT_TRUE(board.setData(png, "public.png"));
    EXPECT_TRUE(board.hasImage());
    EXPECT_EQ(board.image().convertToFormat(QImage::Format_ARGB32), testImage());
}

TEST_F(PasteboardTest, TextReplacesImageAndClearEmpties)
{
    ASSERT_TRUE(board.setImage(testImage()));
    board.setString("a prompt");
    EXPECT_TRUE(board.hasString());
    EXPECT_EQ(board.string(), "a prompt");
    EXPECT_FALSE(board.hasImage()) << "each write replaces the contents";
    EXPECT_EQ(board.data("public.plain-text"), QByteArray("a prompt"));

    board.clear();
    EXPECT_FALSE(board.hasString());
    EXPECT_FALSE(board.hasImage());
}

// A refused write returns false and must leave the earlier contents alone, so the string is still
// there after both attempts.
TEST_F(PasteboardTest, RefusesNullImagesAndTypesWithoutAMimeForm)
{
    board.setString("kept");
    EXPECT_FALSE(board.setImage(QImage()));
    EXPECT_FALSE(board.setData("x", "com.vistaloom.vlm"));
    EXPECT_EQ(board.string(), "kept");
}

// A second pasteboard with its own backend sees nothing of the first, while the text written
// through the shared board arrives in the fixture's backend.
TEST_F(PasteboardTest, InstalledBackendIsPrivateToTheTest)
{
    board.setString("private");
    Pasteboard other(makeInMemoryPasteboardBackend());
    EXPECT_FALSE(other.hasString());
    ASSERT_NE(backend->mimeData(), nullptr);
    EXPECT_EQ(backend->mimeData()->text(), "private");
}
