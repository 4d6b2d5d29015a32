// The root tab bar: its two tabs, haptic taps, popup-size toggling kept in
// "WINDOW_SIZE_KEY", handing images and projects to the editor, and the menu
// state going back to the editor when it is dismissed.
#include "CoordinatorFixture.h"

#include "ai/image/KestruneController.h"
#include "ai/screens/CreateVideoViewHost.h"
#include "app/MainMenuSystem.h"
#include "app/QuennelViewController.h"
#include "browse/home/HomeViewHostViewController.h"
#include "browse/home/ProjectsViewHost.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/ui/PopupContentSize.h"

#include <QTabBar>
#include <QTest>

namespace {

// The editor is set up first and the tab bar then presented over it, with the clock run out so
// that delayed presentation work is over before a test acts. The tests call the tab bar's own
// methods or click its bar, then read the outcome from the editor, the stored defaults and the
// recorder's lists of presentations and dismissals. Presenting counts as the first recorded
// presentation.
class TabBarTest : public CoordinatorFixture {
protected:
    void SetUp() override
    {
        CoordinatorFixture::SetUp();
        // Toggling the size depends on this pointer: with it null, a press returns the popup size
        // and leaves the tab bar's own preferred size alone.
        app->mvc = editor.get();
        tabBar = QuennelViewController::presentOver(editor.get());
        clock().runAll();
    }

    // Turns null by itself once the widget is destroyed, which is how the closing tests see that
    // the tab bar is gone.
    QPointer<QuennelViewController> tabBar;
};

} // namespace

TEST_F(TabBarTest, PresentedAsAFormSheetWithHomeAndProjects)
{
    ASSERT_TRUE(tabBar);
    ASSERT_EQ(recorder->presentations.size(), 1);
    EXPECT_EQ(recorder->presentations[0].style, platform::ui::PresentationStyle::formSheet);
    EXPECT_EQ(recorder->presentations[0].preferredContentSize, QSize(1300, 900));
    EXPECT_FALSE(recorder->presentations[0].animated);
    EXPECT_EQ(tabBar->quennelViewDelegate, editor.get());

    // The image and video screens exist as well, but they are not among the two tabs.
    const QList<QWidget*> tabs = tabBar->viewControllers();
    ASSERT_EQ(tabs.size(), 2);
    EXPECT_EQ(tabs[0], tabBar->homeView.data());
    EXPECT_EQ(tabs[1], tabBar->projectsTab2.data());
    EXPECT_EQ(tabBar->tabBar()->tabText(0), QStringLiteral("HOME"));
    EXPECT_EQ(tabBar->tabBar()->tabText(1), QStringLiteral("PROJECTS"));
    EXPECT_TRUE(tabBar->createTab);
    EXPECT_TRUE(tabBar->videoTab2);
    EXPECT_EQ(tabBar->homeView->delegate, tabBar.data());
    EXPECT_EQ(tabBar->createTab->delegate, tabBar.data());
    EXPECT_EQ(tabBar->projectsTab2->delegate, tabBar.data());
    EXPECT_EQ(ModelManager::shared().resumeRequests(), 1);
}

namespace {

// The box of pixels that are not transparent.
QRect inkBounds(const QImage& image)
{
    // Starts as a null rectangle, and uniting that with the first inked pixel gives just that
    // pixel, so the origin is not drawn into the box.
    QRect box;
    // Pixels with an alpha of 32 or less are left out, so a faint smoothed edge does not widen the
    // box.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 32)
                box |= QRect(x, y, 1, 1);
    // Stays empty for a wholly transparent image. An empty box has width 0 and would pass any "at
    // most" comparison, so callers must rule it out first.
    return box;
}

} // namespace

TEST_F(TabBarTest, EveryScreenGetsItsTabItem)
{
    using Scale = TabItem::SymbolScale;
    struct Row {
        QWidget* screen;
        QString title, symbol;
        Scale scale;
        QMargins insets;
    };
    const QList<Row> rows = {
        {tabBar->homeView, "HOME", "infinity", Scale::standard, {}},
        {tabBar->createTab, "IMAGE", "photo", Scale::standard, {2, 2, 2, 2}},
        {tabBar->videoTab2, "VIDEO", "film", Scale::standard, {2, 2, 2, 2}},
        {tabBar->projectsTab2, "PROJECTS", "square.grid.3x3.fill", Scale::small, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.title.toStdString());
        // Items are looked up by screen and not by tab index, so the two screens without a tab can
        // be checked in the same loop.
        const TabItem item = tabBar->tabItem(row.screen);
        EXPECT_EQ(item.title, row.title);
        EXPECT_EQ(item.symbol, row.symbol);
        EXPECT_EQ(item.scale, row.scale);
        EXPECT_EQ(item.imageInsets, row.insets);
    }

    // Drawn at 22 pixels: the insets keep the photo glyph 2 pixels off every
    // edge; the small scale draws the projects grid visibly smaller.
    const QRect photo = inkBounds(tabBar->tabItem(tabBar->createTab).image(22));
    // 22 less 2 on both sides leaves 18, so ink may lie in pixels 2 to 19 of each row and column.
    EXPECT_TRUE(QRect(2, 2, 18, 18).contains(photo)) << photo.x() << "," << photo.y() << " " << photo.width();
    // The same glyph without insets has to come out wider; otherwise a glyph that is small by
    // nature would pass the check above.
    const QRect plainPhoto = inkBounds(TabItem{"", "photo", Scale::standard, {}}.image(22));
    EXPECT_GT(plainPhoto.width(), photo.width());

    // Taken from the icon the bar shows, not from the item, so the small scale must have reached
    // the real tab.
    const QImage shown = tabBar->tabBar()->tabIcon(1).pixmap(22, 22).toImage();
    const QRect grid = inkBounds(shown);
    const QRect defaultGrid = inkBounds(TabItem{"", "square.grid.3x3.fill", Scale::standard, {}}.image(22));
    ASSERT_FALSE(grid.isEmpty());
    // The default grid sets the limit: if it were 20 pixels wide, the tab's could be 17 at most.
    EXPECT_LE(grid.width(), defaultGrid.width() * 0.85);
    EXPECT_LE(grid.height(), defaultGrid.height() * 0.85);
}

