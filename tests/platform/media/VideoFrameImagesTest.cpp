// The last frame of a video file: the picture shown at the end of a clip
// written here, and no picture for files that give none.
#include "platform/media/VideoFrameImages.h"

#include "ClipEncoder.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using platform::media::videoLastFrameImage;

namespace {

// Frames of one colour each, at `rate` frames per second.
QString writeClip(const QString& path, const QList<QColor>& colours, int rate)
{
    clips::ClipEncoder encoder;
    EXPECT_TRUE(encoder.open(path, 64, 48, rate, rate)) << qPrintable(encoder.errorString());
    for (const QColor& colour : colours) {
        QImage frame(64, 48, QImage::Format_RGB32);
        frame.fill(colour);
        EXPECT_TRUE(encoder.addFrame(frame)) << qPrintable(encoder.errorString());
    }
    EXPECT_TRUE(encoder.finish()) << qPrintable(encoder.errorString());
    return path;
}

TEST(VideoFrameImagesTest, theLastFrameIsThePictureShownAtTheEnd)
{
    QTemporaryDir dir;
    const QList<QColor> colours = {QColor(220, 30, 30), QColor(30, 200, 40), QColor(30, 40, 220)};
    struct Case {
        const char* name;
        int rate;
    };
    // At 60 frames per second the last frame starts 1/60 s before the end, so
    // the 0.001 s margin and the timescale of 60 must still land on it.
    for (const Case& c : {Case{"25 fps", 25}, Case{"60 fps", 60}, Case{"2 fps", 2}}) {
        SCOPED_TRACE(c.name);
        const QString path = writeClip(dir.filePath(QStringLiteral("clip%1.mp4").arg(c.rate)), colours, c.rate);
        const std::optional<QImage> frame = videoLastFrameImage(QUrl::fromLocalFile(path));
        ASSERT_TRUE(frame.has_value());
        EXPECT_EQ(frame->size(), QSize(64, 48));
        const QRgb centre = frame->pixel(32, 24);
        EXPECT_GT(qBlue(centre), 150);
        EXPECT_LT(qRed(centre), 90);
        EXPECT_LT(qGreen(centre), 90);
    }
}

TEST(VideoFrameImagesTest, filesThatGiveNoPictureGiveNone)
{
    QTemporaryDir dir;
    const QString text = dir.filePath(QStringLiteral("notes.mp4"));
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a video at all");
    file.close();
    for (const QUrl& url : {QUrl::fromLocalFile(dir.filePath(QStringLiteral("missing.mp4"))),
                            QUrl::fromLocalFile(text), QUrl(QStringLiteral("http://127.0.0.1:9/clip.mp4"))}) {
        SCOPED_TRACE(url.toString().toStdString());
        EXPECT_FALSE(videoLastFrameImage(url).has_value());
    }
}

} // namespace
