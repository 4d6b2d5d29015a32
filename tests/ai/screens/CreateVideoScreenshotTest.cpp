// The screenshot program as a reviewer runs it for the video effects screen:
// a separate offscreen process saves the ready screen, the busy one (the
// fake backend holds the job) and the presets grid. Ready, the first frame
// shows and the create button is teal; busy, the frame is blurred under the
// dot cloud and the button dimmed; the grid outlines one card in teal.
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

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

// Pixels close to the system teal the screen uses for create and selection.
int tealPixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2) {
            const QColor c = image.pixelColor(x, y);
            count += (c.blue() > 150 && c.green() > 130 && c.red() < 110 && c.green() - c.red() > 60) ? 1 : 0;
        }
    return count;
}

// Pixels of `area` that are not near black.
int litPixels(const QImage& image, const QRect& area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += image.pixelColor(x, y).value() > 40 ? 1 : 0;
    return count;
}

// Mean absolute difference of two pictures over `area`, 0 … 255.
double difference(const QImage& a, const QImage& b, const QRect& area)
{
    double sum = 0;
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); y += 3)
        for (int x = area.left(); x <= area.right(); x += 3) {
            const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            sum += (std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) + std::abs(p.blue() - q.blue())) / 3.0;
            ++count;
        }
    return count ? sum / count : 0;
}

TEST(CreateVideoScreenshot, SavesTheReadyAndBusyScreensAndThePresetsGrid)
{
    QTemporaryDir folder;
    const QImage ready = save(folder, QStringLiteral("videofx-ready"));
    const QImage busy = save(folder, QStringLiteral("videofx-busy"));
    const QImage grid = save(folder, QStringLiteral("videofx-presets"));
    ASSERT_EQ(ready.size(), QSize(1300, 900));
    ASSERT_EQ(busy.size(), QSize(1300, 900));
    ASSERT_EQ(grid.size(), QSize(1300, 900));

    // The frame band under the header.
    const QRect frames(350, 190, 600, 180);
    EXPECT_GT(ready.copy(frames).scaled(1, 1, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).pixelColor(0, 0).value(),
              40)
        << "the first frame is shown";
    EXPECT_GT(difference(ready, busy, frames), 2.0) << "busy, the frame is blurred under the dot cloud";
    // The dot cloud reaches beyond the frame, where the ready screen is black.
    const QRect beside(0, 150, 440, 230);
    EXPECT_LT(litPixels(ready, beside), 5);
    EXPECT_GT(litPixels(busy, beside), 20);
    // Under the preset row the screen stays black (no light scroll-view backgrounds).
    EXPECT_LT(litPixels(ready, QRect(1100, 750, 190, 140)), 5);
    EXPECT_GT(tealPixels(ready), 400) << "the create button and the selected preset are teal";
    EXPECT_LT(tealPixels(busy), tealPixels(ready)) << "busy, the create button is dimmed";
    EXPECT_GT(tealPixels(grid), 50) << "the current card is outlined";
}

} // namespace
