// The screenshot program as a reviewer runs it for the image-to-video
// screen: a separate offscreen process saves the ready screen and the busy
// one (the fake backend holds the job). Busy, the start image is dimmed and
// blurred under the dot cloud.
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The mean brightness (0 … 255) over `area`, sampled every third pixel.
double meanValue(const QImage& image, const QRect& area)
{
    double sum = 0;
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); y += 3)
        for (int x = area.left(); x <= area.right(); x += 3) {
            sum += image.pixelColor(x, y).value();
            ++count;
        }
    return count ? sum / count : 0;
}

QImage save(const QTemporaryDir& folder, const QString& name)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(VL_SCREENSHOTS_PROGRAM), {QStringLiteral("--save"), folder.path(), name});
    EXPECT_TRUE(process.waitForFinished(90000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return QImage(QDir(folder.path()).filePath(name + QStringLiteral(".png")));
}

TEST(VideoScreenshot, SavesTheReadyScreenAndTheBusyOneWithItsStartImageDimmed)
{
    QTemporaryDir folder;
    const QImage ready = save(folder, QStringLiteral("video-ready"));
    const QImage busy = save(folder, QStringLiteral("video-busy"));
    ASSERT_EQ(ready.size(), QSize(1500, 1200));
    ASSERT_EQ(busy.size(), QSize(1500, 1200));

    // The start image fills the band under the header (a landscape scene).
    const QRect band(300, 200, 900, 300);
    const double shown = meanValue(ready, band);
    const double dimmed = meanValue(busy, band);
    EXPECT_GT(shown, 40.0) << "the start image is shown";
    EXPECT_LT(dimmed, shown * 0.9) << "busy, the image is shown at reduced opacity";
    EXPECT_GT(dimmed, 10.0) << "busy, the image is still there";
}

} // namespace
