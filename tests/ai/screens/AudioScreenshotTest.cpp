// The screenshot program as a reviewer runs it for the sound screen with a
// video: a separate offscreen process that saves the screen with the video's
// first frame in the image view on the black page.
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The largest difference between channel means of `area`'s rows: zero for a
// flat fill such as the drop placeholder's card.
int rowSpread(const QImage& image, const QRect& area)
{
    int lowest = 255 * 3;
    int highest = 0;
    for (int y = area.top(); y <= area.bottom(); y += 8) {
        int sum = 0;
        int count = 0;
        for (int x = area.left(); x <= area.right(); x += 8) {
            const QColor c = image.pixelColor(x, y);
            sum += c.red() + c.green() + c.blue();
            ++count;
        }
        const int mean = count ? sum / count : 0;
        lowest = std::min(lowest, mean);
        highest = std::max(highest, mean);
    }
    return highest - lowest;
}

TEST(AudioScreenshot, SavesTheSoundScreenWithTheFirstFrameOfItsVideo)
{
    QTemporaryDir folder;
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(VL_SCREENSHOTS_PROGRAM),
                  {QStringLiteral("--save"), folder.path(), QStringLiteral("audio-video")});
    ASSERT_TRUE(process.waitForFinished(90000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();

    const QImage shot(QDir(folder.path()).filePath(QStringLiteral("audio-video.png")));
    ASSERT_EQ(shot.size(), QSize(1500, 1200));
    // The landscape's sky-to-hills gradient fills the middle of the image
    // view; the placeholder card there would be one flat grey.
    EXPECT_GT(rowSpread(shot, QRect(600, 120, 300, 480)), 60);
    const QColor corner = shot.pixelColor(10, 600);
    EXPECT_LT(corner.value(), 20) << "the page is black";
}

} // namespace
