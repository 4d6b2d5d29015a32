// The video reader on the sample sky video and on clips written here: exact
// duration and frame rate, the frame at a time against the same frame decoded
// in order, forward steps without a seek, and files it must refuse.
#include "platform/media/VideoReader.h"
#include "platform/media/VideoWriter.h"
#include "platform/resources/Resources.h"

#include "ClipEncoder.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

using platform::media::MediaTime;
using platform::media::VideoReader;

namespace {

// An empty path means the resource is absent; the tests check for that before they open it.
QString sampleVideo()
{
    return platform::Resources(platform::Resources::defaultRoot()).path(QStringLiteral("sky_drifting_clouds"),
                                                                         QStringLiteral("mp4"));
}

// Every frame of `path`, decoded in order by asking a fresh reader for each
// frame's start one after another (so it never seeks after the first frame).
QList<QImage> framesInOrder(const QString& path, int count, int framesPerSecond)
{
    // The counters checked at the end are totals, so this reader must serve nothing but the loop
    // below.
    VideoReader reader;
    EXPECT_TRUE(reader.open(path)) << qPrintable(reader.errorString());
    QList<QImage> frames;
    for (int i = 0; i < count; ++i) {
        QString error;
        // The time is a fraction: i = 50 at 25 frames per second is 50/25 = 2 s, the exact start
        // of frame 50 with no rounding.
        const std::optional<QImage> frame = reader.frameAt(MediaTime{i, framesPerSecond}, &error);
        EXPECT_TRUE(frame.has_value()) << qPrintable(error);
        // A failed frame still takes its place as a null image, so the list index stays equal to
        // the frame number.
        frames.append(frame.value_or(QImage()));
    }
    // One seek and one decode per frame show that the pictures came from straight decoding, which
    // is what lets other tests use them as the reference for jumps.
    EXPECT_EQ(reader.seekCount(), 1);
    EXPECT_EQ(reader.decodedFrameCount(), count);
    return frames;
}

// Three frames that differ in colour everywhere: red, green, blue.
QString writeThreeFrameClip(const QString& folder)
{
    const QString path = folder + QStringLiteral("/three.mp4");
    clips::ClipEncoder encoder;
    // At 25 frames per second each frame lasts 0.04 s, so the clip lasts 0.12 s.
    EXPECT_TRUE(encoder.open(path, 64, 48, 25, 25)) << qPrintable(encoder.errorString());
    for (QColor colour : {QColor(220, 30, 30), QColor(30, 200, 40), QColor(30, 40, 220)}) {
        QImage frame(64, 48, QImage::Format_RGB32);
        frame.fill(colour);
        EXPECT_TRUE(encoder.addFrame(frame)) << qPrintable(encoder.errorString());
    }
    EXPECT_TRUE(encoder.finish()) << qPrintable(encoder.errorString());
    return path;
}

// Gives 0 for red, 1 for green and 2 for blue, the order in which writeThreeFrameClip adds its
// frames, so the result compares directly with a frame number. Only the order of the channels
// counts, since encoding may shift their values. Red must be strictly the largest; a grey pixel
// gives 2.
int dominantChannel(const QImage& image)
{
    const QRgb p = image.pixel(image.width() / 2, image.height() / 2);
    if (qRed(p) > qGreen(p) && qRed(p) > qBlue(p))
        return 0;
    return qGreen(p) > qBlue(p) ? 1 : 2;
}

TEST(VideoReaderTest, sampleVideoHasItsLengthRateAndSize)
{
    const QString path = sampleVideo();
    ASSERT_FALSE(path.isEmpty()) << "the sample sky video is not among the resources";
    VideoReader reader;
    ASSERT_TRUE(reader.open(path)) << qPrintable(reader.errorString());
    EXPECT_DOUBLE_EQ(reader.duration().seconds(), 12.0);
    // 12 s is 7200 ticks of 1/600 s. This checks the MediaTime itself, where the line above sees
    // only its value as a double.
    EXPECT_EQ(reader.duration(), (MediaTime{12 * 600, 600}));
    EXPECT_DOUBLE_EQ(reader.nominalFrameRate(), 25.0);
    EXPECT_EQ(reader.frameSize(), QSize(1280, 720));
}

// Random times inside frames, frame starts, times before the first frame and
// after the last: each answer equals the frame decoded in order that covers it.
TEST(VideoReaderTest, sampleVideoFrameAtTimeEqualsFrameDecodedInOrder)
{
    const QString path = sampleVideo();
    ASSERT_FALSE(path.isEmpty());
    // 12 s at 25 frames per second is 300 frames, numbered 0 to 299.
    const int count = 12 * 25;
    const QList<QImage> inOrder = framesInOrder(path, count, 25);
    ASSERT_EQ(inOrder.size(), count);
    // If the picture stood still, a wrong frame would compare equal to the right one and the cases
    // below would prove nothing.
    ASSERT_NE(inOrder[0], inOrder[150]) << "the clouds do not move";

    struct Case {
        MediaTime time;
        int frame;
    };
    // At 600 ticks per second a frame lasts 24 ticks: tick 23 is still frame 0 and 24 starts frame
    // 1; 2999 falls in frame 124 and 3000 starts 125. A time before 0 gives the first frame, and
    // 7200 or later gives the last. The case in 25ths names its frame directly.
    QList<Case> cases = {
        {{0, 600}, 0},           {{-5, 600}, 0},       {{23, 600}, 0},        {{24, 600}, 1},
        {{5 * 600, 600}, 125},   {{7199, 600}, 299},   {{12 * 600, 600}, 299}, {{20 * 600, 600}, 299},
        {{3000, 600}, 125},      {{2999, 600}, 124},   {{98, 25}, 98},
    };
    // The fixed seed gives each run the same generator sequence, so a failure can be repeated.
    std::mt19937 random(7);
    for (int i = 0; i < 12; ++i) {
        const qint64 tick = std::uniform_int_distribution<qint64>(0, 12 * 600 - 1)(random);
        // Integer division rounds down to the covering frame; the largest tick, 7199, gives 299,
        // the last index of inOrder.
        cases.append({{tick, 600}, int(tick / 24)});
    }
    // One reader answers all the cases, so each result must also hold after the jumps forward and
    // back that came before it.
    VideoReader reader;
    ASSERT_TRUE(reader.open(path));
    for (const Case& c : cases) {
        QString error;
        const std::optional<QImage> frame = reader.frameAt(c.time, &error);
        ASSERT_TRUE(frame.has_value()) << c.time.value << "/" << c.time.timescale << ": " << qPrintable(error);
        EXPECT_TRUE(*frame == inOrder[c.frame])
            << c.time.value << "/" << c.time.timescale << " should show frame " << c.frame;
    }
}

TEST(VideoReaderTest, forwardStepDecodesOneFrameWithoutSeeking)
{
    const QString path = sampleVideo();
    ASSERT_FALSE(path.isEmpty());
    VideoReader reader;
    ASSERT_TRUE(reader.open(path));
    // Frame 30 lies in the second key-frame group; then step through its neighbours.
    ASSERT_TRUE(reader.frameAt(MediaTime{30, 25}).has_value());
    // Counted after the first request, so the cost of reaching frame 30 stays out of the
    // differences below.
    const int seeks = reader.seekCount();
    const int decoded = reader.decodedFrameCount();
    ASSERT_TRUE(reader.frameAt(MediaTime{31, 25}).has_value());
    EXPECT_EQ(reader.seekCount(), seeks);
    // Zero is accepted too, for a reader that already holds the next frame decoded.
    EXPECT_LE(reader.decodedFrameCount() - decoded, 1);
    // Asking again for the same frame decodes nothing.
    const int before = reader.decodedFrameCount();
    ASSERT_TRUE(reader.frameAt(MediaTime{31, 25}).has_value());
    EXPECT_EQ(reader.decodedFrameCount(), before);
    // A time before the current frame seeks back to its key frame.
    ASSERT_TRUE(reader.frameAt(MediaTime{10, 25}).has_value());
    EXPECT_EQ(reader.seekCount(), seeks + 1);
    // Wherever the key frame before frame 10 lies, decoding from it through frame 10 takes at most
    // frames 0 to 10, which is 11.
    EXPECT_LE(reader.decodedFrameCount() - before, 11);
    // A time beyond the next key frame seeks forward rather than decoding the gap.
    ASSERT_TRUE(reader.frameAt(MediaTime{260, 25}).has_value());
    // Without the seek, going from frame 10 to 260 would decode 250 frames.
    EXPECT_EQ(reader.seekCount(), seeks + 2);
}

TEST(VideoReaderTest, threeFrameClipGivesEachFrameAtItsTime)
{
    QTemporaryDir folder;
    const QString path = writeThreeFrameClip(folder.path());
    VideoReader reader;
    ASSERT_TRUE(reader.open(path)) << qPrintable(reader.errorString());
    EXPECT_DOUBLE_EQ(reader.duration().seconds(), 0.12);
    EXPECT_DOUBLE_EQ(reader.nominalFrameRate(), 25.0);
    EXPECT_EQ(reader.frameSize(), QSize(64, 48));

    const QList<QImage> inOrder = framesInOrder(path, 3, 25);
    struct Case {
        double seconds;
        int frame;
    };
    // Frame 0 covers 0 to 39 ms, frame 1 covers 40 to 79 ms and frame 2 covers 80 to 119 ms; 0.2 s
    // lies past the end and gives the last frame. The final 0.01 s makes the reader go back after
    // that.
    for (const Case& c : {Case{0.0, 0}, Case{0.039, 0}, Case{0.04, 1}, Case{0.079, 1}, Case{0.08, 2},
                          Case{0.119, 2}, Case{0.2, 2}, Case{0.01, 0}}) {
        QString error;
        const std::optional<QImage> frame = reader.frameAt(MediaTime::fromSeconds(c.seconds, 1000), &error);
        ASSERT_TRUE(frame.has_value()) << c.seconds << ": " << qPrintable(error);
        EXPECT_TRUE(*frame == inOrder[c.frame]) << c.seconds;
        // The colour check does not depend on the reference frames, so it also catches both
        // readers agreeing on the wrong picture.
        EXPECT_EQ(dominantChannel(*frame), c.frame) << c.seconds;
    }
}

TEST(VideoReaderTest, refusesFilesItCannotRead)
{
    QTemporaryDir folder;
    const QString clip = writeThreeFrameClip(folder.path());
    QFile source(clip);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray bytes = source.readAll();

    struct Case {
        const char* name;
        QByteArray contents;
    };
    QByteArray text;
    // 200 lines of 29 bytes make 5800 bytes, so this file is not refused merely for being short.
    for (int i = 0; i < 200; ++i)
        text += "this is a table, not a video\n";
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // A valid picture that is later stored under an mp4 name: the contents must decide, not the
    // extension.
    const QString picturePath = folder.path() + QStringLiteral("/picture.png");
    ASSERT_TRUE(picture.save(picturePath));
    QFile pictureFile(picturePath);
    ASSERT_TRUE(pictureFile.open(QIODevice::ReadOnly));
    const QList<Case> cases = {
        {"truncated.mp4", bytes.left(bytes.size() * 6 / 10)},
        {"head-only.mp4", bytes.left(64)},
        {"empty.mp4", QByteArray()},
        {"text.mp4", text},
        {"picture.mp4", pictureFile.readAll()},
    };
    for (const Case& c : cases) {
        const QString path = folder.path() + QLatin1Char('/') + QLatin1String(c.name);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.contents);
        file.close();
        VideoReader reader;
        EXPECT_FALSE(reader.open(path)) << c.name;
        EXPECT_FALSE(reader.errorString().isEmpty()) << c.name;
        EXPECT_FALSE(reader.isOpen()) << c.name;
        QString error;
        // Asking a reader that failed to open must give no picture and a reason.
        EXPECT_FALSE(reader.frameAt(MediaTime{0, 600}, &error).has_value()) << c.name;
        EXPECT_FALSE(error.isEmpty()) << c.name;
    }
    VideoReader missing;
    EXPECT_FALSE(missing.open(folder.path() + QStringLiteral("/none.mp4")));
    EXPECT_FALSE(missing.errorString().isEmpty());
}

