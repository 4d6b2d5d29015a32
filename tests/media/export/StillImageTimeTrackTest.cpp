// The still-time track appended and read back on real movies, including one
// past 4 GB (a sparse file) where the sample offset needs 'co64' and the
// padding box a 64-bit size, and movies whose box sizes lie.
#include "media/StillImageTimeTrack.h"
#include "platform/media/VideoWriter.h"

#include "MediaProbe.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

using media::StillImageTime;
using media::StillImageTimeTrack;
using platform::media::MediaTime;

namespace {

QString writeMovie(const QString& path)
{
    platform::media::VideoWriter writer;
    EXPECT_TRUE(writer.open(path, 32, 32, 10)) << qPrintable(writer.errorString());
    for (int k = 0; k < 10; ++k) {
        writer.canvas().fill(QColor(20 * k, 100, 200));
        EXPECT_TRUE(writer.appendCanvas(k));
    }
    EXPECT_TRUE(writer.finish());
    return path;
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Offset of the first box of `type` at the top level.
qint64 topLevelBox(const QByteArray& bytes, const char* type)
{
    for (qint64 at = 0; at + 8 <= bytes.size();) {
        const quint32 size = qFromBigEndian<quint32>(reinterpret_cast<const uchar*>(bytes.constData()) + at);
        if (bytes.mid(at + 4, 4) == type)
            return at;
        if (size < 8)
            return -1;
        at += size;
    }
    return -1;
}

TEST(StillImageTimeTrackTest, AppendedTracksReadBackWhereverTheMovieBoxIs)
{
    QTemporaryDir dir;
    // The writer's file has its movie box first (faststart); the track is
    // appended after the media and the old movie box becomes free space.
    const QString path = writeMovie(dir.filePath("a.mp4"));
    EXPECT_FALSE(StillImageTimeTrack::read(path).has_value());
    ASSERT_TRUE(StillImageTimeTrack::append(path, MediaTime{1500, 600}, MediaTime{60, 600}));
    const std::optional<StillImageTime> read = StillImageTimeTrack::read(path);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->start.value, 1500);
    EXPECT_EQ(read->start.timescale, 600);
    EXPECT_EQ(read->duration.value, 60);
    const QJsonArray streams = export_test::probeStreams(path);
    ASSERT_EQ(streams.size(), 2);
    EXPECT_EQ(streams[1].toObject().value("codec_tag_string").toString(), "mebx");
    EXPECT_EQ(export_test::decodedFrames(path, 32, 32).size(), 10);

    // A start of 0 needs no empty edit.
    const QString zero = writeMovie(dir.filePath("b.mp4"));
    ASSERT_TRUE(StillImageTimeTrack::append(zero, MediaTime{0, 90000}, MediaTime{9000, 90000}));
    const std::optional<StillImageTime> atZero = StillImageTimeTrack::read(zero);
    ASSERT_TRUE(atZero.has_value());
    EXPECT_EQ(atZero->start.value, 0);
    EXPECT_EQ(atZero->duration.value, 9000);
    EXPECT_EQ(atZero->duration.timescale, 90000);
}

TEST(StillImageTimeTrackTest, PastFourGigabytesTheSampleOffsetIsSixtyFourBit)
{
    QTemporaryDir dir;
    const QByteArray movie = readAll(writeMovie(dir.filePath("small.mp4")));
    const qint64 moov = topLevelBox(movie, "moov");
    const qint64 mdat = topLevelBox(movie, "mdat");
    ASSERT_LT(moov, mdat);
    // ftyp, moov turned into free, mdat, a 4.3 GB free box with a 64-bit size, then the moov again.
    const QString big = dir.filePath("big.mov");
    const qint64 padding = 4300LL * 1000 * 1000;
    {
        QFile file(big);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        QByteArray head = movie;
        head.replace(moov + 4, 4, "free");
        file.write(head);
        QByteArray header(16, '\0');
        qToBigEndian<quint32>(1, header.data());
        header.replace(4, 4, "free");
        qToBigEndian<quint64>(quint64(padding), header.data() + 8);
        file.write(header);
        ASSERT_TRUE(file.seek(movie.size() + padding));  // sparse: nothing is written in between
        file.write(movie.mid(moov, qFromBigEndian<quint32>(movie.constData() + moov)));
    }
    ASSERT_TRUE(StillImageTimeTrack::append(big, MediaTime{300, 600}, MediaTime{60, 600}));
    const std::optional<StillImageTime> read = StillImageTimeTrack::read(big);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->start.value, 300);
    EXPECT_EQ(read->duration.value, 60);
    // The last top-level box is the rewritten movie box, with a 'co64' in it.
    QFile file(big);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    ASSERT_TRUE(file.seek(movie.size() + padding));
    const QByteArray tail = file.readAll();
    EXPECT_GE(tail.indexOf("co64"), 0);
    file.close();
    QFile::remove(big);
}

TEST(StillImageTimeTrackTest, BoxSizesThatLieAreRefusedWithoutChangingTheFile)
{
    QTemporaryDir dir;
    const QString path = writeMovie(dir.filePath("good.mp4"));
    ASSERT_TRUE(StillImageTimeTrack::append(path, MediaTime{300, 600}, MediaTime{60, 600}));
    const QByteArray good = readAll(path);
    const qint64 moov = topLevelBox(good, "moov");
    ASSERT_GE(moov, 0);
    const qint64 keys = good.lastIndexOf("keys");
    const qint64 stco = good.lastIndexOf("stco");
    ASSERT_GT(keys, moov);
    ASSERT_GT(stco, moov);

    struct Row {
        const char* name;
        qint64 at;
        QByteArray bytes;
    };
    const Row rows[] = {
        {"movie box longer than the file", moov, QByteArray("\x7f\xff\xff\xff", 4)},
        {"movie box shorter than its header", moov, QByteArray("\0\0\0\4", 4)},
        {"64-bit size past the end", moov, QByteArray("\0\0\0\1", 4)},
        {"key table longer than its entry", keys - 4, QByteArray("\0\1\0\0", 4)},
        {"chunk offset past the end", stco + 12, QByteArray("\x7f\xff\xff\xf0", 4)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QByteArray broken = good;
        broken.replace(row.at, row.bytes.size(), row.bytes);
        const QString file = dir.filePath("broken.mov");
        writeAll(file, broken);
        QString error;
        EXPECT_FALSE(StillImageTimeTrack::read(file, &error).has_value());
        EXPECT_FALSE(error.isEmpty());
        if (row.at == moov) {
            EXPECT_FALSE(StillImageTimeTrack::append(file, MediaTime{0, 600}, MediaTime{60, 600}));
            EXPECT_EQ(readAll(file), broken);
        }
    }
    writeAll(dir.filePath("tiny.mov"), QByteArray("\0\0\0", 3));
    EXPECT_FALSE(StillImageTimeTrack::read(dir.filePath("tiny.mov")).has_value());
}

} // namespace
