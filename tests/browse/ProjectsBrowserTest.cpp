// The projects browser and its tab host in the running editor: the grid of
// the library's projects after the delayed refresh, the density toggle, the
// painted grid drawing only what is exposed, a tap selecting the row 0.1 s
// later, the play symbol on video tiles, Copy Prompt, Delete with its
// confirmation, the folder path, and the host opening a project in the
// editor and closing the tab bar.
#include "editor/projects/ProjectFixture.h"

#include "ai/image/KestruneUser.h"
#include "ai/image/ProjectDelegate.h"
#include "app/KestruneManager.h"
#include "app/QuennelViewController.h"
#include "browse/home/BusyThumbnail.h"
#include "browse/home/ProjectsGrid.h"
#include "browse/home/ProjectsView.h"
#include "browse/home/ProjectsViewHost.h"
#include "platform/files/Folders.h"
#include "platform/resources/Resources.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/DeviceIdiom.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/Presenter.h"
#include "widgets/controls/DotGalaxy.h"

#include <QApplication>
#include <QLabel>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

using namespace project_test;
using platform::ui::DeviceIdiom;

namespace {

// The default is square, so a tile that follows its thumbnail's shape comes out square and the
// rows line up.
QImage solid(QColor colour, int w = 120, int h = 120)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// A library row with no package behind it (the grid reads only rows).
std::shared_ptr<PDLEntry> listedRow(int k, const QString& video = {})
{
    // A dark thumbnail: qGray gives (20 * 11 + 40 * 16 + 200 * 5) / 32 = 58, far below the 200
    // that the play symbol test takes for white.
    auto metadata = std::make_shared<PDLMetadata>(solid(QColor(20, 40, 200)), QString(), video);
    // Each later row is one second older, so list order and newest-first order agree: k = 0 gives
    // 100000 and k = 4 gives 99996.
    return std::make_shared<PDLEntry>(QStringLiteral("/nowhere/p%1.vlm").arg(k), metadata, 0,
                                      PDLFileVersion{QDateTime::fromSecsSinceEpoch(100000 - k)});
}

// Writes each call down as text in the order it arrives, so one list comparison checks which calls
// came, with what arguments, and that no others did.
class Recorder : public ProjectDelegate {
public:
    void closeBrowser() override { calls << QStringLiteral("closeBrowser"); }
    void recreateImage(const QString& prompt) override { calls << QStringLiteral("recreateImage:") + prompt; }
    void editProject(const std::shared_ptr<PDLEntry>&) override { calls << QStringLiteral("editProject"); }
    void createVideo(const QImage& image) override
    {
        // The picture is noted by its size alone, so a test tells pictures apart by giving them
        // different sizes.
        calls << QStringLiteral("createVideo:%1x%2").arg(image.width()).arg(image.height());
    }
    QStringList calls;
};

// Tests fill the library first, then show the view, then advance the clock: the view takes its
// rows from the library in a delayed refresh, not while it is being shown.
class ProjectsBrowserTest : public ProjectTest {
protected:
    void SetUp() override
    {
        ProjectTest::SetUp();
        // Copies go to a pasteboard in memory, so a test can read them back without touching the
        // one the desktop uses.
        platform::ui::Pasteboard::setGeneralBackend(platform::ui::makeInMemoryPasteboardBackend());
        // The tablet idiom has to hold before a view is built, since the column counts expected
        // below (four and six) are the tablet's; a phone has two and three.
        idiom.emplace(DeviceIdiom::pad);
    }
    void TearDown() override
    {
        // Reverse order of SetUp: the view goes first, while the idiom, the pasteboard and the
        // base fixture it may still use are in place.
        view.reset();
        idiom.reset();
        platform::ui::Pasteboard::setGeneralBackend(nullptr);
        ProjectTest::TearDown();
    }

    // Replaces any earlier view. The list is still empty on return; run the clock past the refresh
    // delay before looking at rows or tiles.
    ProjectsView& showView(int width = 1000, int height = 700)
    {
        view = std::make_unique<ProjectsView>(nullptr, nullptr, nullptr, nullptr, ModelManager::shared());
        view->resize(width, height);
        view->show();
        return *view;
    }

