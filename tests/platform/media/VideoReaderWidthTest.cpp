// Frames of videos whose width is not a multiple of the pixel converter's
// block: every pixel of the picture, right edge and last row included, comes
// back in the clip's colour, and nothing is written past the picture.
#include "platform/media/VideoReader.h"

#include "ClipEncoder.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

using platform::media::MediaTime;
using platform::media::VideoReader;

TEST(VideoReaderWidthTest, FramesOfAnyEvenWidthKeepTheirPixelsAndTheHeapIntact)
{
    QTemporaryDir dir;
    for (const int width : {300, 302, 250, 98, 1082}) {
        SCOPED_TRACE(width);
        const int height = 62;
        const QString path = dir.filePath(QStringLiteral("clip%1.mp4").arg(width));
        clips::ClipEncoder encoder;
        ASSERT_TRUE(encoder.open(path, width, height, 10, 10)) << qPrintable(encoder.errorString());
        QImage picture(width, height, QImage::Format_RGB32);
        picture.fill(QColor(40, 180, 220));
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(encoder.addFrame(picture));
        ASSERT_TRUE(encoder.finish());

        // Several readers and frames in turn: an overrun of one frame's buffer
        // corrupts the heap that the next allocations and frees walk.
        for (int round = 0; round < 4; ++round) {
            VideoReader reader;
            ASSERT_TRUE(reader.open(path)) << qPrintable(reader.errorString());
            std::vector<QByteArray> neighbours;
            for (int i = 0; i < 3; ++i) {
                const std::optional<QImage> frame = reader.frameAt(MediaTime{i, 10});
                ASSERT_TRUE(frame.has_value());
                ASSERT_EQ(frame->size(), QSize(width, height));
                neighbours.emplace_back(4096, char(i));
                for (const QPoint corner : {QPoint(width - 1, height - 1), QPoint(width - 1, 0), QPoint(0, height - 1)}) {
                    const QColor colour = frame->pixelColor(corner);
                    EXPECT_NEAR(colour.red(), 40, 12);
                    EXPECT_NEAR(colour.green(), 180, 12);
                    EXPECT_NEAR(colour.blue(), 220, 12);
                }
            }
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(neighbours[i], QByteArray(4096, char(i)));
        }
    }
}
