// Video assets and their pictures on clips written here: the track's facts,
// the display turn read from the container and applied to frames, the
// generator's tolerances at the ends, and the first and last frame helpers.
#include "platform/media/AssetImageGenerator.h"
#include "platform/media/VideoAsset.h"
#include "platform/media/VideoFrameImages.h"

#include "ClipEncoder.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/display.h>
}

using platform::media::AssetImageGenerator;
using platform::media::MediaTime;
using platform::media::VideoAsset;

namespace {

const QColor red(220, 30, 30), green(30, 200, 40), blue(30, 40, 220);

// A 64x48 frame of `fill` with a red 16x12 block in its coded top-left corner.
QImage markedFrame(QColor fill)
{
    QImage frame(64, 48, QImage::Format_RGB32);
    frame.fill(fill);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x)
            frame.setPixelColor(x, y, red);
    return frame;
}

// Frames of the given colours at 25 fps, each marked in the top-left corner.
QString writeClip(const QString& path, const QList<QColor>& fills)
{
    clips::ClipEncoder encoder;
    EXPECT_TRUE(encoder.open(path, 64, 48, 25, 25)) << qPrintable(encoder.errorString());
    for (const QColor& fill : fills)
        EXPECT_TRUE(encoder.addFrame(markedFrame(fill))) << qPrintable(encoder.errorString());
    EXPECT_TRUE(encoder.finish()) << qPrintable(encoder.errorString());
    return path;
}

// Copies `from` into `to` as is, with a display matrix that turns the picture
// `clockwise` degrees (what a camera held upright writes).
bool remuxTurned(const QString& from, const QString& to, int clockwise)
{
    AVFormatContext* in = nullptr;
    if (avformat_open_input(&in, from.toUtf8().constData(), nullptr, nullptr) < 0)
        return false;
    bool ok = avformat_find_stream_info(in, nullptr) >= 0;
    AVFormatContext* out = nullptr;
    ok = ok && avformat_alloc_output_context2(&out, nullptr, "mp4", to.toUtf8().constData()) >= 0;
    for (unsigned i = 0; ok && i < in->nb_streams; ++i) {
        AVStream* stream = avformat_new_stream(out, nullptr);
        ok = stream && avcodec_parameters_copy(stream->codecpar, in->streams[i]->codecpar) >= 0;
        if (!ok)
            break;
        stream->codecpar->codec_tag = 0;
        stream->time_base = in->streams[i]->time_base;
        auto* matrix = reinterpret_cast<int32_t*>(
            av_stream_new_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, 9 * sizeof(int32_t)));
        ok = matrix != nullptr;
        if (ok)
            av_display_rotation_set(matrix, double(clockwise));
    }
    ok = ok && avio_open(&out->pb, to.toUtf8().constData(), AVIO_FLAG_WRITE) >= 0;
    ok = ok && avformat_write_header(out, nullptr) >= 0;
    AVPacket* packet = av_packet_alloc();
    while (ok && av_read_frame(in, packet) >= 0) {
        av_packet_rescale_ts(packet, in->streams[packet->stream_index]->time_base,
                             out->streams[packet->stream_index]->time_base);
        ok = av_interleaved_write_frame(out, packet) >= 0;
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    ok = ok && av_write_trailer(out) >= 0;
    if (out) {
        avio_closep(&out->pb);
        avformat_free_context(out);
    }
    avformat_close_input(&in);
    return ok;
}

bool near(QColor a, QColor b)
{
    return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 &&
           std::abs(a.blue() - b.blue()) < 40;
}

class VideoAssetTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString plain() { return writeClip(dir.filePath("plain.mp4"), {green, blue, blue}); }
    QString turned(int clockwise)
    {
        const QString path = dir.filePath(QStringLiteral("turned%1.mp4").arg(clockwise));
        EXPECT_TRUE(remuxTurned(plain(), path, clockwise));
        return path;
    }
};

