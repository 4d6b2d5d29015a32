// The checked image decoder: a JPEG must reach its end, decoding is bounded
// and reduces large pictures while decoding, and only regular files are read.
#include "platform/photos/ImageDecoding.h"

#include "platform/net/ImageDecoding.h"
#include "platform/photos/JpegIntegrity.h"
#include "platform/vision/PDLDepthData.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QUrl>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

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

namespace {

// A JPEG's last scan cut at `fraction` of its data, an end-of-image marker
// written after it: every marker lines up, only picture data is missing.
QByteArray scanCutShort(const QByteArray& jpegBytes, double fraction)
{
    const qsizetype sos = jpegBytes.lastIndexOf(QByteArray("\xFF\xDA", 2));
    const qsizetype start = sos + 2 + ((uchar(jpegBytes.at(sos + 2)) << 8) | uchar(jpegBytes.at(sos + 3)));
    const qsizetype end = jpegBytes.lastIndexOf(QByteArray("\xFF\xD9", 2));
    qsizetype cut = start + qsizetype((end - start) * fraction);
    while (uchar(jpegBytes.at(cut - 1)) == 0xFF)
        --cut;
    return jpegBytes.left(cut) + QByteArray("\xFF\xD9", 2);
}

QImage noisePicture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    quint32 state = 12345;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            state = state * 1664525u + 1013904223u;
            image.setPixel(x, y, qRgb(int(state >> 24), int(state >> 16) & 255, int(state >> 8) & 255));
        }
    return image;
}

} // namespace

