// Paired photos checked from outside: exiftool reads the JPEG's maker-note
// identifier, ffprobe the movie's content identifier and its streams (the
// timed-metadata track among them), and the still-time reader the track's
// time range; sources with and without sound, with and without a still.
#include "media/LivePhoto.h"
#include "media/StillImageTimeTrack.h"
#include "platform/media/VideoWriter.h"

#include "MediaProbe.h"
#include "support/ImageProbes.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QUuid>

#include <gtest/gtest.h>

#include <optional>

using media::LivePhoto;
using media::LivePhotoObject;
using media::LivePhotoResources;
using media::StillImageTime;
using media::StillImageTimeTrack;

namespace {

// Neighbouring frames differ by at least 50 in some channel, because the brightness steps through
// 80, 130, 180 and 230. The colour checks below allow 3 or 4, so they can tell a frame from the
// one before or after it.
QColor frameColour(int k)
{
    return QColor::fromHsv((k * 47) % 360, 200, 80 + (k % 4) * 50);
}

// What makePair's callback delivered. `called` separates a refusal, which arrives with both
// optionals empty, from a callback that never came.
struct Made {
    bool called = false;
    std::optional<LivePhotoObject> object;
    std::optional<LivePhotoResources> pair;
};

class LivePhotoTest : public testing_support::ServicesTest {
protected:
    // Resetting before and after each test keeps the shared instance from carrying over in either
    // direction.
    void SetUp() override { LivePhoto::resetShared(); }
    void TearDown() override { LivePhoto::resetShared(); }

    QString file(const QString& name) const { return QDir(env.root()).filePath(name); }

    // 50 flat frames at 10 per second, written as the export writes them.
    QString exportLikeVideo()
    {
        // The name is fixed, so a second call in the same test overwrites the first movie; the
        // mismatch test later refers to this file by name.
        const QString path = file(QStringLiteral("export.mp4"));
        platform::media::VideoWriter writer;
        EXPECT_TRUE(writer.open(path, 64, 48, 10)) << qPrintable(writer.errorString());
        for (int k = 0; k < 50; ++k) {
            writer.canvas().fill(frameColour(k));
            // Slot 1 is skipped, so frame 0 lasts two slots and frame k starts at slot k + 1.
            // Frame 49 lands in slot 50, which makes 51 slots, or 5.1 s, out of 50 frames.
            EXPECT_TRUE(writer.appendCanvas(k == 0 ? 0 : k + 1));
        }
        EXPECT_TRUE(writer.finish()) << qPrintable(writer.errorString());
        return path;
    }

    // 5 s at 10 frames per second in timescale 600 (duration 3000), with sound.
    QString videoWithSound()
    {
        // At 10 frames per second and 600 ticks per second one frame lasts 60 ticks, so the still
        // time can be checked in whole ticks.
        const QString path = file(QStringLiteral("sound.mp4"));
        export_test::run(QStringLiteral("ffmpeg"),
                         {"-v", "error", "-f", "lavfi", "-i", "testsrc=size=64x48:rate=10:duration=5", "-f", "lavfi",
                          "-i", "sine=frequency=440:duration=5", "-c:v", "libx264", "-preset", "ultrafast", "-c:a",
                          "aac", "-video_track_timescale", "600", "-shortest", path});
        return path;
    }

    // A flat picture at quality 100 keeps its colour through JPEG closely enough to be recognized
    // by its mean. Repeated calls rewrite the same file.
    QString stillJpeg()
    {
        const QString path = file(QStringLiteral("still.jpg"));
        QImage still(64, 48, QImage::Format_RGB32);
        still.fill(QColor(30, 140, 220));
        EXPECT_TRUE(still.save(path, "JPEG", 100));
        return path;
    }

    // Runs makePair on the work queue and drains the clock until its callback has come. The
    // callback writes to the local `made` by reference, so it has to run before this method
    // returns; the paths are captured by value.
    Made make(const std::optional<QString>& still, const QString& video)
    {
        Made made;
        LivePhoto::workQueue([&made, still, video] {
            LivePhoto::makePair(still, video, nullptr,
                                [&made](std::optional<LivePhotoObject> object, std::optional<LivePhotoResources> pair) {
                                    EXPECT_TRUE(platform::Dispatch::isMainThread());
                                    made = Made{true, std::move(object), std::move(pair)};
                                });
        });
        clock().runAll();
        // An EXPECT, because gtest's ASSERT macros return without a value and cannot be used in a
        // function that returns one.
        EXPECT_TRUE(made.called) << "makePair never completed";
        return made;
    }

    // One "type/tag" entry per stream in file order, so comparing the whole list checks the order
    // and the absence of extra tracks as well as the kinds.
    static QStringList codecTypes(const QString& movie)
    {
        QStringList types;
        for (const QJsonValue& stream : export_test::probeStreams(movie)) {
            const QJsonObject s = stream.toObject();
            types << s.value("codec_type").toString() + "/" + s.value("codec_tag_string").toString();
        }
        return types;
    }

