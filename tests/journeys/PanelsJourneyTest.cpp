// Screens over the editor that take the keyboard and the wheel, and keep
// their controls when the window changes size.
#include "journeys/Journey.h"

#include "app/AppWindow.h"

#include <QTextEdit>

namespace journey {
namespace {

class PanelsJourney : public JourneyTest {};

// The text editor opened from the toolbar takes typing at once.
TEST_F(PanelsJourney, TheTextEditorTakesTypingAsSoonAsItOpens)
{
    openEditor();
    QWidget* tool = reachSceneTool(QStringLiteral("Text"));
    ASSERT_NE(tool, nullptr);
    clickWidget(tool);
    ASSERT_NE(findReachable(QStringLiteral("Done")), nullptr) << "the text editor did not open";
    for (const QChar letter : QStringLiteral("hello"))
        key(Qt::Key_A + (letter.unicode() - 'a'));
    QTextEdit* typed = nullptr;
    for (QTextEdit* edit : window().findChildren<QTextEdit*>())
        if (edit->isVisible())
            typed = edit;
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->toPlainText().toLower(), QStringLiteral("hello")) << "the typing went elsewhere";
}

// A text written in the text editor lands on the photo, and Undo takes it
// away again.
TEST_F(PanelsJourney, AWrittenTextLandsOnThePhotoAndUndoTakesItAway)
{
    openEditor();
    // The editor closed once without a text leaves the canvas laid out as
    // it is with the text tools.
    QWidget* tool = reachSceneTool(QStringLiteral("Text"));
    ASSERT_NE(tool, nullptr);
    clickWidget(tool);
    click(QStringLiteral("Close"));
    settle(1.0);
    const QImage before = canvasAreaPicture();
    tool = reachSceneTool(QStringLiteral("Text"));
    ASSERT_NE(tool, nullptr);
    clickWidget(tool);
    ASSERT_NE(findReachable(QStringLiteral("Done")), nullptr) << "the text editor did not open";
    for (const QChar letter : QStringLiteral("sunset"))
        key(Qt::Key_A + (letter.unicode() - 'a'));
    click(QStringLiteral("Done"));
    settle(1.0);
    const QImage withText = canvasAreaPicture();
    const double textShows = meanDifference(before, withText);
    ASSERT_GT(textShows, 0.05) << "the text did not land on the photo";
    // It lands readable: its words span a good part of the photo's width
    // (they once spanned about a sixth of it).
    int left = withText.width(), right = -1;
    for (int y = 0; y < withText.height(); ++y)
        for (int x = 0; x < withText.width(); ++x) {
            const QColor a = before.pixelColor(x, y), b = withText.pixelColor(x, y);
            if (std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) > 90) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    EXPECT_GT(right - left, photoRect().width() / 4) << "the text landed small";
    QWidget* undo = findReachable(QStringLiteral("Undo"));
    ASSERT_NE(undo, nullptr);
    EXPECT_TRUE(undo->isEnabled()) << "Undo is off right after the text was added";
    click(QStringLiteral("Undo"));
    settle(1.0);
    EXPECT_LT(meanDifference(before, canvasAreaPicture()), 0.02) << "Undo left the text on the photo";
}

// One wheel notch over the element library moves it by most of a row.
TEST_F(PanelsJourney, TheWheelScrollsTheElementLibraryByRows)
{
    openEditor();
    click(QStringLiteral("Elements"));
    QWidget* tile = find(QStringLiteral("Gull"));
    ASSERT_NE(tile, nullptr);
    const QRect before = rectInWindow(tile);
    const QPoint over = before.center();
    wheel(over, -120);
    const QRect after = tile->isVisible() ? QRect(tile->mapTo(&window(), QPoint(0, 0)), tile->size()) : QRect();
    ASSERT_FALSE(after.isNull());
    EXPECT_GE(before.top() - after.top(), 30) << "one notch moved the library by " << before.top() - after.top();
}

// The settings cover keeps its close button through a resize of the window.
TEST_F(PanelsJourney, TheSettingsCoverClosesAfterTheWindowChangedSize)
{
    openEditor();
    click(QStringLiteral("Projects"));
    click(QStringLiteral("Settings"));
    ASSERT_NE(findReachable(QStringLiteral("Close Settings")), nullptr);
    resizeWindow(QSize(window().width() - 200, window().height() - 60));
    click(QStringLiteral("Close Settings"));
    EXPECT_EQ(findReachable(QStringLiteral("Close Settings")), nullptr) << "the settings stayed open";
    EXPECT_NE(findReachable(QStringLiteral("Recent Projects")), nullptr);
}

} // namespace
} // namespace journey
