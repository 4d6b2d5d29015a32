// The animation writer end to end: flat-coloured frames go through the
// writer on its serial queue, and the file is read back by ffprobe (frame
// times, stream tags, layout) and ffmpeg (decoded colours), against the frame
// order and cross-fade blends worked out here from their definitions.
#include "media/AnimationFrameOrder.h"
#include "media/AnimationVideoWriter.h"
#include "platform/media/VideoReader.h"

#include "MediaProbe.h"
#include "support/ImageProbes.h"
#include "support/TestEnvironment.h"

#include <QFile>

#include <gtest/gtest.h>

#include <optional>

using media::AnimationFrameOrder;
using media::AnimationSettings;
using media::AnimationVideoWriter;

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 48;

QColor frameColour(int k)
{
    return QColor::fromHsv((k * 47) % 360, 200, 80 + (k % 4) * 50);
}

QImage flatFrame(QColor colour, int width = kWidth, int height = kHeight)
{
    QImage frame(width, height, QImage::Format_ARGB32_Premultiplied);
    frame.fill(colour);
    return frame;
}

// One entry of the expected video: a frame, or the blend of F(i) under
// F(N-C+i) at opacity (C - i) / C.
struct Expected {
    bool blend = false;
    int index = 0;
};

// The frame order as the writer's table states it.
QList<Expected> expectedOrder(int n, int c, int r, bool boomerang)
{
    QList<Expected> out;
    auto frames = [&out](int from, int to) {
        for (int i = from; from <= to ? i <= to : i >= to; i += from <= to ? 1 : -1)
            out.append({false, i});
    };
    auto blends = [&out, c] {
        for (int i = 0; i < c; ++i)
            out.append({true, i});
    };
    if (boomerang) {
        for (int pass = 0; pass < (r >= 3 ? 2 : 1); ++pass) {
            frames(n - 1, 0);
            frames(0, n - 1);
        }
    } else if (r <= 1) {
        frames(0, n - 1);
    } else {
        frames(0, n - c - 1);
        blends();
        for (int middle = 0; middle < r - 2; ++middle) {
            frames(c, n - c - 1);
            blends();
        }
        frames(c, n - 1);
    }
    return out;
}

QColor expectedColour(const Expected& e, int n, int c)
{
    if (!e.blend)
        return frameColour(e.index);
    const double a = double(c - e.index) / double(c);
    const QColor under = frameColour(e.index);
    const QColor over = frameColour(n - c + e.index);
    auto mix = [a](int u, int o) { return int(std::lround(o * a + u * (1 - a))); };
    return QColor(mix(under.red(), over.red()), mix(under.green(), over.green()), mix(under.blue(), over.blue()));
}

struct Written {
    AnimationVideoWriter::Outcome outcome = AnimationVideoWriter::Outcome::failed;
    QString path;
    QString error;
};

class AnimationVideoWriterTest : public testing_support::ServicesTest {
protected:
    // Runs the writer as the export does: on its serial queue, completing there.
    Written write(QList<QImage> frames, AnimationSettings settings, const QString& path)
    {
        std::optional<Written> result;
        AnimationVideoWriter::buildVideoFromImageArray(
            std::move(frames), settings, path,
            [&result](AnimationVideoWriter::Outcome outcome, const QString& file, const QString& error) {
                result = Written{outcome, file, error};
            });
        clock().runAll();
        EXPECT_TRUE(result.has_value()) << "the writer never completed";
        return result.value_or(Written{});
    }
    QString outputPath() const { return env.root() + QStringLiteral("/KestruneExport.mp4"); }
};

struct OrderRow {
    const char* name;
    int n;
    int c;
    int repetitions;
    bool boomerang;
    int expectedCount;
};