    // With -D and -j each tag becomes an object holding a decimal "id" and a "val", and -G1 puts
    // the group before the name. The result is empty when exiftool fails or the tag is absent,
    // which cannot equal a real identifier.
    static QString exiftoolIdentifier(const QString& jpeg)
    {
        // Tag 0x0011 of the maker notes, whatever name this exiftool gives it.
        const QJsonArray all = QJsonDocument::fromJson(export_test::run(QStringLiteral("exiftool"),
                                                                        {"-j", "-a", "-u", "-G1", "-D", jpeg}))
                                   .array();
        if (all.isEmpty())
            return {};
        const QJsonObject tags = all.first().toObject();
        for (auto it = tags.begin(); it != tags.end(); ++it) {
            const QJsonObject tag = it.value().toObject();
            // The group has to be checked too, since the same number can mean another tag in
            // another group.
            if (it.key().startsWith("Apple:") && tag.value("id").toInt() == 0x11)
                return tag.value("val").toString();
        }
        return {};
    }
};

TEST_F(LivePhotoTest, AStillAndASilentVideoBecomeAMatchingPair)
{
    const QString video = exportLikeVideo();
    const Made made = make(stillJpeg(), video);
    ASSERT_TRUE(made.object.has_value());
    ASSERT_TRUE(made.pair.has_value());
    const QString id = made.object->identifier;
    // fromString gives a null QUuid for text it cannot parse, so this requires the identifier to
    // be a well-formed UUID.
    EXPECT_EQ(QUuid::fromString(id).isNull(), false);
    EXPECT_EQ(made.pair->pairedImage, QDir(LivePhoto::shared().cacheDirectory()).filePath(id + ".jpg"));
    EXPECT_EQ(made.pair->pairedVideo, QDir(LivePhoto::shared().cacheDirectory()).filePath(id + ".mov"));

    // The same identifier must be found in the JPEG's maker notes and in the movie's metadata, as
    // read by two independent programs; it is what ties the halves together.
    EXPECT_EQ(exiftoolIdentifier(made.pair->pairedImage), id);
    const QJsonObject format = export_test::probe(made.pair->pairedVideo, {"-show_format"}).value("format").toObject();
    EXPECT_EQ(format.value("tags").toObject().value("com.apple.quicktime.content.identifier").toString(), id);
    EXPECT_TRUE(format.value("format_name").toString().contains("mov"));
    // No audio entry may appear for a silent source, and the metadata track comes after the video.
    EXPECT_EQ(codecTypes(made.pair->pairedVideo), (QStringList{"video/avc1", "data/mebx"}));

    // The JPEG is the given still (its picture), the movie the video's frames.
    QImage still(made.pair->pairedImage);
    EXPECT_LE(export_test::colourDistance(testing_support::meanColour(still, still.rect()), QColor(30, 140, 220)), 3);
    const QList<QImage> frames = export_test::decodedFrames(made.pair->pairedVideo, 64, 48);
    // Decoding gives one picture per coded frame, so the long first frame is not doubled and index
    // 17 is frame 17. The assertion also guards that index.
    ASSERT_EQ(frames.size(), 50);
    EXPECT_LE(export_test::colourDistance(testing_support::meanColour(frames[17], frames[17].rect()), frameColour(17)),
              3);

    // The still time marks about one frame (the frame total is an estimate)
    // in the middle of the source's 5.1 s.
    EXPECT_NEAR(made.object->stillTime.start.seconds(), 2.55, 0.001);
    // Sharing 5.1 s among 50 frames gives 0.102 s and among 51 gives 0.1 s; the tolerance admits
    // either count.
    EXPECT_NEAR(made.object->stillTime.duration.seconds(), 0.1, 0.005);
}

TEST_F(LivePhotoTest, SoundIsKeptAndTheStillTimeIsTheMiddleFrameInTheSourceTimescale)
{
    const QString video = videoWithSound();
    EXPECT_EQ(LivePhoto::estimatedFrameCount(video), 50);
    // Halfway through 3000 ticks is 1500, and 3000 ticks over 50 frames is 60 ticks each.
    const std::optional<StillImageTime> range = LivePhoto::stillTimeRange(video, 50, 0.5);
    ASSERT_TRUE(range.has_value());
    EXPECT_EQ(range->start.value, 1500);
    EXPECT_EQ(range->duration.value, 60);
    EXPECT_EQ(range->start.timescale, 600);

    const Made made = make(stillJpeg(), video);
    ASSERT_TRUE(made.pair.has_value());
    EXPECT_EQ(codecTypes(made.pair->pairedVideo), (QStringList{"video/avc1", "audio/mp4a", "data/mebx"}));
    // Reading the track back from the finished movie shows that the ticks and timescale were
    // stored unchanged, not rescaled to an equal time.
    const std::optional<StillImageTime> read = StillImageTimeTrack::read(made.pair->pairedVideo);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->start.value, 1500);
    EXPECT_EQ(read->duration.value, 60);
    EXPECT_EQ(read->start.timescale, 600);

