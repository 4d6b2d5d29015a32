// The checked image decoder: a JPEG must reach its end, decoding is bounded
// and reduces large pictures while decoding, and only regular files are read.
#include "platform/photos/ImageDecoding.h"

#include "platform/net/ImageDecoding.h"
#include "platform/vision/PDLDepthData.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QUrl>

#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

QImage pattern(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb((x * 7) & 255, (y * 5) & 255, ((x + y) * 3) & 255));
    return image;
}

QByteArray pngOf(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "png");
    return bytes;
}

QByteArray jpeg(const QImage& image, bool progressive = false, const QString& exifText = {})
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(progressive);
    if (!exifText.isEmpty())
        writer.setText(QStringLiteral("Description"), exifText);
    EXPECT_TRUE(writer.write(image));
    return bytes;
}

// A JPEG with an APP1 segment that holds a whole small JPEG (as a camera's
// EXIF thumbnail does), end-of-image marker included.
QByteArray jpegWithEmbeddedThumbnail()
{
    const QByteArray main = jpeg(pattern(48, 32));
    const QByteArray thumbnail = jpeg(pattern(8, 8));
    QByteArray segment("Exif\0\0", 6);
    segment += thumbnail;
    const int length = int(segment.size()) + 2;
    QByteArray app1("\xFF\xE1", 2);
    app1.append(char(length >> 8)).append(char(length & 0xFF)).append(segment);
    return main.left(2) + app1 + main.mid(2);
}

const platform::ImageDecodeLimits kPlain{256, 0};

} // namespace

// Every proper prefix of a JPEG is refused; the whole stream, also followed
// by unrelated bytes, decodes.
TEST(ImageDecodingTest, AJpegMustReachItsEnd)
{
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"baseline", jpeg(pattern(24, 16))},
        {"progressive", jpeg(pattern(24, 16), true)},
        {"with a comment", jpeg(pattern(24, 16), false, QStringLiteral("a note"))},
        {"embedded thumbnail", jpegWithEmbeddedThumbnail()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const platform::DecodedImage whole = platform::decodeImageData(c.bytes, kPlain);
        ASSERT_TRUE(whole.ok()) << whole.error.toStdString();
        EXPECT_TRUE(platform::decodeImageData(c.bytes + QByteArray("trailing bytes"), kPlain).ok());
        for (qsizetype length = 3; length < c.bytes.size(); ++length) {
            const QByteArray prefix = c.bytes.left(length);
            ASSERT_FALSE(platform::jpegStreamIsComplete(prefix)) << "prefix of " << length << " bytes";
            const platform::DecodedImage cut = platform::decodeImageData(prefix, kPlain);
            ASSERT_FALSE(cut.ok()) << "prefix of " << length << " bytes";
            EXPECT_TRUE(cut.error.contains(QStringLiteral("incomplete")));
        }
    }
}