TEST_F(AnimationVideoWriterTest, WritesEveryOrderWithItsTimesAndColours)
{
    // Twenty frames with a five-frame cross-fade: a middle pass still has
    // frames of its own between the fades, and every order is a short file.
    const OrderRow rows[] = {
        {"once", 20, 5, 1, false, 20},
        {"two passes", 20, 5, 2, false, 35},
        {"three passes", 20, 5, 3, false, 50},
        {"three passes without cross-fade", 20, 0, 3, false, 60},
        {"boomerang twice", 20, 0, 2, true, 40},
        {"boomerang four times", 20, 0, 4, true, 80},
        {"boomerang six times", 20, 0, 6, true, 80},
        {"one frame", 1, 0, 1, false, 1},
    };
    const int frameRate = 10;
    for (const OrderRow& row : rows) {
        SCOPED_TRACE(row.name);
        const QList<Expected> expected = expectedOrder(row.n, row.c, row.repetitions, row.boomerang);
        ASSERT_EQ(expected.size(), row.expectedCount);

        // The state machine on its own: the same order, and no frame is
        // dropped from the list before its last use.
        AnimationFrameOrder order(row.n, row.repetitions, row.boomerang, row.c);
        for (const Expected& e : expected) {
            ASSERT_FALSE(order.atEnd());
            const int removedBefore = order.removed();
            const AnimationFrameOrder::Pick pick = order.next();
            EXPECT_EQ(pick.source == AnimationFrameOrder::Source::crossFade, e.blend);
            EXPECT_EQ(pick.index, e.index);
            if (!e.blend) {
                EXPECT_GE(pick.index, removedBefore);
            }
        }
        EXPECT_TRUE(order.atEnd());

        QList<QImage> frames;
        for (int k = 0; k < row.n; ++k)
            frames.append(flatFrame(frameColour(k)));
        const Written written =
            write(std::move(frames), AnimationSettings{frameRate, row.repetitions, row.boomerang, row.c},
                  outputPath());
        ASSERT_EQ(written.outcome, AnimationVideoWriter::Outcome::written) << qPrintable(written.error);
        EXPECT_EQ(written.path, outputPath());

        const QList<double> times = export_test::framePresentationTimes(outputPath());
        ASSERT_EQ(times.size(), row.expectedCount);
        for (int k = 0; k < times.size(); ++k)
            EXPECT_NEAR(times[k], k == 0 ? 0.0 : (k + 1) / double(frameRate), 1e-6) << "frame " << k;

        const QList<QImage> decoded = export_test::decodedFrames(outputPath(), kWidth, kHeight);
        ASSERT_EQ(decoded.size(), row.expectedCount);
        for (int k = 0; k < decoded.size(); ++k) {
            const QColor want = expectedColour(expected[k], row.n, row.c);
            const QColor got = testing_support::meanColour(decoded[k], decoded[k].rect());
            EXPECT_LE(export_test::colourDistance(got, want), 3)
                << "frame " << k << " is " << qPrintable(got.name()) << ", expected " << qPrintable(want.name());
        }
    }
}