    // Replaces the library's rows directly and does not ask the view to refresh, so a view already
    // on screen keeps its old rows until something else triggers a refresh.
    void listRows(int count, int videoEvery = 0)
    {
        DocumentManager& library = DocumentManager::sharedDocumentManager();
        library.objects.clear();
        // The test of videoEvery comes first because k % 0 is undefined; zero therefore means no
        // videos. With 2, rows 0, 2, 4 and so on get one.
        for (int k = 0; k < count; ++k)
            library.objects.append(listedRow(k, videoEvery && k % videoEvery == 0 ? QStringLiteral("v.mp4") : QString()));
    }

    // The point is in the grid's own coordinates, so clicks that use it must be sent to the grid
    // and not to the view. The tiles must already be placed.
    QPoint tileCentre(int position) const { return view->grid()->tileRect(position).center().toPoint(); }

    // Optional because the override lasts as long as the object: it has to start in SetUp and end
    // in TearDown, after the view is gone.
    std::optional<platform::ui::ScopedIdiomOverride> idiom;
    std::unique_ptr<ProjectsView> view;
};

TEST_F(ProjectsBrowserTest, FiveProjectsAppearInFourColumnsAFifthOfASecondAfterShowing)
{
    listRows(5);
    showView();
    // The two steps stand on either side of the 0.2 s delay: nothing is listed at 0.19 s,
    // everything at 0.21 s.
    clock().advance(0.19);
    EXPECT_TRUE(view->store.documents().isEmpty());
    clock().advance(0.02);
    ASSERT_EQ(view->store.documents().size(), 5);
    const projects_grid::Placement& placement = view->grid()->placement();
    ASSERT_EQ(placement.tiles.size(), 5);
    // With four columns the fifth tile wraps round to column 4 % 4 = 0, below the first.
    EXPECT_EQ(placement.tiles[4].x(), placement.tiles[0].x());
    EXPECT_GT(placement.tiles[4].y(), placement.tiles[0].bottom());
    for (int c = 1; c < 4; ++c) {
        EXPECT_GT(placement.tiles[c].x(), placement.tiles[c - 1].x());
        EXPECT_EQ(placement.tiles[c].y(), placement.tiles[0].y());
    }
}

TEST_F(ProjectsBrowserTest, TheModeButtonSwapsTheDensitiesAndTheSymbol)
{
    // Seven rows are the fewest that wrap in the six-column mode as well as in the four-column
    // one.
    listRows(7);
    showView();
    clock().runAll();
    QTest::mouseClick(view->modeButton(), Qt::LeftButton);
    EXPECT_EQ(view->projectsViewMode, ProjectsViewMode::grid3);
    EXPECT_EQ(view->viewModeIcon, QStringLiteral("square.grid.3x3"));
    EXPECT_EQ(view->grid()->metrics().columns, 6);
    // Tile 6 falls in column 6 % 6 = 0. This shows that the tiles were placed again and not just
    // that the column count changed.
    EXPECT_EQ(view->grid()->placement().tiles[6].x(), view->grid()->placement().tiles[0].x());
    QTest::mouseClick(view->modeButton(), Qt::LeftButton);
    EXPECT_EQ(view->projectsViewMode, ProjectsViewMode::grid2);
    EXPECT_EQ(view->viewModeIcon, QStringLiteral("square.grid.2x2"));
    EXPECT_EQ(view->grid()->metrics().columns, 4);
}

TEST_F(ProjectsBrowserTest, OnlyTheVisibleTilesOfALongLibraryArePainted)
{
    // 300 tiles in four columns make 75 rows of about 250 points, a grid of well over 18000 points
    // in a window of 600.
    listRows(300);
    showView(1000, 600);
    clock().runAll();
    ASSERT_EQ(view->store.documents().size(), 300);
    QApplication::processEvents(); // the scroll area takes the grid's new height
    ASSERT_GT(view->scrollArea()->verticalScrollBar()->maximum(), 3000);
    // A scroll bar clamps its value to the maximum, so the check above is what guarantees that
    // 3000 is really reached.
    view->scrollArea()->verticalScrollBar()->setValue(3000);
    // grab() paints at once, so the tiles read next are those of a paint at the new scroll
    // position.
    view->grab();
    const QList<int> painted = view->grid()->paintedTiles();
    ASSERT_FALSE(painted.isEmpty());
    // A 600-point window can touch about four rows of 250 points, some 16 tiles. The limit of 40
    // leaves room for a margin but fails if the whole list is drawn.
    EXPECT_LT(painted.size(), 40);
    EXPECT_GT(painted.first(), 0); // scrolled past the first rows
}

TEST_F(ProjectsBrowserTest, ATapSelectsTheRowAndShowsThePagerATenthOfASecondLater)
{
    listRows(5);
    showView();
    clock().runAll();
    QTest::mouseClick(view->grid(), Qt::LeftButton, {}, tileCentre(2));
    // 0.09 s and then 0.11 s after the tap, on either side of the 0.1 s delay.
    clock().advance(0.09);
    EXPECT_FALSE(view->isShowingProject);
    clock().advance(0.02);
    EXPECT_TRUE(view->isShowingProject);
    EXPECT_EQ(view->store.selectedDocument(), view->store.documents()[2]);
}

TEST_F(ProjectsBrowserTest, ThePlaySymbolMarksOnlyVideoTiles)
{
    listRows(4, 2); // rows 0 and 2 have a video
    showView();
    clock().runAll();
    const QImage shot = view->grid()->grab().toImage();
    // Searches a 30 by 30 square that starts 20 points in from the tile's top left corner. The
    // thumbnail's grey is 58, so a pixel above 200 can only come from something drawn over it.
    const auto hasWhite = [&shot, this](int position) {
        const QRect symbol = view->grid()->tileRect(position).toRect().adjusted(20, 20, 0, 0);
        for (int y = symbol.top(); y < symbol.top() + 30; ++y)
            for (int x = symbol.left(); x < symbol.left() + 30; ++x)
                if (qGray(shot.pixel(x, y)) > 200)
                    return true;
        return false;
    };
    EXPECT_TRUE(hasWhite(0));
    EXPECT_FALSE(hasWhite(1));
    EXPECT_TRUE(hasWhite(2));
    EXPECT_FALSE(hasWhite(3));
}

// The prompt is read from the package on disk. A package with no properties, or with bytes that
// don't decode, must leave the pasteboard as it was.
TEST_F(ProjectsBrowserTest, CopyPromptTakesThePromptFromTheProjectsImageProperties)
{
    OEImageProperties properties;
    properties.prompt = QStringLiteral("a lighthouse at dusk");
    PDLData withProperties(photo(60, 40));
    withProperties.ipData = encoded(properties);
    const QString described = writePackage(withProperties);
    const QString bare = writePackage(PDLData(photo(60, 40)));
    PDLData broken(photo(60, 40));
    broken.ipData = QByteArray("not a property list");
    const QString garbled = writePackage(broken);
    showView();

    struct Row {
        const char* name;
        QString url;
        QString expected;
    };
    const QList<Row> rows = {
        {"no image properties", bare, QStringLiteral("before")},
        {"undecodable image properties", garbled, QStringLiteral("before")},
        {"with a prompt", described, QStringLiteral("a lighthouse at dusk")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Set again for each row, so that a prompt copied in one round can't pass for the result
        // of the next.
        platform::ui::Pasteboard::general().setString(QStringLiteral("before"));
        // The target knows nothing but its file's URL and isn't in the view's list, so the prompt
        // can't come from a row loaded earlier.
        auto target = std::make_shared<DocumentProxy2>();
        target->setFileURL(row.url);
        QMenu* menu = view->tileMenu(target);
        ASSERT_EQ(menu->actions().size(), 2);
        // The order matters to the delete test too, which triggers Delete by its index, 1.
        EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Copy Prompt"));
        EXPECT_EQ(menu->actions()[1]->text(), QStringLiteral("Delete"));
        menu->actions()[0]->trigger();
        clock().runAll();
        EXPECT_EQ(platform::ui::Pasteboard::general().string(), row.expected);
    }
}

TEST_F(ProjectsBrowserTest, DeleteAsksFirstAndCancelKeepsEverything)
{
    const QString first = writePackage(PDLData(photo(60, 40)));
    const QString second = writePackage(PDLData(photo(60, 40)));
    DocumentManager& library = DocumentManager::sharedDocumentManager();
    for (const auto& entry : library.objects)
        entry->metadata->thumbnail = solid(Qt::gray);
    showView();
    clock().runAll();
    ASSERT_EQ(view->store.documents().size(), 2);
    // Looked up by URL, so the test doesn't depend on which of the two packages is listed first.
    const DocumentRow victim = view->store.documentWithFileURL(second);
    ASSERT_TRUE(victim);

    // Has to exist before Delete is triggered in order to catch the sheet. It keeps all sheets, so
    // the second question is found at index 1.
    platform::ui::ActionSheetRecorder sheets;
    view->tileMenu(victim)->actions()[1]->trigger();
    ASSERT_EQ(sheets.presented.size(), 1);
    EXPECT_EQ(sheets.presented[0].title, QStringLiteral("Delete Project?"));
    EXPECT_FALSE(sheets.presented[0].message);
    EXPECT_EQ(sheets.presented[0].actionTitles, QStringList({"Delete", "Cancel"}));
    EXPECT_TRUE(view->showingAlert);
    // After Cancel the flag, the view's rows, the library and the disk are each checked, since a
    // deletion could show in one and not in another.
    ASSERT_TRUE(sheets.presented[0].sheet->triggerAction(QStringLiteral("Cancel")));
    clock().runAll();
    EXPECT_FALSE(view->showingAlert);
    EXPECT_EQ(view->store.documents().size(), 2);
    EXPECT_EQ(library.objects.size(), 2);
    EXPECT_TRUE(QFileInfo::exists(second));

    // The same row is used again: a cancelled question must not stop the next one from appearing.
    view->tileMenu(victim)->actions()[1]->trigger();
    ASSERT_EQ(sheets.presented.size(), 2);
    ASSERT_TRUE(sheets.presented[1].sheet->triggerAction(QStringLiteral("Delete")));
    clock().runAll();
    EXPECT_FALSE(view->showingAlert);
    ASSERT_EQ(view->store.documents().size(), 1);
    EXPECT_EQ(view->store.documents()[0]->fileURL(), first);
    // The remaining row counts from 0, whichever place it had before the deletion.
    EXPECT_EQ(view->store.documents()[0]->i(), 0);
    EXPECT_EQ(library.indexOfEntryWithFileURL(second), -1);
    EXPECT_FALSE(QFileInfo::exists(second));
    EXPECT_TRUE(QFileInfo::exists(first));
}

TEST_F(ProjectsBrowserTest, TheFolderButtonCopiesTheProjectsFolderPath)
{
    showView();
    platform::ui::ActionSheetRecorder sheets;
    QTest::mouseClick(view->folderButton(), Qt::LeftButton);
    const QString path = services().folders().documents();
    // The clock hasn't moved since the click, so the copy, the stored path and the flag all have
    // to be set within the click itself.
    EXPECT_EQ(platform::ui::Pasteboard::general().string(), path);
    EXPECT_EQ(view->projectsPath, path);
    EXPECT_TRUE(view->showMessage);
    ASSERT_EQ(sheets.presented.size(), 1);
    EXPECT_EQ(sheets.presented[0].title,
              QStringLiteral("Projects Path Copied to Clipboard.\n\nOpen Finder -> Go to Folder...\n\n") + path);
    ASSERT_TRUE(sheets.presented[0].sheet->triggerAction(0));
    clock().runAll();
    EXPECT_FALSE(view->showMessage);
}

TEST_F(ProjectsBrowserTest, ABusyTileStandsAboveTheGridOnlyWhileAVideoJobRuns)
{
    listRows(4);
    showView();
    clock().runAll();
    // Measured in the view's coordinates, because the grid's own position is relative to a parent
    // that may move with it.
    const int gridTop = view->grid()->mapTo(view.get(), QPoint()).y();
    EXPECT_FALSE(view->busyThumbnail());

    ModelManager& model = ModelManager::shared();
    model.setIsLoading(true);
    QApplication::processEvents();
    BusyThumbnail* busy = view->busyThumbnail();
    ASSERT_TRUE(busy);
    EXPECT_TRUE(busy->isVisible());
    EXPECT_EQ(busy->label()->text(), QStringLiteral("GENERATING VIDEO"));
    // A job without a picture shows the blank mask.
    const QImage blank = platform::Resources::shared().image(QStringLiteral("blankMask.png"));
    ASSERT_FALSE(blank.isNull());
    EXPECT_EQ(busy->image, blank);
    EXPECT_EQ(busy->height(), 180);
    EXPECT_LT(busy->mapTo(view.get(), QPoint()).y(), view->grid()->mapTo(view.get(), QPoint()).y());
    // The grid moves down by exactly the busy tile's height of 180, with no extra spacing.
    EXPECT_EQ(view->grid()->mapTo(view.get(), QPoint()).y(), gridTop + 180);

    const QImage picture = solid(Qt::red, 200, 100);
    model.setThumbnail(picture);
    // A new picture goes into the tile already shown, and at once: no events are processed between
    // the call and the check.
    EXPECT_EQ(view->busyThumbnail(), busy);
    EXPECT_EQ(busy->image, picture);

    model.setIsLoading(false);
    QApplication::processEvents();
    EXPECT_FALSE(view->busyThumbnail());
    EXPECT_EQ(view->grid()->mapTo(view.get(), QPoint()).y(), gridTop);
}

// Each tick changes the blur by 0.05, so a swing from 0 to 5 takes 5 / 0.05 = 100 ticks, and the
// way back as many.
TEST_F(ProjectsBrowserTest, TheBusyTilesBlurSwingsFromZeroToFiveAndBack)
{
    showView();
    clock().runAll();
    // White above black: the blur shows as grey near the edge between them.
    QImage halves(400, 180, QImage::Format_RGB32);
    halves.fill(Qt::black);
    QPainter(&halves).fillRect(0, 0, 400, 90, Qt::white);
    // Set before loading starts, so the tile shows this picture and not the blank mask.
    ModelManager::shared().setThumbnail(halves);
    ModelManager::shared().setIsLoading(true);
    QApplication::processEvents();
    BusyThumbnail* busy = view->busyThumbnail();
    ASSERT_TRUE(busy);
    busy->galaxy()->hide(); // its dots are random; the image alone is measured
    busy->label()->hide();
    // Reads a pixel three rows above the middle, row 87 of 180. It is white while sharp and
    // darkens once the blur mixes in the black below.
    const auto nearEdge = [busy] { return qGray(busy->grab().toImage().pixel(12, busy->height() / 2 - 3)); };
    const int sharp = nearEdge();
    // 0.7 * 255 is about 178, so 150 leaves some room.
    EXPECT_GT(sharp, 150); // white at 70 % over black

    // The first tick must fall between 0.029 s and 0.031 s.
    clock().advance(0.029);
    EXPECT_EQ(busy->ticks(), 0);
    clock().advance(0.002);
    EXPECT_EQ(busy->ticks(), 1);
    EXPECT_NEAR(busy->blurAmount, 0.05, 1e-9);

    // Starts at 1 for the tick already seen. The limit of 1000 ends the loop if the direction
    // never turns.
    int ticks = 1;
    while (busy->increasing && ticks < 1000) {
        clock().advance(BusyThumbnail::tickInterval);
        ++ticks;
    }
    EXPECT_NEAR(ticks, 100, 1);
    // The sum of many 0.05 steps isn't exact, so the turn may come one tick early or late; 0.06
    // allows just over one step.
    EXPECT_NEAR(busy->blurAmount, 5, 0.06);
    EXPECT_LT(nearEdge(), sharp - 20);

    int down = 0;
    while (!busy->increasing && down < 1000) {
        clock().advance(BusyThumbnail::tickInterval);
        ++down;
    }
    EXPECT_NEAR(down, 100, 1);
    EXPECT_NEAR(busy->blurAmount, 0, 0.06);
    // Each advance by the interval gave exactly one tick, with none lost or doubled at the turn.
    EXPECT_EQ(busy->ticks(), ticks + down);

    // Off screen the swing stops.
    view->hide();
    // A running swing would add some 33 ticks in the second that follows.
    const int before = busy->ticks();
    clock().advance(1);
    EXPECT_EQ(busy->ticks(), before);
}

TEST_F(ProjectsBrowserTest, AFinishedJobRefreshesTheListAFifthOfASecondLaterAnUnfinishedOneDoesNot)
{
    listRows(2);
    showView();
    clock().runAll();
    ASSERT_EQ(view->store.documents().size(), 2);
    ModelManager& model = ModelManager::shared();

    struct Step {
        const char* name;
        bool complete;
        int rowsInLibrary;
        int rowsAfter;
    };
    // The steps build on each other, starting from 2 rows: 3 are taken over, 5 are ignored, 4 are
    // taken over, 1 is ignored. Only a change to finished refreshes; setting true twice does
    // nothing.
    const QList<Step> steps = {
        {"finished", true, 3, 3},
        {"no longer finished", false, 5, 3},
        {"finished again", true, 4, 4},
        {"set to the same value", true, 1, 4},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // The library changes first and unnoticed, so a new row count in the view can only come
        // from the refresh.
        listRows(step.rowsInLibrary);
        const int before = int(view->store.documents().size());
        model.setIsComplete(step.complete);
        clock().advance(0.19);
        EXPECT_EQ(view->store.documents().size(), before);
        clock().advance(0.02);
        EXPECT_EQ(view->store.documents().size(), step.rowsAfter);
    }
}

// The host inside the tab bar the editor presents.
class ProjectsHostTest : public ProjectsBrowserTest {
protected:
    // Starts the editor, presents the tab bar over it and lets the clock run out, so that the
    // projects tab exists. The reference is good only as long as the tab bar lives.
    ProjectsViewHost& openTabBar()
    {
        launch();
        tabBar = QuennelViewController::presentOver(editor.get());
        tabBar->loadViewIfNeeded();
        clock().runAll();
        EXPECT_TRUE(tabBar->projectsTab2);
        return *tabBar->projectsTab2;
    }
    // No project named current, so a change shows.
    static void clearCanvasName()
    {
        DocumentManager::sharedDocumentManager().currentDocName.reset();
        DocumentManager::sharedDocumentManager().imageName.reset();
    }
    // Turns null if the tab bar is destroyed, so tests can ask about it after it may have closed.
    QPointer<QuennelViewController> tabBar;
};

TEST_F(ProjectsHostTest, EditingOpensTheProjectInTheEditorAndClosesTheTabBar)
{
    ProjectsViewHost& host = openTabBar();
    const QString url = writePackage(PDLData(photo(500, 250)));
    clearCanvasName();
    // The host takes the project from this shared field, not from an argument, so it must be set
    // before onEditProject().
    KestruneUser::shared().tempFileURL = QUrl::fromLocalFile(url);
    host.onEditProject();
    clock().runAll();

    DocumentManager& library = DocumentManager::sharedDocumentManager();
    ASSERT_TRUE(library.currentDocName);
    EXPECT_EQ(*library.currentDocName, QFileInfo(url).fileName());
    EXPECT_TRUE(library.currentDocName->endsWith(QStringLiteral(".vlm")));
    EXPECT_EQ(library.imageName, QStringLiteral("Untitled"));
    EXPECT_EQ(SessionManager::shared().projectFilename, QFileInfo(url).fileName());
    // Passes whether the tab bar has been destroyed or is merely no longer presented.
    EXPECT_FALSE(tabBar && platform::ui::Presenter::isPresented(tabBar));
}

TEST_F(ProjectsHostTest, AnUnreadablePackageChangesNothing)
{
    ProjectsViewHost& host = openTabBar();
    // Two ways to fail: a folder with a package's name but nothing in it, and a written package
    // that holds no photo.
    const QString empty = services().folders().documents() + QStringLiteral("/Vistaloom_broken.vlm");
    ASSERT_TRUE(QDir().mkpath(empty));
    const QString photoless = writePackage(PDLData());
    clearCanvasName();
    // One host serves both rounds, which works because a failed opening leaves the tab bar in
    // place.
    for (const QString& url : {empty, photoless}) {
        SCOPED_TRACE(url.toStdString());
        KestruneUser::shared().tempFileURL = QUrl::fromLocalFile(url);
        host.onEditProject();
        clock().runAll();
        EXPECT_FALSE(DocumentManager::sharedDocumentManager().currentDocName);
        EXPECT_FALSE(DocumentManager::sharedDocumentManager().imageName);
        EXPECT_TRUE(tabBar && platform::ui::Presenter::isPresented(tabBar));
    }
}

TEST_F(ProjectsHostTest, TheOtherActionsGoToTheDelegateOrOpenTheUpscaleScreen)
{
    ProjectsViewHost& host = openTabBar();
    Recorder delegate;
    host.delegate = &delegate;
    // Unequal sides, so that swapped width and height would show as 20x30.
    KestruneUser::shared().tempImage = solid(Qt::red, 30, 20);
    host.projectsView()->onRecreate();
    host.projectsView()->onCreateVideo();
    // Nothing follows the first colon because the prompt is empty. The exact list also shows that
    // closeBrowser wasn't called.
    EXPECT_EQ(delegate.calls, QStringList({"recreateImage:", "createVideo:30x20"}));

    // Opening the tab bar may already have been recorded, so only the increase is checked.
    const qsizetype before = recorder->presentations.size();
    host.projectsView()->onUpscale();
    clock().runAll();
    ASSERT_EQ(recorder->presentations.size(), before + 1);
    const platform::ui::PresentationRecord& shown = recorder->presentations.last();
    EXPECT_EQ(shown.style, platform::ui::PresentationStyle::formSheet);
    EXPECT_EQ(shown.preferredContentSize, QSize(1500, 1200));
    EXPECT_FALSE(shown.animated);
    EXPECT_EQ(shown.presenter, &host);
}

} // namespace
