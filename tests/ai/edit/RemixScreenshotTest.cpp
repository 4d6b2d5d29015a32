// The screenshot program as a reviewer runs it for the remix and thesaurus
// screens: a separate offscreen process that saves the remix screen idle and
// busy (the fake backend holds the remix callable) and the thesaurus with a
// word looked up, each presented over the editor as a user meets it. The
// presented prompt screen keeps its black page and white text.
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

TEST(RemixScreenshot, SavesTheRemixScreenIdleAndBusyAndTheThesaurusWithItsRows)
{
    QTemporaryDir folder;
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(VL_SCREENSHOTS_PROGRAM),
                  {QStringLiteral("--save"), folder.path(), QStringLiteral("remix"), QStringLiteral("remix-busy"),
                   QStringLiteral("thesaurus")});
    ASSERT_TRUE(process.waitForFinished(90000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();

    const QDir dir(folder.path());
    const QImage idle(dir.filePath(QStringLiteral("remix.png")));
    const QImage busy(dir.filePath(QStringLiteral("remix-busy.png")));
    const QImage thesaurus(dir.filePath(QStringLiteral("thesaurus.png")));
    ASSERT_EQ(idle.size(), QSize(1500, 1200));
    ASSERT_EQ(busy.size(), QSize(1500, 1200));
    ASSERT_EQ(thesaurus.size(), QSize(1500, 1200));

    // The imported picture fills the middle of the image view; the busy
    // screen covers it with its overlay, so it is clearly darker there.
    const QRect picture(400, 120, 700, 400);
    const double shown = meanValue(idle, picture);
    EXPECT_GT(shown, 60.0) << "the picture is shown";
    EXPECT_LT(meanValue(busy, picture), shown * 0.7) << "the busy overlay covers it";
    // The page beside the model buttons is black, not a light default background.
    EXPECT_LT(meanValue(idle, QRect(400, 960, 900, 40)), 10.0);
    // The design's colours, pixel by pixel: the page is black at its edges
    // and beside the picture.
    for (const QPoint at : {QPoint(4, 600), QPoint(1400, 600), QPoint(1400, 300), QPoint(1400, 975)}) {
        const QColor page = idle.pixelColor(at);
        EXPECT_LE(page.value(), 8) << "page at " << at.x() << "," << at.y();
    }

    // Light rows of words on black below the search field (the entry word
    // white, its synonyms grey); the right half of the list stays black.
    EXPECT_GT(meanValue(thesaurus, QRect(0, 120, 120, 800)), 4.0);
    EXPECT_LT(meanValue(thesaurus, QRect(800, 300, 600, 600)), 1.0);
}

} // namespace
