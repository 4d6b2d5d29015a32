// The screenshot program as a reviewer runs it for the last onboarding page
// and the info screen: a separate offscreen process that saves each screen at
// the sheet size, with its picture shown, the third page dot current and no
// skip button on the last page, and the info screen's filled button.
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QImage shoot(const QString& folder, const QString& name)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(VL_SCREENSHOTS_PROGRAM), {QStringLiteral("--save"), folder, name});
    EXPECT_TRUE(process.waitForFinished(90000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return QImage(QDir(folder).filePath(name + QStringLiteral(".png")));
}

// The spread of brightness (max − min) over `area`, sampled every second pixel.
int spread(const QImage& image, const QRect& area)
{
    int low = 255, high = 0;
    for (int y = area.top(); y <= area.bottom(); y += 2)
        for (int x = area.left(); x <= area.right(); x += 2) {
            const int v = image.pixelColor(x, y).value();
            low = std::min(low, v);
            high = std::max(high, v);
        }
    return high - low;
}

TEST(OnboardingScreenshot, TheLastPageShowsItsPictureAndThirdDotWithoutSkip)
{
    QTemporaryDir folder;
    const QImage shot = shoot(folder.path(), QStringLiteral("onboarding-page3"));
    ASSERT_EQ(shot.size(), QSize(700, 890));
    const QColor background = shot.pixelColor(10, 600);
    EXPECT_NEAR(background.red(), 34, 2) << "the pages' dark grey";
    // The night city: many colours over the picture area.
    EXPECT_GT(spread(shot, QRect(40, 30, 620, 400)), 120);
    // Dots at x 334, 350 and 366 on the row at y 864: the third is current (white).
    EXPECT_GT(shot.pixelColor(366, 864).value(), shot.pixelColor(334, 864).value());
    // Right of the picture, where the right-aligned "SKIP" ends on the other
    // pages, there is only the background on the last page.
    EXPECT_LT(spread(shot, QRect(663, 20, 12, 16)), 8);
}

TEST(OnboardingScreenshot, TheInfoScreenShowsItsPictureAndButtons)
{
    QTemporaryDir folder;
    const QImage shot = shoot(folder.path(), QStringLiteral("info"));
    ASSERT_EQ(shot.size(), QSize(700, 890));
    EXPECT_GT(spread(shot, QRect(60, 120, 580, 380)), 80) << "the picture is shown";
    // The filled "GETTING STARTED" button sits above the outlined ones.
    int lightRows = 0;
    for (int y = 600; y < 890; y += 2)
        if (shot.pixelColor(240, y).value() > 200)
            ++lightRows;
    EXPECT_GT(lightRows, 10);
}

} // namespace
