// The GIF writer read back with giflib's own decoder: frame count and order,
// each frame's delay, the endless-loop extension, colours after quantizing,
// the same bytes whether one thread or many quantize, and failures that leave
// no file behind.
#include "platform/media/GifWriter.h"

#include "support/TestEnvironment.h"

#include <QFile>
#include <QTemporaryDir>

#include <gif_lib.h>

#include <gtest/gtest.h>

using platform::media::GifWriter;

namespace {

// The hue moves 47 degrees per step and the brightness cycles through 80, 130, 180 and 230, so
// frame k + 1 differs from frame k by at least 50 in some channel. Frame 1 has hue 47 and value
// 130.
QColor frameColour(int k)
{
    return QColor::fromHsv((k * 47) % 360, 200, 80 + (k % 4) * 50);
}

// A frame with two flat halves, so each palette holds more than one colour.
QImage twoToneFrame(int k, int width = 40, int height = 30)
{
    QImage frame(width, height, QImage::Format_RGB32);
    frame.fill(frameColour(k));
    // With the default height of 30, rows 0 to 14 keep the first colour and rows 15 to 29 take the
    // second, which is 95 degrees further round in hue.
    for (int y = height / 2; y < height; ++y)
        for (int x = 0; x < width; ++x)
            frame.setPixel(x, y, frameColour(k + 25).rgb());
    return frame;
}

// Lets a unique_ptr own the decoder handle, so a failed ASSERT that leaves the test early still
// closes the file and frees the slurped frames.
struct GifCloser {
    void operator()(GifFileType* gif) const
    {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};

// Needs DGifSlurp to have filled SavedImages. The raster holds one palette index per byte, row by
// row: in a 40-wide frame, (5, 25) is byte 25 * 40 + 5 = 1005. A frame's own palette takes
// precedence over the file's shared one.
QColor pixelColour(const GifFileType* gif, int image, int x, int y)
{
    const SavedImage& saved = gif->SavedImages[image];
    const ColorMapObject* map = saved.ImageDesc.ColorMap ? saved.ImageDesc.ColorMap : gif->SColorMap;
    const GifColorType c = map->Colors[saved.RasterBits[y * saved.ImageDesc.Width + x]];
    return QColor(c.Red, c.Green, c.Blue);
}

// The largest difference in a single channel, not a sum: (10, 20, 30) against (12, 15, 30) gives
// 5.
int distance(QColor a, QColor b)
{
    return qMax(qAbs(a.red() - b.red()), qMax(qAbs(a.green() - b.green()), qAbs(a.blue() - b.blue())));
}

TEST(GifWriterTest, FiftyFramesLoopForeverTenCentisecondsEachInOrder)
{
    QTemporaryDir dir;
    QList<QImage> frames;
    for (int k = 0; k < 50; ++k)
        frames.append(twoToneFrame(k));
    const QString path = dir.filePath(QStringLiteral("anim.gif"));
    QString error;
    ASSERT_TRUE(GifWriter::write(path, frames, GifWriter::Options{10, 0}, &error)) << qPrintable(error);

    int code = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(DGifOpenFileName(path.toUtf8().constData(), &code));
    ASSERT_TRUE(gif) << GifErrorString(code);
    // Opening reads just the header; the frame count and the saved images below are there once the
    // slurp has run.
    ASSERT_EQ(DGifSlurp(gif.get()), GIF_OK);
    EXPECT_EQ(gif->SWidth, 40);
    EXPECT_EQ(gif->SHeight, 30);
    ASSERT_EQ(gif->ImageCount, 50);

    // The NETSCAPE2.0 block with loop count 0 comes before the first frame.
    const SavedImage& first = gif->SavedImages[0];
    bool loopsForever = false;
    // The application block and its data are two neighbouring entries, hence the i + 1 bound; a
    // frame without extensions skips the loop.
    for (int i = 0; i + 1 < first.ExtensionBlockCount; ++i) {
        const ExtensionBlock& block = first.ExtensionBlocks[i];
        const ExtensionBlock& data = first.ExtensionBlocks[i + 1];
        // The lengths are tested before the bytes are read, and the name is compared by length
        // because the block has no terminating zero. The data is a 1 followed by the loop count,
        // low byte first.
        if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
            QByteArray(reinterpret_cast<const char*>(block.Bytes), 11) == "NETSCAPE2.0" && data.ByteCount == 3)
            loopsForever = data.Bytes[0] == 1 && data.Bytes[1] == 0 && data.Bytes[2] == 0;
    }
    EXPECT_TRUE(loopsForever);

