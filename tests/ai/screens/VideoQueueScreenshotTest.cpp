// The screenshot program as a reviewer runs it for the video queue screen: a
// separate offscreen process saves the queue with an item of every status.
// The picture must show each status word in its colour and the pulsing
// thumbnails' cyan outline.
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

int near(QColor a, QColor b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 40;
}

TEST(VideoQueueScreenshot, SavesTheQueueWithEveryStatusInItsColour)
{
    QTemporaryDir folder;
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(VL_SCREENSHOTS_PROGRAM), {QStringLiteral("--save"), folder.path(), "video-queue"});
    ASSERT_TRUE(process.waitForFinished(90000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    const QImage shot(QDir(folder.path()).filePath("video-queue.png"));
    ASSERT_EQ(shot.size(), QSize(1500, 1200));

    struct Colour {
        const char* name;
        QColor colour;
        int count = 0;
    };
    Colour colours[] = {{"pending grey", QColor(142, 142, 147)},
                        {"processing yellow", QColor(255, 214, 10)},
                        {"completed green", QColor(48, 209, 88)},
                        {"failed red", QColor(255, 69, 58)},
                        {"cyan outline", QColor(100, 210, 255)}};
    // The status words sit at the right end of the rows.
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            for (Colour& c : colours)
                c.count += near(shot.pixelColor(x, y), c.colour);
    for (const Colour& c : colours)
        EXPECT_GT(c.count, 10) << c.name;
    // The background is black.
    EXPECT_EQ(shot.pixelColor(shot.width() / 2, shot.height() - 3), QColor(Qt::black));
}

} // namespace
