// The sidebar and the tab bar as the editor's neighbours: the split view
// tells its delegate of a column about to hide (only when it is shown); the
// tab bar passes a file import on to the editor's image picker and goes
// away, and its projects request selects the PROJECTS tab.
#include "CoordinatorFixture.h"
#include "editor/EditorSingletons.h"

#include "app/QuennelViewController.h"
#include "browse/home/ProjectsViewHost.h"
#include "model/ElementStore.h"
#include "widgets/controls/SplitViewController.h"

#include <QLabel>

namespace {

class RecordingSplitDelegate : public SplitViewControllerDelegate {
public:
    void willHideColumn(SplitViewController& splitView, SplitViewController::Column column) override
    {
        // What the delegate sees when it is told: the column still shown.
        hidden.append({column, splitView.isColumnVisible(column)});
    }
    QList<QPair<SplitViewController::Column, bool>> hidden;
};

// A photo delegate that only counts.
class CountingPhotoDelegate : public PDLPhotoDelegate {
public:
    void importFile() override { ++imports; }
    void showProjects() override { ++projects; }
    int imports = 0;
    int projects = 0;
};

class TabBarPhotoTest : public CoordinatorFixture {
protected:
    void SetUp() override
    {
        // Also the catalogues, which hold the services of the test before.
        editor_test::resetSingletons();
        CoordinatorFixture::SetUp();
        app->mvc = editor.get();
        tabBar = QuennelViewController::presentOver(editor.get());
        clock().runAll();
    }
    void TearDown() override
    {
        CoordinatorFixture::TearDown();
        editor_test::resetSingletons();
    }

    QPointer<QuennelViewController> tabBar;
};

} // namespace

TEST(SplitViewDelegateTest, HidingAShownColumnTellsTheDelegateFirst)
{
    SplitViewController split;
    QLabel sidebar, editor;
    split.setViewController(&sidebar, SplitViewController::Column::primary);
    split.setViewController(&editor, SplitViewController::Column::secondary);
    RecordingSplitDelegate delegate;
    split.delegate = &delegate;

    split.hideColumn(SplitViewController::Column::primary);
    ASSERT_EQ(delegate.hidden.size(), 1);
    EXPECT_EQ(delegate.hidden[0].first, SplitViewController::Column::primary);
    EXPECT_TRUE(delegate.hidden[0].second) << "told before the column hides";
    EXPECT_FALSE(split.isColumnVisible(SplitViewController::Column::primary));

    // A hidden column hides no further; shown again, it reports again.
    split.hideColumn(SplitViewController::Column::primary);
    EXPECT_EQ(delegate.hidden.size(), 1);
    split.showColumn(SplitViewController::Column::primary);
    split.hideColumn(SplitViewController::Column::primary);
    EXPECT_EQ(delegate.hidden.size(), 2);

    split.delegate = nullptr;
    split.showColumn(SplitViewController::Column::primary);
    split.hideColumn(SplitViewController::Column::primary);
    EXPECT_FALSE(split.isColumnVisible(SplitViewController::Column::primary));
}

TEST_F(TabBarPhotoTest, ImportReachesTheEditorsPickerAndTheTabBarGoes)
{
    ASSERT_TRUE(tabBar);
    EXPECT_EQ(tabBar->photoDelegate, static_cast<PDLPhotoDelegate*>(editor.get()));
    // An import keeps the undo history (the Open command's picker empties it).
    ElementState step;
    step.id = QUuid::createUuid();
    ElementStore::shared().update(step, false, StateChangeType::elementAdd);

    tabBar->importFile();
    clock().runAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    ASSERT_EQ(picker->requests().size(), 1);
    EXPECT_EQ(picker->requests()[0].kind, platform::ui::ScriptedFilePicker::Request::Kind::open);
    EXPECT_EQ(picker->requests()[0].typeIdentifiers, MainViewController::imagePickerTypes());
    ASSERT_EQ(recorder->dismissals.size(), 1);
    EXPECT_EQ(recorder->dismissals[0].className, QStringLiteral("QuennelViewController"));
    EXPECT_FALSE(recorder->dismissals[0].animated);
    EXPECT_TRUE(tabBar.isNull());
    EXPECT_EQ(ElementStore::shared().undoStack.size(), 1);
}

TEST_F(TabBarPhotoTest, ImportWithoutAPhotoDelegateOnlyDismisses)
{
    tabBar->photoDelegate = nullptr;
    tabBar->importFile();
    clock().runAll();
    EXPECT_TRUE(picker->requests().isEmpty());
    EXPECT_EQ(recorder->dismissals.size(), 1);
}

TEST_F(TabBarPhotoTest, ImportGoesToWhicheverPhotoDelegateIsSet)
{
    CountingPhotoDelegate counting;
    tabBar->photoDelegate = &counting;
    tabBar->importFile();
    clock().runAll();
    EXPECT_EQ(counting.imports, 1);
    EXPECT_EQ(counting.projects, 0);
    EXPECT_TRUE(picker->requests().isEmpty());
}

TEST_F(TabBarPhotoTest, ShowProjectsSelectsProjectsAndTheEditorIgnoresIt)
{
    ASSERT_EQ(tabBar->selectedIndex(), 0);
    tabBar->showProjects();
    EXPECT_EQ(tabBar->selectedIndex(), 1);
    EXPECT_EQ(tabBar->viewControllers().value(1), static_cast<QWidget*>(tabBar->projectsTab2.data()));
    EXPECT_TRUE(recorder->dismissals.isEmpty());

    const MainViewState state = editor->viewState;
    editor->showProjects();
    clock().runAll();
    EXPECT_EQ(editor->viewState, state);
    EXPECT_EQ(tabBar->selectedIndex(), 1);
    EXPECT_TRUE(recorder->dismissals.isEmpty());
    EXPECT_TRUE(picker->requests().isEmpty());
}