TEST_F(VideoAssetTest, displayTurnGivesTransformSizeAndTurnedFrames)
{
    struct Row {
        int clockwise;
        QSize presented;
        // Where the coded top-left marker is seen once the frame is turned.
        QPoint markerSeenAt;
    };
    const Row rows[] = {
        {0, {64, 48}, {4, 4}},
        {90, {48, 64}, {43, 4}},
        {180, {64, 48}, {59, 43}},
        {270, {48, 64}, {4, 59}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.clockwise);
        QString error;
        const std::optional<VideoAsset> asset = VideoAsset::load(turned(row.clockwise), &error);
        ASSERT_TRUE(asset) << qPrintable(error);
        EXPECT_EQ(asset->rotation(), row.clockwise);
        EXPECT_EQ(asset->naturalSize(), QSize(64, 48));
        EXPECT_EQ(asset->presentationSize(), row.presented);
        EXPECT_EQ(asset->duration(), (MediaTime{3, 25}));
        EXPECT_DOUBLE_EQ(asset->nominalFrameRate(), 25.0);
        // The transform carries the coded picture onto the presented one.
        EXPECT_EQ(asset->preferredTransform().mapRect(QRectF(0, 0, 64, 48)), QRectF(QPointF(0, 0), row.presented));
        // Pixel centres: the coded pixel (4, 4) is seen at `markerSeenAt`.
        EXPECT_EQ(asset->preferredTransform().map(QPointF(4.5, 4.5)), QPointF(row.markerSeenAt) + QPointF(0.5, 0.5));

        AssetImageGenerator generator(*asset);
        generator.appliesPreferredTrackTransform = true;
        const std::optional<QImage> frame = generator.copyImage(MediaTime{0, 25}, &error);
        ASSERT_TRUE(frame) << qPrintable(error);
        EXPECT_EQ(frame->size(), row.presented);
        EXPECT_TRUE(near(frame->pixelColor(row.markerSeenAt), red));
        // The opposite corner is the frame's own colour.
        const QPoint opposite(row.presented.width() - 1 - row.markerSeenAt.x(),
                              row.presented.height() - 1 - row.markerSeenAt.y());
        EXPECT_TRUE(near(frame->pixelColor(opposite), green));

        AssetImageGenerator unturned(*asset);
        const std::optional<QImage> coded = unturned.copyImage(MediaTime{0, 25});
        ASSERT_TRUE(coded);
        EXPECT_EQ(coded->size(), QSize(64, 48));
        EXPECT_TRUE(near(coded->pixelColor(4, 4), red));
    }
}

TEST_F(VideoAssetTest, toleranceDecidesWhetherTimesOutsideTheAssetAreAnswered)
{
    const std::optional<VideoAsset> asset = VideoAsset::load(plain());
    ASSERT_TRUE(asset);
    struct Row {
        const char* name;
        std::optional<MediaTime> tolerance;
        MediaTime time;
        bool answered;
        QColor colour;
    };
    const Row rows[] = {
        {"unbounded, past the end", std::nullopt, MediaTime{2, 1}, true, blue},
        {"unbounded, before the start", std::nullopt, MediaTime{-1, 1}, true, green},
        {"zero, at the end", MediaTime{0, 1}, MediaTime{3, 25}, false, {}},
        {"zero, before the start", MediaTime{0, 1}, MediaTime{-1, 25}, false, {}},
        {"zero, inside", MediaTime{0, 1}, MediaTime{3, 50}, true, blue},
        {"one frame, at the end", MediaTime{1, 25}, MediaTime{3, 25}, true, blue},
        {"two frames, half a frame past the end", MediaTime{2, 25}, MediaTime{7, 50}, true, blue},
        {"one frame, two frames past the end", MediaTime{1, 25}, MediaTime{5, 25}, false, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        AssetImageGenerator generator(*asset);
        generator.requestedTimeToleranceBefore = row.tolerance;
        generator.requestedTimeToleranceAfter = row.tolerance;
        QString error;
        const std::optional<QImage> frame = generator.copyImage(row.time, &error);
        ASSERT_EQ(frame.has_value(), row.answered) << qPrintable(error);
        if (frame)
            EXPECT_TRUE(near(frame->pixelColor(40, 30), row.colour));
        else
            EXPECT_FALSE(error.isEmpty());
    }
}

TEST_F(VideoAssetTest, firstAndLastFrameImages)
{
    const QString path = writeClip(dir.filePath("three.mp4"), {green, blue, QColor(240, 240, 240)});
    const std::optional<QImage> first = platform::media::videoFirstFrameImage(QUrl::fromLocalFile(path));
    const std::optional<QImage> last = platform::media::videoLastFrameImage(QUrl::fromLocalFile(path));
    ASSERT_TRUE(first);
    ASSERT_TRUE(last);
    EXPECT_TRUE(near(first->pixelColor(40, 30), green));
    EXPECT_TRUE(near(last->pixelColor(40, 30), QColor(240, 240, 240)));

    // Turned as the display matrix asks.
    const std::optional<QImage> upright = platform::media::videoLastFrameImage(QUrl::fromLocalFile(turned(90)));
    ASSERT_TRUE(upright);
    EXPECT_EQ(upright->size(), QSize(48, 64));

    QFile page(dir.filePath("page.mp4"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<html><body>Not found</body></html>");
    page.close();
    for (const QUrl& url : {QUrl::fromLocalFile(page.fileName()), QUrl::fromLocalFile(dir.filePath("missing.mp4")),
                            QUrl(QStringLiteral("http://127.0.0.1:9/video.mp4"))}) {
        SCOPED_TRACE(qPrintable(url.toString()));
        EXPECT_FALSE(platform::media::videoFirstFrameImage(url));
        EXPECT_FALSE(platform::media::videoLastFrameImage(url));
    }
}

} // namespace