    for (int k = 0; k < 50; ++k) {
        GraphicsControlBlock control{};
        // This also fails when a frame has no graphics control block at all.
        ASSERT_EQ(DGifSavedExtensionToGCB(gif.get(), k, &control), GIF_OK) << "frame " << k;
        EXPECT_EQ(control.DelayTime, 10) << "frame " << k;
        // Row 5 lies in the upper half and row 25 in the lower. The tolerance of 8 allows for
        // quantizing, yet stays far below the 50 between neighbouring frames, so swapped frames
        // would fail.
        EXPECT_LE(distance(pixelColour(gif.get(), k, 5, 5), frameColour(k)), 8) << "frame " << k;
        EXPECT_LE(distance(pixelColour(gif.get(), k, 5, 25), frameColour(k + 25)), 8) << "frame " << k;
    }
}

TEST(GifWriterTest, OneThreadAndManyWriteTheSameBytes)
{
    QTemporaryDir dir;
    QList<QImage> frames;
    for (int k = 0; k < 12; ++k) {
        // Red differs in each column and green in each row, so all 3072 pixels have their own
        // colour and a palette of at most 256 must merge many of them.
        QImage frame(64, 48, QImage::Format_RGB32);
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x)
                frame.setPixel(x, y, qRgb((x * 4 + k * 9) % 256, (y * 5 + k * 3) % 256, (x * y + k) % 256));
        frames.append(frame);
    }
    const QString single = dir.filePath(QStringLiteral("single.gif"));
    const QString parallel = dir.filePath(QStringLiteral("parallel.gif"));
    ASSERT_TRUE(GifWriter::write(single, frames, GifWriter::Options{10, 1}));
    ASSERT_TRUE(GifWriter::write(parallel, frames, GifWriter::Options{10, 4}));
    QFile a(single), b(parallel);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly));
    ASSERT_TRUE(b.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), b.readAll());
}

TEST(GifWriterTest, FailuresLeaveNoFileAndKeepAnOldOne)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kept.gif"));
    // A good file goes in first, so each refused write below has something it could damage.
    ASSERT_TRUE(GifWriter::write(path, {twoToneFrame(1)}, GifWriter::Options{}));
    QFile kept(path);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    const QByteArray before = kept.readAll();
    kept.close();

    struct Row {
        const char* name;
        QList<QImage> frames;
    };
    const Row rows[] = {
        {"no frames", {}},
        {"frames of different sizes", {twoToneFrame(1), twoToneFrame(2, 20, 30)}},
        {"an empty picture", {QImage()}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QString error;
        EXPECT_FALSE(GifWriter::write(path, row.frames, GifWriter::Options{}, &error));
        EXPECT_FALSE(error.isEmpty());
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), before);
        kept.close();
    }
    const QString unwritable = dir.filePath(QStringLiteral("missing/folder/x.gif"));
    // No folder can be created under a regular file, so the write fails even if parent folders
    // would otherwise be made or the user may write anywhere.
    QFile(dir.filePath(QStringLiteral("missing"))).open(QIODevice::WriteOnly); // a file where a folder should be
    EXPECT_FALSE(GifWriter::write(unwritable, {twoToneFrame(1)}, GifWriter::Options{}));
    EXPECT_FALSE(QFile::exists(unwritable));
}

} // namespace

// A GIF keeps each frame's delay as an unsigned 16-bit count: a negative or
// larger delay is refused and no file is left.
TEST(GifWriterTest, ADelayTheFormatCannotHoldIsRefused)
{
    QTemporaryDir dir;
    QImage frame(4, 4, QImage::Format_RGB32);
    frame.fill(Qt::red);
    // Cut to 16 bits, -1 would become 65535 and 65536 would become 0, both plausible delays, so
    // the range has to be checked before narrowing.
    for (const int delay : {-1, -100, 65536}) {
        // A separate name per delay means the file can exist only if this write left it.
        const QString path = dir.filePath(QStringLiteral("delay%1.gif").arg(delay));
        QString error;
        GifWriter::Options options;
        options.delayCentiseconds = delay;
        EXPECT_FALSE(GifWriter::write(path, {frame, frame}, options, &error)) << delay;
        EXPECT_FALSE(error.isEmpty()) << delay;
        EXPECT_FALSE(QFile::exists(path)) << delay;
    }
    GifWriter::Options options;
    // Zero is the lower end of the range and must still be accepted.
    options.delayCentiseconds = 0;
    EXPECT_TRUE(GifWriter::write(dir.filePath(QStringLiteral("zero.gif")), {frame}, options));
}