TEST_F(AnimationVideoWriterTest, TheFileIsTaggedHighProfileBt709WithItsIndexFirst)
{
    const QColor first(200, 60, 40), second(40, 90, 210);
    const Written written =
        write({flatFrame(first), flatFrame(second)}, AnimationSettings{12, 1, false, 0}, outputPath());
    ASSERT_EQ(written.outcome, AnimationVideoWriter::Outcome::written) << qPrintable(written.error);
    const QJsonArray streams = export_test::probeStreams(outputPath());
    ASSERT_EQ(streams.size(), 1);
    const QJsonObject video = streams.first().toObject();
    EXPECT_EQ(video.value("codec_name").toString(), "h264");
    EXPECT_EQ(video.value("profile").toString(), "High");
    EXPECT_EQ(video.value("pix_fmt").toString(), "yuv420p");
    EXPECT_EQ(video.value("color_space").toString(), "bt709");
    EXPECT_EQ(video.value("color_primaries").toString(), "bt709");
    EXPECT_EQ(video.value("color_transfer").toString(), "bt709");
    EXPECT_EQ(video.value("color_range").toString(), "tv");

    QFile file(outputPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const qsizetype moov = bytes.indexOf("moov");
    const qsizetype mdat = bytes.indexOf("mdat");
    ASSERT_GT(moov, 0);
    ASSERT_GT(mdat, 0);
    EXPECT_LT(moov, mdat) << "the index should come before the media data";

    // The program's own reader decodes it with the tagged matrix.
    platform::media::VideoReader reader;
    ASSERT_TRUE(reader.open(outputPath())) << qPrintable(reader.errorString());
    const std::optional<QImage> shown = reader.frameAt(platform::media::MediaTime{3, 12});
    ASSERT_TRUE(shown.has_value());
    EXPECT_LE(export_test::colourDistance(testing_support::meanColour(*shown, shown->rect()), second), 3);
}

TEST_F(AnimationVideoWriterTest, TheProgramsReaderGetsEveryFrameOfAThousandWideVideo)
{
    // 1000 is no multiple of swscale's pixel blocks: the reader's pictures
    // must hold what it writes (a GIF export reads such a video back).
    QList<QImage> frames;
    for (int k = 0; k < 12; ++k)
        frames.append(flatFrame(frameColour(k), 1000, 666));
    ASSERT_EQ(write(frames, AnimationSettings{10, 1, false, 0}, outputPath()).outcome,
              AnimationVideoWriter::Outcome::written);
    platform::media::VideoReader reader;
    ASSERT_TRUE(reader.open(outputPath())) << qPrintable(reader.errorString());
    for (int k = 0; k < 12; ++k) {
        const std::optional<QImage> frame =
            reader.frameAt(platform::media::MediaTime{AnimationFrameOrder::presentationTime(k), 10});
        ASSERT_TRUE(frame.has_value()) << k;
        ASSERT_EQ(frame->size(), QSize(1000, 666));
        EXPECT_LE(export_test::colourDistance(testing_support::meanColour(*frame, QRect(100, 100, 800, 466)),
                                              frameColour(k)),
                  3)
            << k;
    }
}

TEST_F(AnimationVideoWriterTest, OddSizesRoundDownAndOtherShapesAreFittedBetweenBars)
{
    // F0 is 65 x 49: the video is 64 x 48. F1 is a tall 24 x 48 picture: it is
    // drawn 24 wide in the middle, with cleared (black) bars at the sides.
    const QList<QImage> frames{flatFrame(QColor(200, 60, 40), 65, 49), flatFrame(QColor(40, 200, 60), 24, 48)};
    const Written written = write(frames, AnimationSettings{10, 1, false, 0}, outputPath());
    ASSERT_EQ(written.outcome, AnimationVideoWriter::Outcome::written) << qPrintable(written.error);
    const QJsonObject video = export_test::probeStreams(outputPath()).first().toObject();
    EXPECT_EQ(video.value("width").toInt(), 64);
    EXPECT_EQ(video.value("height").toInt(), 48);

    const QList<QImage> decoded = export_test::decodedFrames(outputPath(), 64, 48);
    ASSERT_EQ(decoded.size(), 2);
    using testing_support::meanColour;
    EXPECT_LE(export_test::colourDistance(meanColour(decoded[0], QRect(2, 2, 60, 44)), QColor(200, 60, 40)), 3);
    // The odd frame fills the even size: no bar at either side.
    for (const int column : {0, 63})
        EXPECT_LE(export_test::colourDistance(meanColour(decoded[0], QRect(column, 4, 1, 40)), QColor(200, 60, 40)),
                  12)
            << "column " << column;
    EXPECT_EQ(AnimationVideoWriter::fittedRect(QSizeF(65, 49), QSizeF(64, 48)), QRectF(0, 0, 64, 48));
    EXPECT_LE(export_test::colourDistance(meanColour(decoded[1], QRect(24, 4, 16, 40)), QColor(40, 200, 60)), 3);
    EXPECT_LE(export_test::colourDistance(meanColour(decoded[1], QRect(0, 0, 16, 48)), Qt::black), 3);
    EXPECT_LE(export_test::colourDistance(meanColour(decoded[1], QRect(48, 0, 16, 48)), Qt::black), 3);

    EXPECT_EQ(AnimationVideoWriter::fittedRect(QSizeF(24, 48), QSizeF(64, 48)), QRectF(20, 0, 24, 48));
    EXPECT_EQ(AnimationVideoWriter::fittedRect(QSizeF(128, 48), QSizeF(64, 48)), QRectF(0, 12, 64, 24));
}

TEST_F(AnimationVideoWriterTest, ANewExportReplacesTheLastAndNoFramesWriteNothing)
{
    ASSERT_EQ(write({flatFrame(Qt::red), flatFrame(Qt::green), flatFrame(Qt::blue)},
                    AnimationSettings{10, 1, false, 0}, outputPath())
                  .outcome,
              AnimationVideoWriter::Outcome::written);
    ASSERT_EQ(write({flatFrame(Qt::yellow)}, AnimationSettings{10, 1, false, 0}, outputPath()).outcome,
              AnimationVideoWriter::Outcome::written);
    const QList<QImage> decoded = export_test::decodedFrames(outputPath(), kWidth, kHeight);
    ASSERT_EQ(decoded.size(), 1);
    EXPECT_LE(export_test::colourDistance(testing_support::meanColour(decoded[0], decoded[0].rect()), Qt::yellow), 3);

    const QString other = env.root() + QStringLiteral("/none.mp4");
    EXPECT_EQ(write({}, AnimationSettings{}, other).outcome, AnimationVideoWriter::Outcome::noFrames);
    EXPECT_FALSE(QFile::exists(other));

    // A 1 x 1 frame cannot make even a 2 x 2 video: a failure, no file.
    EXPECT_EQ(write({flatFrame(Qt::red, 1, 1)}, AnimationSettings{}, other).outcome,
              AnimationVideoWriter::Outcome::failed);
    EXPECT_FALSE(QFile::exists(other));
}

} // namespace