// A JPEG whose scan data stops early but whose markers all line up (a cut
// file with an end marker added) decodes in Qt to grey rows; both checked
// decoders refuse it, while whole JPEGs and camera photographs still decode.
TEST(ImageDecodingTest, AJpegWhoseScanDataIsCutShortIsRefused)
{
    struct Case {
        std::string name;
        QByteArray bytes;
    };
    std::vector<Case> cases;
    QFile kept(QStringLiteral(VISTALOOM_FUZZ_REGRESSIONS "/image_decode/scan-cut-short-then-end-marker.jpg"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    cases.push_back({"kept regression input", kept.readAll()});
    for (const bool progressive : {false, true})
        for (const double fraction : {0.1, 0.5, 0.9})
            cases.push_back({std::string(progressive ? "progressive" : "baseline") + " cut at " +
                                 std::to_string(int(fraction * 100)) + "%",
                             scanCutShort(jpeg(noisePicture(64, 48), progressive), fraction)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(platform::jpegStreamIsComplete(c.bytes)) << "the markers line up";
        ASSERT_FALSE(QImage::fromData(c.bytes).isNull()) << "Qt alone answers a picture";
        const platform::DecodedImage decoded = platform::decodeImageData(c.bytes, kPlain);
        EXPECT_FALSE(decoded.ok());
        EXPECT_TRUE(decoded.error.contains(QStringLiteral("cut short"))) << decoded.error.toStdString();
        EXPECT_TRUE(platform::decodeImage(c.bytes).isNull());
    }

    for (const bool progressive : {false, true}) {
        const QByteArray whole = jpeg(noisePicture(64, 48), progressive);
        EXPECT_TRUE(platform::decodeImageData(whole, kPlain).ok()) << "progressive " << progressive;
        EXPECT_FALSE(platform::decodeImage(whole).isNull()) << "progressive " << progressive;
    }
}

// Photographs from cameras, where the system has some, decode as before.
TEST(ImageDecodingTest, CameraPhotographsStillDecode)
{
    const QDir folder(QStringLiteral("/usr/share/doc/opencv-doc/examples/data"));
    const QStringList photos = folder.entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name);
    if (photos.isEmpty())
        GTEST_SKIP() << "no sample photographs here";
    for (const QString& name : photos) {
        const QString path = folder.filePath(name);
        if (QImage(path).isNull())
            continue;
        const platform::DecodedImage decoded = platform::readImageFile(path, kPlain);
        EXPECT_TRUE(decoded.ok()) << name.toStdString() << ": " << decoded.error.toStdString();
    }
}

namespace {

// A noise picture encoded by libjpeg itself, for the forms Qt's writer does
// not make: arithmetic coding, chosen subsampling, restart markers.
struct LibjpegForm {
    int width = 64;
    int height = 48;
    bool progressive = false;
    bool arithmetic = false;
    int lumaH = 2, lumaV = 2;  // luma sampling against chroma's 1x1
    int restartRows = 0;
};

QByteArray libjpegEncode(const LibjpegForm& form)
{
    jpeg_compress_struct info {};
    jpeg_error_mgr errors {};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    jpeg_mem_dest(&info, &out, &outSize);
    info.image_width = JDIMENSION(form.width);
    info.image_height = JDIMENSION(form.height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    info.comp_info[0].h_samp_factor = form.lumaH;
    info.comp_info[0].v_samp_factor = form.lumaV;
    if (form.progressive)
        jpeg_simple_progression(&info);
    info.arith_code = form.arithmetic ? TRUE : FALSE;
    info.restart_in_rows = form.restartRows;
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(size_t(form.width) * 3);
    quint32 state = 12345;
    while (info.next_scanline < info.image_height) {
        for (unsigned char& byte : row) {
            state = state * 1664525u + 1013904223u;
            byte = static_cast<unsigned char>(state >> 24);
        }
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    QByteArray bytes(reinterpret_cast<const char*>(out), qsizetype(outSize));
    std::free(out);
    return bytes;
}

QByteArray regressionInput(const char* name)
{
    QFile file(QStringLiteral(VISTALOOM_FUZZ_REGRESSIONS "/image_decode/") + QString::fromLatin1(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// The growth of this process's resident memory while `work` runs, measured
// in a child process so that earlier tests' peaks do not hide it.
qint64 peakGrowthBytes(const std::function<void()>& work)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return -1;
    const pid_t child = fork();
    if (child == 0) {
        const auto residentKB = [] {
            QFile statm(QStringLiteral("/proc/self/statm"));
            statm.open(QIODevice::ReadOnly);
            return statm.readAll().split(' ').value(1).toLongLong() * (sysconf(_SC_PAGESIZE) / 1024);
        };
        const long long before = residentKB();
        work();
        rusage usage {};
        getrusage(RUSAGE_SELF, &usage);
        const long long growth = (usage.ru_maxrss - before) * 1024;
        [[maybe_unused]] const ssize_t written = ::write(fds[1], &growth, sizeof growth);
        _exit(0);
    }
    ::close(fds[1]);
    long long growth = -1;
    if (::read(fds[0], &growth, sizeof growth) != sizeof growth)
        growth = -1;
    ::close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return growth;
}

} // namespace

// What libjpeg keeps while decoding, from the frame header alone: the whole
// picture's coefficients for a progressive or multi-scan JPEG (every
// component at its own subsampling, whole MCUs), nothing beyond a band for a
// single-scan one.
TEST(ImageDecodingTest, TheDecoderMemoryComesFromTheFrameHeader)
{
    // Blocks of one component rounded up to whole MCUs, 128 bytes each.
    const auto blocks = [](int pixels, int sampling, int maxSampling) {
        const int componentPixels = (pixels * sampling + maxSampling - 1) / maxSampling;
        const int count = (componentPixels + 7) / 8;
        return qint64((count + sampling - 1) / sampling * sampling);
    };
    const auto coefficients = [&](int width, int height, int h, int v) {
        return (blocks(width, h, h) * blocks(height, v, v) + 2 * blocks(width, 1, h) * blocks(height, 1, v)) * 128;
    };
    struct Row {
        const char* name;
        LibjpegForm form;
        qint64 expected;
    };
    const Row rows[] = {
        {"baseline", {64, 48, false}, 0},
        {"progressive 4:2:0", {64, 48, true}, coefficients(64, 48, 2, 2)},
        {"progressive 4:4:4", {64, 48, true, false, 1, 1}, coefficients(64, 48, 1, 1)},
        {"progressive 4:2:2, odd size", {37, 21, true, false, 2, 1}, coefficients(37, 21, 2, 1)},
        {"arithmetic progressive", {40, 24, true, true}, coefficients(40, 24, 2, 2)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(platform::jpegDecoderMemoryBytes(libjpegEncode(row.form)), row.expected);
    }
    // The kept 1,148-byte input declares 20000 x 20000 pixels in 4:2:0.
    EXPECT_EQ(platform::jpegDecoderMemoryBytes(regressionInput("progressive-declares-20000-square.jpg")),
              coefficients(20000, 20000, 2, 2));
    EXPECT_EQ(platform::jpegDecoderMemoryBytes("not a picture"), -1);
}

// A small progressive JPEG that declares a huge size is refused before it
// is decoded, also when the caller asks for a reduced picture (the reduced
// size would pass the limit, the coefficients the decoder keeps do not); a
// progressive photo of ordinary size still decodes reduced.
TEST(ImageDecodingTest, AProgressiveJpegIsJudgedByWhatItsDecoderHolds)
{
    const QByteArray crafted = regressionInput("progressive-declares-20000-square.jpg");
    const platform::ImageDecodeLimits reduced = platform::ImageDecodeLimits::forPhoto(4096);
    const qint64 growth = peakGrowthBytes([&] {
        const platform::DecodedImage decoded = platform::decodeImageData(crafted, reduced);
        if (decoded.ok() || !decoded.error.contains(QStringLiteral("too large")))
            _exit(3);
        if (!platform::decodeImage(crafted).isNull())
            _exit(4);
    });
    ASSERT_GE(growth, 0) << "the decode in the child failed its checks or did not report";
    EXPECT_LT(growth, 64LL * 1024 * 1024) << "the refused picture still took memory";
    const platform::DecodedImage decoded = platform::decodeImageData(crafted, reduced);
    EXPECT_FALSE(decoded.ok());
    EXPECT_TRUE(decoded.error.contains(QStringLiteral("too large"))) << decoded.error.toStdString();

    const platform::DecodedImage photo = platform::decodeImageData(jpeg(pattern(400, 300), true),
                                                                   platform::ImageDecodeLimits::forPhoto(100));
    ASSERT_TRUE(photo.ok()) << photo.error.toStdString();
    EXPECT_EQ(photo.image.size(), QSize(100, 75));
}

// libjpeg answers a marker inside arithmetic-coded scan data with zeros and
// no warning; a cut-short arithmetic JPEG is refused like a Huffman-coded
// one, while whole ones (restart markers included) decode.
TEST(ImageDecodingTest, AnArithmeticJpegWhoseScanDataIsCutShortIsRefused)
{
    struct Case {
        std::string name;
        QByteArray bytes;
        bool whole;
    };
    std::vector<Case> cases = {
        {"kept baseline input", regressionInput("arithmetic-scan-cut-short-then-end-marker.jpg"), false},
        {"kept progressive input", regressionInput("arithmetic-progressive-scan-cut-short-then-end-marker.jpg"), false},
    };
    // Ten rows of blocks: a cut in the last one is taken for the scan's end.
    for (const bool progressive : {false, true}) {
        const LibjpegForm form{64, 160, progressive, true};
        const std::string kind = progressive ? "progressive" : "baseline";
        cases.push_back({kind + " whole", libjpegEncode(form), true});
        for (const double fraction : {0.1, 0.5, 0.8})
            cases.push_back({kind + " cut at " + std::to_string(int(fraction * 100)) + "%",
                             scanCutShort(libjpegEncode(form), fraction), false});
    }
    LibjpegForm restarts{64, 48, false, true};
    restarts.restartRows = 1;
    cases.push_back({"restart marker every row", libjpegEncode(restarts), true});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(platform::jpegStreamIsComplete(c.bytes)) << "the markers line up";
        const platform::DecodedImage decoded = platform::decodeImageData(c.bytes, kPlain);
        EXPECT_EQ(decoded.ok(), c.whole) << decoded.error.toStdString();
        EXPECT_EQ(!platform::decodeImage(c.bytes).isNull(), c.whole);
        if (!c.whole) {
            EXPECT_TRUE(decoded.error.contains(QStringLiteral("cut short"))) << decoded.error.toStdString();
        }
    }
}
