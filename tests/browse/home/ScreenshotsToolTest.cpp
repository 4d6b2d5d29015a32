// The screenshot program as a user runs it: a separate process on the
// offscreen platform that lists its screens, saves the PROJECTS grid over its
// fixture projects as a PNG, and refuses a name it does not know.
#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct ToolRun {
    int exitCode = -1;
    QString out;
    QString err;
};

ToolRun runTool(const QStringList& arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(VL_SCREENSHOTS_PROGRAM), arguments);
    ToolRun run;
    if (!process.waitForFinished(90000))
        return run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

// The share of pixels inside `area` that are clearly coloured (a fixture
// photo), as opposed to the browser's black background and white text.
double colouredShare(const QImage& image, const QRect& area)
{
    int coloured = 0;
    int total = 0;
    for (int y = area.top(); y <= area.bottom(); y += 2)
        for (int x = area.left(); x <= area.right(); x += 2) {
            const QColor c = image.pixelColor(x, y);
            ++total;
            if (c.hsvSaturation() > 60 && c.value() > 40)
                ++coloured;
        }
    return total ? double(coloured) / total : 0.0;
}

} // namespace

TEST(ScreenshotsTool, ListsTheProjectsScreen)
{
    const ToolRun run = runTool({QStringLiteral("--list")});
    ASSERT_EQ(run.exitCode, 0) << qPrintable(run.err);
    EXPECT_TRUE(run.out.split(QLatin1Char('\n')).contains(QStringLiteral("projects"))) << qPrintable(run.out);
}

TEST(ScreenshotsTool, SavesTheProjectsGridWithItsFixtureTiles)
{
    QTemporaryDir folder;
    const ToolRun run = runTool({QStringLiteral("--save"), folder.path(), QStringLiteral("projects")});
    ASSERT_EQ(run.exitCode, 0) << qPrintable(run.err);
    const QString png = QDir(folder.path()).filePath(QStringLiteral("projects.png"));
    // The screen as presented over the editor, then the whole window.
    EXPECT_EQ(run.out.trimmed().split(QLatin1Char('\n')),
              (QStringList{png, QDir(folder.path()).filePath(QStringLiteral("projects-window.png"))}));
    const QImage shot(png);
    ASSERT_FALSE(shot.isNull());
    ASSERT_EQ(shot.size(), QSize(1300, 900));
    // The title bar stays black; below it the nine tiles (three rows in the
    // densest grid) cover most of the upper half with their photographs.
    EXPECT_LT(colouredShare(shot, QRect(0, 0, 1300, 40)), 0.05);
    EXPECT_GT(colouredShare(shot, QRect(0, 100, 1300, 350)), 0.5);
}

TEST(ScreenshotsTool, AScreenSavedWithOthersLooksAsWhenSavedAlone)
{
    // Each screen writes its own fixture projects; none may see another's.
    QTemporaryDir together;
    QTemporaryDir alone;
    const ToolRun both = runTool({QStringLiteral("--save"), together.path(), QStringLiteral("projects"), QStringLiteral("home")});
    ASSERT_EQ(both.exitCode, 0) << qPrintable(both.err);
    const ToolRun one = runTool({QStringLiteral("--save"), alone.path(), QStringLiteral("home")});
    ASSERT_EQ(one.exitCode, 0) << qPrintable(one.err);
    const QImage first(QDir(together.path()).filePath(QStringLiteral("home.png")));
    const QImage second(QDir(alone.path()).filePath(QStringLiteral("home.png")));
    ASSERT_FALSE(first.isNull());
    EXPECT_TRUE(QFileInfo::exists(QDir(together.path()).filePath(QStringLiteral("projects.png"))));
    EXPECT_EQ(first, second);
}

TEST(ScreenshotsTool, AnUnknownScreenFailsAndWritesNothing)
{
    QTemporaryDir folder;
    const ToolRun run = runTool({QStringLiteral("--save"), folder.path(), QStringLiteral("no-such-screen")});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains(QStringLiteral("no-such-screen")));
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files).isEmpty());
}