// The writer refuses every size the reader would refuse, before any file is made.
TEST(VideoReaderTest, theWriterMakesNothingTheReaderRefuses)
{
    QTemporaryDir folder;
    // The reader's default limits, so the rows below follow them when they change.
    const VideoReader::Limits readable;
    struct Row {
        int width;
        int height;
        bool opens;
    };
    // The refused rows exceed the width, the height and the pixel total in turn. The last height
    // always passes the total: with a side limit of 100 and 5000 pixels it would be 52, giving
    // 5200.
    const Row rows[] = {
        {64, 48, true},
        {readable.maxSide + 2, 64, false},
        {64, readable.maxSide + 2, false},
        {readable.maxSide, int(readable.maxPixels / readable.maxSide) + 2, false},
    };
    for (const Row& row : rows) {
        // The size in the name gives each row its own path, so the check for a leftover file
        // cannot see another row's clip.
        const QString path = folder.filePath(QStringLiteral("clip-%1x%2.mp4").arg(row.width).arg(row.height));
        platform::media::VideoWriter writer;
        EXPECT_EQ(writer.open(path, row.width, row.height, 25), row.opens) << row.width << "x" << row.height;
        if (!row.opens) {
            EXPECT_FALSE(QFile::exists(path)) << row.width << "x" << row.height;
        }
    }
}

TEST(VideoReaderTest, capsTheFrameSize)
{
    QTemporaryDir folder;
    const QString path = writeThreeFrameClip(folder.path());
    VideoReader::Limits limits;
    // Below both sides of the 64 by 48 clip, which the default limits accept.
    limits.maxSide = 32;
    VideoReader reader(limits);
    EXPECT_FALSE(reader.open(path));
    // The message must name the size found in the file, not the limit.
    EXPECT_TRUE(reader.errorString().contains(QStringLiteral("64x48"))) << qPrintable(reader.errorString());
}

} // namespace