// Pictures larger than the side limit come out reduced; pictures that would
// exceed the allocation limit are refused with the reason.
TEST(ImageDecodingTest, DecodingIsBounded)
{
    QImage big(3000, 1000, QImage::Format_RGB32);
    big.fill(Qt::darkBlue);
    const QByteArray png = pngOf(big);
    ASSERT_FALSE(png.isEmpty());

    struct Case {
        const char* name;
        QByteArray bytes;
        platform::ImageDecodeLimits limits;
        QSize size;  // invalid: refused
    };
    const Case cases[] = {
        {"png within bounds", png, {256, 0}, {3000, 1000}},
        {"png reduced", png, {256, 1500}, {1500, 500}},
        {"jpeg reduced", jpeg(pattern(400, 200)), {256, 100}, {100, 50}},
        {"png over the allocation limit", png, {4, 0}, {}},
        {"reduced to fit the allocation limit", png, {4, 1000}, {1000, 333}},
        {"not an image", QByteArray("hello"), {256, 0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const platform::DecodedImage decoded = platform::decodeImageData(c.bytes, c.limits);
        EXPECT_EQ(decoded.image.isNull() ? QSize() : decoded.image.size(), c.size);
        EXPECT_EQ(decoded.error.isEmpty(), c.size.isValid()) << decoded.error.toStdString();
    }
}

// Qt holds one allocation limit for all its image readers: a decode with a
// small limit of its own must not leave every later reader of the program
// unable to read an ordinary picture.
TEST(ImageDecodingTest, ASmallLimitLeavesOtherReadersAlone)
{
    QImage ordinary(3000, 2000, QImage::Format_RGB32);
    ordinary.fill(Qt::darkGreen);
    QByteArray png = pngOf(ordinary);
    ASSERT_FALSE(png.isEmpty());

    EXPECT_TRUE(platform::decodeImageData(png, {4, 0}).image.isNull());
    EXPECT_TRUE(platform::decodeImage(png, 4).isNull());

    QBuffer again(&png);
    again.open(QIODevice::ReadOnly);
    QImageReader reader(&again);
    const QImage read = reader.read();
    EXPECT_EQ(read.size(), QSize(3000, 2000)) << reader.errorString().toStdString();
    EXPECT_EQ(platform::decodeImage(png).size(), QSize(3000, 2000));
}

// Files: a whole picture is read, a truncated one, a folder and a pipe are
// refused with a reason (the pipe without blocking on it).
TEST(ImageDecodingTest, OnlyWholeRegularFilesAreRead)
{
    QTemporaryDir dir;
    const QByteArray whole = jpeg(pattern(30, 20));
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return dir.filePath(name);
    };
    const QString photo = write(QStringLiteral("photo.jpg"), whole);
    const QString cut = write(QStringLiteral("cut.jpg"), whole.left(whole.size() - 40));
    const QString empty = write(QStringLiteral("empty.jpg"), QByteArray());
    const QString pipe = dir.filePath(QStringLiteral("pipe.jpg"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);

    const platform::DecodedImage read = platform::readImageFile(photo, kPlain);
    EXPECT_EQ(read.image.size(), QSize(30, 20));
    for (const QString& path : {cut, empty, pipe, dir.path(), dir.filePath(QStringLiteral("missing.jpg"))}) {
        SCOPED_TRACE(path.toStdString());
        const platform::DecodedImage refused = platform::readImageFile(path, kPlain);
        EXPECT_FALSE(refused.ok());
        EXPECT_TRUE(refused.error.contains(path));
    }
}

// An SVG named like a photo, whose <image> names a picture on the local disk:
// Qt's SVG reader would paint that picture into the result. Every reader of
// outside bytes refuses it, while the formats the program reads still decode.
TEST(ImageDecodingTest, OnlyTheProgramsFormatsAreDecoded)
{
    QTemporaryDir dir;
    const QString localPicture = dir.filePath(QStringLiteral("private.png"));
    ASSERT_TRUE(pattern(16, 16).save(localPicture, "png"));
    const QByteArray svg = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" "
                                          "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"16\" height=\"16\">"
                                          "<image xlink:href=\"%1\" width=\"16\" height=\"16\"/></svg>")
                               .arg(localPicture)
                               .toUtf8();
    const QString named = dir.filePath(QStringLiteral("photo.jpg"));
    {
        QFile file(named);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(svg);
    }
    if (QImage::fromData(svg).isNull())
        GTEST_SKIP() << "Qt has no SVG reader here";

    struct Reader {
        const char* name;
        std::function<bool(const QByteArray& bytes, const QString& path)> decodes;
    };
    const std::vector<Reader> readers = {
        {"decodeImage", [](const QByteArray& b, const QString&) { return !platform::decodeImage(b).isNull(); }},
        {"decodeImageData", [](const QByteArray& b, const QString&) { return platform::decodeImageData(b, kPlain).ok(); }},
        {"readImageFile", [](const QByteArray&, const QString& p) { return platform::readImageFile(p, kPlain).ok(); }},
        {"photo metadata", [](const QByteArray& b, const QString&) {
             return PDLDepthData().metadataFromImageData(b).has_value();
         }},
    };
    const QString pngPath = dir.filePath(QStringLiteral("picture.png"));
    ASSERT_TRUE(pattern(12, 8).save(pngPath, "png"));
    const QByteArray png = pngOf(pattern(12, 8));
    for (const Reader& reader : readers) {
        SCOPED_TRACE(reader.name);
        EXPECT_FALSE(reader.decodes(svg, named));
        EXPECT_TRUE(reader.decodes(png, pngPath));
    }
    for (const char* format : {"png", "jpeg", "jpg", "webp", "heif", "gif", "bmp", "tiff"})
        EXPECT_TRUE(platform::isReadableImageFormat(format)) << format;
    for (const char* format : {"svg", "svgz", "ico", "tga", "mng", "wbmp", "icns", "pbm", ""})
        EXPECT_FALSE(platform::isReadableImageFormat(format)) << format;
}
