// The screenshot program as a reviewer runs it for the last onboarding page
// and the info screen: a separate offscreen process that saves each screen at
// the sheet size, with its picture shown, the third page dot current and no
// skip button on the last page, and the info screen's filled button. Each is
// presented over the editor, as a user meets it; there the info and welcome
// video headings stay light on their dark page.
#include <QDir>
#include <QFile>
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

// Light pixels of letters in `area`: near the design's text colour, on rows
// without a long light run (a filled button's face is no lettering).
int letterPixels(const QImage& image, const QRect& area, const QColor& text)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        int row = 0, run = 0, longest = 0;
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            const bool near = std::abs(c.red() - text.red()) <= 12 && std::abs(c.green() - text.green()) <= 12
                              && std::abs(c.blue() - text.blue()) <= 12;
            run = near ? run + 1 : 0;
            longest = std::max(longest, run);
            row += near ? 1 : 0;
        }
        if (longest < 120)
            count += row;
    }
    return count;
}

TEST(OnboardingScreenshot, PresentedHeadingsAreLightOnTheDarkPage)
{
    const QColor page(0x0E, 0x0E, 0x10);
    const QColor text(0xF2, 0xF2, 0xF7);
    struct Shot {
        const char* name;
        QRect headingBand;  // where the heading lies, with some page around it
    };
    const Shot shots[] = {{"info", QRect(40, 500, 620, 80)}, {"welcome-video", QRect(40, 690, 620, 60)}};
    QTemporaryDir folder;
    for (const Shot& s : shots) {
        SCOPED_TRACE(s.name);
        const QImage shot = shoot(folder.path(), QString::fromLatin1(s.name));
        ASSERT_EQ(shot.size(), QSize(700, 890));
        EXPECT_TRUE(QFile::exists(QDir(folder.path()).filePath(QString::fromLatin1(s.name) + "-window.png")))
            << "the whole window, the editor around the sheet, is saved too";
        for (const QPoint at : {QPoint(8, 445), QPoint(691, 445), QPoint(8, 880)}) {
            const QColor c = shot.pixelColor(at);
            EXPECT_NEAR(c.red(), page.red(), 3) << at.x() << "," << at.y();
            EXPECT_NEAR(c.blue(), page.blue(), 3) << at.x() << "," << at.y();
        }
        EXPECT_GT(letterPixels(shot, s.headingBand, text), 150) << "the heading is drawn in the light text colour";
    }
}

} // namespace
