// The screenshot program as a reviewer runs it for the mask editor: a
// separate offscreen process that saves the editor after two erase strokes,
// where the grid shows through the strokes and nowhere else on the picture.
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A pixel of the editor's grid: one of its two neutral greys.
bool isGrid(const QColor& c)
{
    return c.red() == c.green() && c.green() == c.blue() && (c.red() == 204 || c.red() == 153);
}

TEST(MaskEditScreenshot, SavesTheEditorWithTheGridShowingThroughTheStrokes)
{
    QTemporaryDir folder;
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(VL_SCREENSHOTS_PROGRAM),
                  {QStringLiteral("--save"), folder.path(), QStringLiteral("mask-editor-erasing")});
    ASSERT_TRUE(process.waitForFinished(90000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();

    const QImage shot(QDir(folder.path()).filePath(QStringLiteral("mask-editor-erasing.png")));
    ASSERT_EQ(shot.size(), QSize(1500, 1200));
    // The picture (3:2) fills the element across the canvas and shows from
    // about row 245 to row 930; both strokes run across its middle columns
    // below its upper third.
    const auto gridRow = [&shot](int y) {
        int grid = 0;
        for (int x = 560; x <= 880; x += 8)
            grid += isGrid(shot.pixelColor(x, y)) ? 1 : 0;
        return grid > 30;
    };
    int erasedRows = 0;
    for (int y = 440; y < 720; ++y)
        erasedRows += gridRow(y) ? 1 : 0;
    EXPECT_GT(erasedRows, 30) << "the grid shows through the erased strokes";
    int untouchedRows = 0;
    for (int y = 270; y < 420; ++y)
        untouchedRows += gridRow(y) ? 1 : 0;
    EXPECT_EQ(untouchedRows, 0) << "the picture above the strokes is whole";
    EXPECT_TRUE(isGrid(shot.pixelColor(750, 120))) << "the grid frames the picture";
}

} // namespace
