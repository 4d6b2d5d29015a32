// The screenshot program as a reviewer runs it for the busy upscale screen:
// a separate offscreen process that saves the screen while the fake
// backend holds the upscaler, with the picture shown and the page around
// it black.
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The mean brightness (0 … 255) over `area`, sampled every fourth pixel.
double meanValue(const QImage& image, const QRect& area)
{
    double sum = 0;
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); y += 4)
        for (int x = area.left(); x <= area.right(); x += 4) {
            sum += image.pixelColor(x, y).value();
            ++count;
        }
    return count ? sum / count : 0;
}

TEST(UpscaleScreenshot, SavesTheBusyScreenWithItsPictureOnABlackPage)
{
    QTemporaryDir folder;
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(VL_SCREENSHOTS_PROGRAM), {QStringLiteral("--save"), folder.path(),
                                                          QStringLiteral("upscale-busy")});
    ASSERT_TRUE(process.waitForFinished(90000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();

    const QImage shot(QDir(folder.path()).filePath(QStringLiteral("upscale-busy.png")));
    ASSERT_EQ(shot.size(), QSize(1500, 1200));
    // The scene sits in the upper part of the page; the page below the
    // slider is black, not a light default background.
    const QColor sky = shot.pixelColor(750, 150);
    EXPECT_GT(sky.red() + sky.blue(), 40) << "the picture is shown";
    EXPECT_LT(meanValue(shot, QRect(0, 850, 1500, 200)), 10.0);
}

} // namespace