    // A pair made again from that movie without a still takes its still at
    // the marked time (the middle), and marks the middle again.
    const Made again = make(std::nullopt, made.pair->pairedVideo);
    ASSERT_TRUE(again.object.has_value());
    EXPECT_NE(again.object->identifier, made.object->identifier);
    EXPECT_EQ(exiftoolIdentifier(again.pair->pairedImage), again.object->identifier);
    // 1500 / 600 is exactly 2.5 in binary floating point, so no tolerance is needed.
    EXPECT_EQ(again.object->stillTime.start.seconds(), 2.5);
}

TEST_F(LivePhotoTest, WithoutAStillTheFrameShownInTheMiddleIsTaken)
{
    // The export's video shows frame k from (k + 1) / 10 s (frame 0 from 0 s),
    // for 5.1 s: the middle, 2.55 s, shows frame 24.
    const Made made = make(std::nullopt, exportLikeVideo());
    ASSERT_TRUE(made.pair.has_value());
    QImage still(made.pair->pairedImage);
    ASSERT_FALSE(still.isNull());
    // Frame 24 occupies slot 25, from 2.5 s to 2.6 s. Its brightness is 80, against 230 for frame
    // 23 and 130 for frame 25, so being one frame off would exceed the tolerance.
    EXPECT_LE(export_test::colourDistance(testing_support::meanColour(still, still.rect()), frameColour(24)), 4);
}

TEST_F(LivePhotoTest, AnythingButAVideoMakesNoPair)
{
    QFile junk(file(QStringLiteral("junk.mp4")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    EXPECT_FALSE(make(stillJpeg(), junk.fileName()).pair.has_value());
    EXPECT_FALSE(make(std::nullopt, junk.fileName()).pair.has_value());
    // A still that was named but cannot be found is a failure; it is not replaced by a frame of
    // the video. In all three cases make() also checks that the callback still comes.
    EXPECT_FALSE(make(file(QStringLiteral("missing.jpg")), exportLikeVideo()).pair.has_value());
}

TEST_F(LivePhotoTest, APairWhoseHalvesDoNotMatchIsRefused)
{
    const Made first = make(stillJpeg(), exportLikeVideo());
    // Both pairs come from the same picture and the same frames, so crossing their halves leaves
    // the identifiers as the mismatch.
    const Made second = make(stillJpeg(), exportLikeVideo());
    ASSERT_TRUE(first.pair && second.pair);
    struct Row {
        const char* name;
        LivePhotoResources pair;
    };
    const Row rows[] = {
        {"identifiers differ", {first.pair->pairedImage, second.pair->pairedVideo}},
        {"movie without a still time", {first.pair->pairedImage, file(QStringLiteral("export.mp4"))}},
        {"picture without maker notes", {stillJpeg(), first.pair->pairedVideo}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        bool called = false;
        LivePhoto::requestLivePhoto(row.pair, [&called](std::optional<LivePhotoObject> object,
                                                        std::optional<LivePhotoResources> pair) {
            called = true;
            EXPECT_FALSE(object.has_value());
            EXPECT_FALSE(pair.has_value());
        });
        // The callback refers to this iteration's `called`, so the queue is drained before the
        // next row begins.
        clock().runAll();
        EXPECT_TRUE(called);
    }
}

TEST(MakerNoteTest, TheIdentifierRoundTripsAndBrokenNotesGiveNothing)
{
    const QString id = QStringLiteral("0A1B2C3D-4E5F-4061-8273-94A5B6C7D8E9");
    const QByteArray note = LivePhoto::makerNote(id);
    // The explicit length of 14 is needed because the header contains zero bytes; without it the
    // literal would end after the nine letters and space of "Apple iOS".
    EXPECT_TRUE(note.startsWith(QByteArray("Apple iOS\0\0\x01MM", 14)));
    EXPECT_EQ(LivePhoto::makerNoteIdentifier(note), id);
    // In a TIFF-style entry a value of up to four bytes sits in the entry itself. "AB" with its
    // terminator takes three, while the 36-character identifier has to be reached through an
    // offset.
    EXPECT_EQ(LivePhoto::makerNoteIdentifier(LivePhoto::makerNote(QStringLiteral("AB"))), QStringLiteral("AB"));
    QByteArray wrongOffset = note;
    // The 14-byte header and a 2-byte entry count put the first entry at 16. Its value or offset
    // field starts 8 bytes in, and + 3 is the low byte of that big-endian number.
    wrongOffset[16 + 8 + 3] = char(0xF0);
    // Twenty bytes end inside the first entry, which spans 16 to 27. Forty bytes keep that entry
    // whole but cannot hold the 36 characters it points to.
    for (const QByteArray& broken : {note.left(20), note.left(40), QByteArray("Apple iOS"), wrongOffset})
        EXPECT_FALSE(LivePhoto::makerNoteIdentifier(broken).has_value());
}

} // namespace
