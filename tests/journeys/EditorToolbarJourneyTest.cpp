// The editor's toolbars as a new user meets them on the window the program
// opens: every scene tool is reachable (scrolled to when the row does not
// fit), after the sidebar hides and the window changes size too.
#include "journeys/Journey.h"

#include "app/AppWindow.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QLabel>

namespace journey {
namespace {

class EditorToolbarJourney : public JourneyTest {};

TEST_F(EditorToolbarJourney, TheWindowFitsTheScreen)
{
    const QSize screen = screenSize();
    EXPECT_LE(window().frameGeometry().width(), screen.width());
    EXPECT_LE(window().frameGeometry().height(), screen.height());
}

TEST_F(EditorToolbarJourney, EverySceneToolCanBeReachedOnTheOpeningWindow)
{
    openEditor();
    for (const QString& tool : sceneTools())
        EXPECT_TRUE(exists(tool)) << tool.toStdString();
    // What does not fit is scrolled to with the wheel over the toolbar.
    for (const QString& tool : sceneTools()) {
        for (int turn = 0; turn < 12 && !findReachable(tool, sceneToolbar()); ++turn)
            scrollSceneToolbar(-120);
        EXPECT_NE(findReachable(tool, sceneToolbar()), nullptr)
            << "scene tool \"" << tool.toStdString() << "\" cannot be reached";
        for (int turn = 0; turn < 12 && !findReachable(sceneTools().first(), sceneToolbar()); ++turn)
            scrollSceneToolbar(120);
    }
}

// What each tool shows once clicked: the editor's caption for its state,
// or the screen it opens (closed again with its own button).
struct ToolOutcome {
    QString tool;
    QString shows;
    QString closeWith;  // empty: nothing to close
};

TEST_F(EditorToolbarJourney, EveryToolWorksWithoutTheSidebarInASmallerWindow)
{
    openEditor();
    chooseMenu(QStringLiteral("View"), QStringLiteral("Hide Sidebar"));
    settle(1.0);
    resizeWindow(QSize(960, 640));
    const QList<ToolOutcome> outcomes = {
        {QStringLiteral("Skies"), QStringLiteral("SKIES"), {}},
        {QStringLiteral("Elements"), QStringLiteral("ELEMENTS"), {}},
        {QStringLiteral("LensFlares"), QStringLiteral("LENSFLARES"), {}},
        {QStringLiteral("Water"), QStringLiteral("WATER"), {}},
        {QStringLiteral("Adjust"), QStringLiteral("ADJUST"), {}},
        {QStringLiteral("Filters"), QStringLiteral("FILTERS"), {}},
        {QStringLiteral("Lens Blur"), QStringLiteral("LENS BLUR"), {}},
        {QStringLiteral("Import"), QStringLiteral("Import Layer"), QStringLiteral("Cancel")},
        {QStringLiteral("Crop"), QStringLiteral("Cancel"), QStringLiteral("Cancel")},
        {QStringLiteral("Text"), QStringLiteral("Done"), QStringLiteral("Close")},
        {QStringLiteral("Home"), QStringLiteral("Recent Projects"), QStringLiteral("Close")},
    };
    for (const ToolOutcome& outcome : outcomes) {
        SCOPED_TRACE(outcome.tool.toStdString());
        QWidget* tool = reachSceneTool(outcome.tool);
        if (!tool)
            continue;
        clickWidget(tool);
        settle(0.5);
        EXPECT_NE(findReachable(outcome.shows), nullptr)
            << "after " << outcome.tool.toStdString() << " nothing shows \"" << outcome.shows.toStdString() << "\"";
        if (!outcome.closeWith.isEmpty())
            click(outcome.closeWith);
        settle(0.5);
    }
}

TEST_F(EditorToolbarJourney, TheFolderButtonBringsBackHomeAndProjects)
{
    openEditor();
    ASSERT_EQ(findReachable(QStringLiteral("Recent Projects")), nullptr) << "the home sheet did not close";
    for (int round = 0; round < 2; ++round) {
        click(QStringLiteral("Projects"));
        EXPECT_NE(findReachable(QStringLiteral("Recent Projects")), nullptr) << "round " << round;
        click(QStringLiteral("Close"));
        EXPECT_EQ(findReachable(QStringLiteral("Recent Projects")), nullptr) << "round " << round;
    }
}

// The button that brings the toolbar back waits under it: scrolling the row
// never uncovers it between the tools, where a click would leave the scene.
TEST_F(EditorToolbarJourney, TheBringBackButtonStaysUnderTheScrolledToolbar)
{
    openEditor();
    // Filters put the toolbar away; the button brings it back and stays.
    clickWidget(reachSceneTool(QStringLiteral("Filters")));
    settle(1);
    click(QStringLiteral("Show Scene Tools"));
    settle(1);
    ASSERT_TRUE(anySceneToolShows());
    for (int turn = 0; turn < 12; ++turn) {
        scrollSceneToolbar(-120);
        EXPECT_EQ(findReachable(QStringLiteral("Show Scene Tools")), nullptr) << "turn " << turn;
    }
    for (int turn = 0; turn < 12; ++turn) {
        scrollSceneToolbar(120);
        EXPECT_EQ(findReachable(QStringLiteral("Show Scene Tools")), nullptr) << "turn back " << turn;
    }
}

// On the smallest window the program allows, with the sidebar open, every
// button of the top bar can still be clicked: none lies over another.
TEST_F(EditorToolbarJourney, TheTopBarsButtonsStayApartOnTheSmallestWindow)
{
    openEditor();
    resizeWindow(window().minimumSize());
    settle(1.0);
    const QStringList buttons = {QStringLiteral("Projects"), QStringLiteral("Undo"), QStringLiteral("Redo"),
                                 QStringLiteral("Layers"), QStringLiteral("Tools"), QStringLiteral("Save")};
    for (const QString& button : buttons)
        EXPECT_NE(findReachable(button), nullptr) << button.toStdString() << " cannot be clicked";
}

} // namespace
} // namespace journey