TEST_F(TabBarTest, EveryTabSelectionGivesOneImpact)
{
    QTabBar* bar = tabBar->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    EXPECT_EQ(tabBar->selectedIndex(), 1);
    // The second click lands on the tab already selected. It changes no selection and still has to
    // give an impact, hence a count of 2.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    EXPECT_EQ(tabBar->feedbackGenerator.impactCount(), 2);
}

TEST_F(TabBarTest, PopupSizeTogglesAndIsRemembered)
{
    // Whatever the editor's size (the editor column can be smaller than the
    // popup), the button switches between the popup size and the whole
    // window, and each press undoes the one before.
    for (const QSize editorSize : {QSize(1600, 1250), QSize(710, 681)}) {
        SCOPED_TRACE(editorSize.width());
        editor->resize(editorSize);
        // The same tab bar goes through both passes, so the second begins in the state the first
        // left; the assertion makes sure that it is not expanded.
        const QSize popup = tabBar->preferredContentSize();
        ASSERT_FALSE(isExpandedContentSize(popup));
        EXPECT_EQ(tabBar->fitPreferredContentSize(), kWholeWindowContentSize);
        EXPECT_TRUE(editor->isMaximized);
        EXPECT_EQ(services().defaults().boolIfPresent(QStringLiteral("WINDOW_SIZE_KEY")), true);
        EXPECT_EQ(tabBar->geometry(), tabBar->parentWidget()->rect()) << "the sheet fills the window";
        EXPECT_EQ(tabBar->toggleWindowSize(), QSize(1500, 1200));
        EXPECT_FALSE(editor->isMaximized);
        EXPECT_EQ(services().defaults().boolIfPresent(QStringLiteral("WINDOW_SIZE_KEY")), false);
        // The size the presenter holds for the sheet must agree with the one the press returned.
        EXPECT_EQ(platform::ui::Presenter::preferredContentSize(tabBar), QSize(1500, 1200));
    }

    // A tab bar opened later, after an expanded one, fills the window 0.2 s
    // after it appears (never the editor column's size).
    editor->resize(710, 681);
    // The loop ended at the popup size, so this single press leaves the expanded state stored for
    // the next tab bar to find.
    EXPECT_EQ(tabBar->fitPreferredContentSize(), kWholeWindowContentSize);
    platform::ui::Presenter::dismiss(tabBar, false);
    clock().runAll();
    QPointer<QuennelViewController> again = QuennelViewController::presentOver(editor.get());
    // Running the clock to its end here would also run the 0.2 s resize, and the opening size of
    // 1300 by 900 could no longer be seen.
    clock().runPending();
    EXPECT_EQ(again->preferredContentSize(), QSize(1300, 900));
    clock().advance(0.2);
    EXPECT_EQ(again->preferredContentSize(), kWholeWindowContentSize);
    EXPECT_EQ(again->geometry(), again->parentWidget()->rect());
}

TEST_F(TabBarTest, WithoutAnEditorTogglingReturnsThePopupSize)
{
    app->mvc = nullptr;
    // The popup size is only returned, not applied: the next line still finds the opening 1300 by
    // 900.
    EXPECT_EQ(tabBar->fitPreferredContentSize(), QSize(1500, 1200));
    EXPECT_EQ(tabBar->preferredContentSize(), QSize(1300, 900));
}

TEST_F(TabBarTest, DismissalGivesTheMenuBackToTheEditor)
{
    // Set to something other than editMode beforehand, so that finding editMode afterwards proves
    // a change.
    KestruneManager::shared().menuState = MenuState::popupMode;
    // The menu system is shared and may have counted requests during set-up, so the test compares
    // with this starting count instead of a fixed number.
    const int requests = MainMenuSystem::main().requestCount();
    tabBar->closeBrowser();
    clock().runAll();
    // A widget given to deleteLater lives until its DeferredDelete event is delivered; without
    // this the pointer could still be set.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(tabBar);
    EXPECT_EQ(KestruneManager::shared().menuState, MenuState::editMode);
    EXPECT_GT(MainMenuSystem::main().requestCount(), requests);
    ASSERT_EQ(recorder->dismissals.size(), 1);
    EXPECT_FALSE(recorder->dismissals[0].animated);
}

TEST_F(TabBarTest, HomeImageGoesToTheEditorAndClosesTheTabBar)
{
    KestruneManager::shared().menuState = MenuState::popupMode;
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    // The home screen's delegate is the tab bar, so the picture passes through it on its way to
    // the editor's canvas.
    tabBar->homeView->importPhoto(image);
    clock().runAll();
    EXPECT_EQ(editor->imageView->image(), image);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(tabBar);
    EXPECT_EQ(KestruneManager::shared().menuState, MenuState::editMode);
}
