// The element library grid in the main window's sidebar moves by whole
// rows of its tiles for each notch of the mouse wheel.

#include "AppRunFixture.h"

#include "editor/MainViewController.h"
#include "editor/panels/ElementsViewController.h"
#include "widgets/controls/CollectionView.h"
#include "widgets/controls/ToolIconButton.h"

#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <algorithm>

namespace {

// The visible grid of the element library, if the window shows one.
CollectionView* visibleLibraryGrid(QWidget* window)
{
    for (CollectionView* grid : window->findChildren<CollectionView*>(QStringLiteral("elementCollectionView")))
        if (grid->isVisible() && grid->viewport()->height() > 0)
            for (QWidget* up = grid; up; up = up->parentWidget())
                if (dynamic_cast<ElementsViewController*>(up))
                    return grid;
    return nullptr;
}

// One notch of a mouse wheel turned towards the user, over `viewport`.
void wheelOneNotchDown(QWidget* viewport)
{
    const QPointF at(viewport->width() / 2.0, viewport->height() / 2.0);
    QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &event);
}

} // namespace

TEST_F(AppRunFixture, oneWheelNotchMovesTheElementLibraryByRowsOfTiles)
{
    seedEarlierUse();
    launch();
    MainViewController* editor = run->scene().mvc0.get();
    ASSERT_TRUE(editor && editor->sceneElementsIcon);
    ASSERT_TRUE(editor->sceneElementsIcon->isVisible()) << "the scene toolbar shows the elements tool";
    QTest::mouseClick(editor->sceneElementsIcon, Qt::LeftButton);
    settle();

    CollectionView* grid = visibleLibraryGrid(window());
    ASSERT_NE(grid, nullptr) << "the sidebar shows the element library";
    QScrollBar* bar = grid->verticalScrollBar();
    const int before = bar->value();
    ASSERT_GT(bar->maximum() - before, 3 * 3) << "the library is longer than its view";
    // Three lines, or as far as the grid goes.
    const int expected = std::min(3 * CollectionView::lineStepPoints, bar->maximum() - before);
    wheelOneNotchDown(grid->viewport());
    EXPECT_EQ(bar->value() - before, expected);
    EXPECT_EQ(bar->singleStep(), CollectionView::lineStepPoints);
    EXPECT_EQ(closeWindowAndQuit(), 0);
}
