// The home screen and its tab host in the running editor: the delayed
// refresh of the recent projects, the row of squares for each idiom, a click
// on a square opening the project a tenth of a second later, the drop zone
// (clicks anywhere in it, image files and image data, refused drops), the
// settings cover and the close button; the host handing dropped and picked
// images and recent projects to the editor and closing the tab bar.
#include "editor/projects/ProjectFixture.h"

#include "ai/image/KestruneUser.h"
#include "app/KestruneManager.h"
#include "app/QuennelViewController.h"
#include "browse/home/HomeDropZone.h"
#include "browse/home/HomeHeroView.h"
#include "browse/home/HomeRecentProjectsRow.h"
#include "browse/home/HomeView.h"
#include "browse/home/HomeViewHostViewController.h"
#include "media/KestrunePicker.h"
#include "model/SessionManager.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/files/Folders.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/ui/DeviceIdiom.h"
#include "platform/ui/PhotoLibraryGrid.h"
#include "platform/ui/Presenter.h"
#include "settings/NewSettingsView.h"
#include "settings/SettingsViewController.h"

#include <QBuffer>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QScrollArea>
#include <QTest>
#include <QThreadPool>
#include <QToolButton>

#include <thread>

using namespace project_test;
using platform::ui::DeviceIdiom;

namespace {

// Tests recognise an image by its size rather than its colour, so pictures that must be told apart
// are given different dimensions; the default is 60 by 40.
QImage solid(QColor colour, int w = 60, int h = 40)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Encodes in memory, so the bytes can be written to a file or put straight into drag data. A
// failed save is reported but does not stop the test, and the result may then be empty.
QByteArray encode(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format));
    return bytes;
}

// Builds a list entry with a thumbnail but no package behind its path, which is enough for tests
// that only list and click. Dates fall by a second per row (k = 0 gives 100000, k = 2 gives
// 99998), so the rows are already newest first and /nowhere/p2.vlm is expected in cell 2.
std::shared_ptr<PDLEntry> listedRow(int k)
{
    auto metadata = std::make_shared<PDLMetadata>(solid(QColor(20, 40, 200), 120, 80), QString());
    return std::make_shared<PDLEntry>(QStringLiteral("/nowhere/p%1.vlm").arg(k), metadata, 0,
                                      PDLFileVersion{QDateTime::fromSecsSinceEpoch(100000 - k)});
}

// Runs a home screen on its own, without a host: the three callbacks only count their calls, so a
// test sees which one the screen chose and how often. The library, the user object and the clock
// outlive a single view, which is why tests clear shared values before checking them.
class HomeScreenTest : public ProjectTest {
protected:
    // The base fixture comes up first; the tablet idiom is then in force before a test builds its
    // view.
    void SetUp() override
    {
        ProjectTest::SetUp();
        idiom.emplace(DeviceIdiom::pad);
    }
    // Takes things down in the reverse order of their making: the view goes while the idiom
    // override and the base environment it was built under still stand.
    void TearDown() override
    {
        view.reset();
        idiom.reset();
        ProjectTest::TearDown();
    }

    // Replaces the view of an earlier call, so a reference returned before is dangling after the
    // next call or after view.reset(). The callbacks count, in order, requests to pick an image,
    // images handed on and projects handed on.
    HomeView& showView(int width = 1300, int height = 850)
    {
        view = std::make_unique<HomeView>([this] { ++imports; }, [this] { ++edits; }, [this] { ++projectEdits; });
        view->resize(width, height);
        view->show();
        return *view;
    }

    // Fills the shared library's list directly, with nothing on disk. A view already showing keeps
    // its old rows until its next delayed refresh.
    void listRows(int count)
    {
        DocumentManager& library = DocumentManager::sharedDocumentManager();
        library.objects.clear();
        for (int k = 0; k < count; ++k)
            library.objects.append(listedRow(k));
    }

    // The QFile is closed when it goes out of scope, so the bytes are on disk by the time the
    // caller gets the path.
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = env.root() + QLatin1Char('/') + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // Drags `mime` over the zone and drops it, as the drag machinery does;
    // answers whether the zone took the drag and the drop.
    static std::pair<bool, bool> dragAndDrop(HomeDropZone* zone, const QMimeData& mime)
    {
        // The drop lands in the middle of the zone.
        const QPoint at(zone->width() / 2, zone->height() / 2);
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        // QWidget declares event() protected while QObject has it public, so the cast lets the
        // test deliver the event without an event loop or a real drag.
        static_cast<QObject*>(zone)->event(&enter);
        QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        // The drop starts out refused, so an accepted result can only come from the zone. It is
        // sent even when the drag was refused, which tests the drop handler's own refusal too.
        drop.setAccepted(false);
        static_cast<QObject*>(zone)->event(&drop);
        return {enter.isAccepted(), drop.isAccepted()};
    }

    // Optional, so that a test can end the override and put another idiom in force, and so that
    // TearDown can end it before the base fixture goes.
    std::optional<platform::ui::ScopedIdiomOverride> idiom;
    std::unique_ptr<HomeView> view;
    int imports = 0;
    int edits = 0;
    int projectEdits = 0;
};

// Counted from the first showing, the refreshes are due at 0.6 s and 0.9 s. The checks sit just
// either side of them: nothing at 0.59, two rows at 0.61, still two at 0.89 although the library
// then holds four, and four at 0.91. The second showing thus neither cancels nor postpones the
// first refresh.
TEST_F(HomeScreenTest, TheRecentProjectsRefreshSixTenthsOfASecondAfterEachShowing)
{
    listRows(2);
    showView();
    clock().advance(0.3);
    // Shown a second time within 0.6 s: a second refresh is scheduled.
    view->hide();
    view->show();
    clock().advance(0.29);
    EXPECT_TRUE(view->store.documents().isEmpty());
    clock().advance(0.02);
    EXPECT_EQ(view->store.documents().size(), 2);
    listRows(4);
    clock().advance(0.28);
    EXPECT_EQ(view->store.documents().size(), 2);
    clock().advance(0.02);
    EXPECT_EQ(view->store.documents().size(), 4);
    EXPECT_EQ(view->recentHeader()->text(), QStringLiteral("Recent Projects"));
}

TEST_F(HomeScreenTest, EveryProjectGetsASquareInOneScrollingRowSizedByIdiom)
{
    struct Row {
        const char* name;
        DeviceIdiom idiom;
        double side;
        double spacing;
    };
    // With 30 squares the row is 30 * 150 + 29 * 20 = 5080 wide on a tablet and 30 * 120 + 29 * 8
    // = 3832 on a phone, both well beyond the 1300 of the window.
    const Row rows[] = {{"tablet", DeviceIdiom::pad, 150, 20}, {"phone", DeviceIdiom::phone, 120, 8}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        idiom.reset();
        idiom.emplace(row.idiom);
        listRows(30);
        showView();
        // Just past the 0.6 s refresh, before which the store of the new view is empty.
        clock().advance(0.61);
        HomeRecentProjectsRow* strip = view->recentRow();
        ASSERT_EQ(view->store.documents().size(), 30);
        EXPECT_EQ(view->ListImageSize, row.side);
        EXPECT_EQ(strip->width(), int(30 * row.side + 29 * row.spacing));
        // Square 1 starts one side and one gap in: at 170 on a tablet, at 128 on a phone.
        EXPECT_EQ(strip->cellRect(1), QRectF(row.side + row.spacing, 0, row.side, row.side));
        // The middle of the first gap, x = 160 on a tablet and 124 on a phone, belongs to no
        // square and answers -1, so a click there has no project to open.
        EXPECT_EQ(strip->positionAt(QPointF(row.side + row.spacing / 2, row.side / 2)), -1);
        // One pixel into the last square, x = 4931 on a tablet and 3713 on a phone; an error in
        // the step between squares would have added up 29 times by here.
        EXPECT_EQ(strip->positionAt(QPointF(29 * (row.side + row.spacing) + 1, 1)), 29);
        // The row is wider than the screen and scrolls; only what shows is painted.
        EXPECT_GT(view->recentScroll()->horizontalScrollBar()->maximum(), 0);
        // grab() paints at once, so the painted count is current without running the event loop.
        view->grab();
        EXPECT_GT(strip->lastPaintedCount(), 0);
        EXPECT_LT(strip->lastPaintedCount(), 30);
        // The same bounds must hold at the far end, where different squares show; painting only a
        // fixed stretch at the left would give zero here.
        view->recentScroll()->horizontalScrollBar()->setValue(view->recentScroll()->horizontalScrollBar()->maximum());
        view->grab();
        EXPECT_GT(strip->lastPaintedCount(), 0);
        EXPECT_LT(strip->lastPaintedCount(), 30);
    }
}

TEST_F(HomeScreenTest, AClickOnASquareHandsItsPackageOnATenthOfASecondLater)
{
    listRows(3);
    showView();
    clock().advance(0.61);
    HomeRecentProjectsRow* strip = view->recentRow();
    // The URL lives in a shared object, so it is cleared to make sure that the value checked below
    // comes from this click.
    KestruneUser::shared().tempFileURL.reset();
    QTest::mouseClick(strip, Qt::LeftButton, {}, strip->cellRect(2).center().toPoint());
    // The checks at 0.09 s and 0.11 s bracket the tenth of a second. URL and callback arrive
    // together: before the delay is up neither has happened.
    clock().advance(0.09);
    EXPECT_EQ(projectEdits, 0);
    EXPECT_FALSE(KestruneUser::shared().tempFileURL);
    clock().advance(0.02);
    EXPECT_EQ(projectEdits, 1);
    EXPECT_EQ(KestruneUser::shared().tempFileURL, QUrl::fromLocalFile(QStringLiteral("/nowhere/p2.vlm")));

    // A screen gone before the tenth of a second is up hands nothing on: its
    // host's callback may point into a host that has gone with it.
    KestruneUser::shared().tempFileURL.reset();
    QTest::mouseClick(strip, Qt::LeftButton, {}, strip->cellRect(1).center().toPoint());
    view.reset();
    // Well past the delay, so a call still pending for the deleted view would have run by now and
    // raised the count to 2.
    clock().advance(0.2);
    EXPECT_EQ(projectEdits, 1);
    EXPECT_FALSE(KestruneUser::shared().tempFileURL);
}

TEST_F(HomeScreenTest, TheWholeDropZoneTakesClicks)
{
    showView();
    HomeDropZone* zone = view->dropZone();
    // The zone keeps this size in a window of 1300 by 850, and the click at (2, 2) below relies on
    // lying inside it.
    EXPECT_EQ(zone->height(), 150);
    EXPECT_EQ(zone->width(), 380);
    // The empty middle and a corner outside the rounded border.
    QTest::mouseClick(zone, Qt::LeftButton, {}, zone->rect().center());
    QTest::mouseClick(zone, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(imports, 2);
    EXPECT_EQ(edits, 0);
}

// Each row of the table is one drag, checked in two respects: whether the zone accepts it, and
// which picture, if any, comes out once the main queue has run.
TEST_F(HomeScreenTest, ADropUsesTheFirstImageThatDecodesAndRefusesOtherFiles)
{
    const QString red = writeFile(QStringLiteral("red.png"), encode(solid(Qt::red), "png"));
    const QString green = writeFile(QStringLiteral("green.jpg"), encode(solid(Qt::green, 50, 30), "jpeg"));
    const QString text = writeFile(QStringLiteral("notes.txt"), QByteArray("not a picture"));
    const QString fake = writeFile(QStringLiteral("fake.png"), QByteArray("not a picture either"));
    const QString folder = env.root() + QStringLiteral("/folder.png");
    ASSERT_TRUE(QDir().mkpath(folder));

    struct Row {
        const char* name;
        QList<QString> files;
        QByteArray pngData;
        // Acceptance is separate from getting a picture. A folder called folder.png and a missing
        // gone.png are both taken although neither yields an image, so the zone's answer does not
        // depend on the file being readable.
        bool taken;
        QSize picture;  // empty: nothing handed on
    };
    // At 20 by 10 this differs in size from the red (60 by 40) and green (50 by 30) files, so the
    // size alone shows which source was used.
    const QByteArray bluePng = encode(solid(Qt::blue, 20, 10), "png");
    const Row rows[] = {
        {"two images: the first", {red, green}, {}, true, {60, 40}},
        {"a text file is refused", {text}, {}, false, {}},
        {"a text file before an image", {text, green}, {}, true, {50, 30}},
        {"image data alone", {}, bluePng, true, {20, 10}},
        {"an undecodable image file, then a good one", {fake, green}, {}, true, {50, 30}},
        {"a folder named like an image", {folder}, {}, true, {}},
        {"a file that is gone", {env.root() + QStringLiteral("/gone.png")}, {}, true, {}},
    };
    showView();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        edits = 0;
        // The picture is left both in the view and in the shared user object. Both are cleared for
        // each row, or a row that expects nothing would find the picture of the row before.
        view->droppedImage = QImage();
        KestruneUser::shared().tempImage = QImage();
        QMimeData mime;
        QList<QUrl> urls;
        for (const QString& file : row.files)
            urls << QUrl::fromLocalFile(file);
        // For the row with image data alone the URLs stay unset, so the zone has only the
        // image/png bytes to go by.
        if (!urls.isEmpty())
            mime.setUrls(urls);
        if (!row.pngData.isEmpty())
            mime.setData(QStringLiteral("image/png"), row.pngData);
        const auto [entered, dropped] = dragAndDrop(view->dropZone(), mime);
        EXPECT_EQ(entered, row.taken);
        EXPECT_EQ(dropped, row.taken);
        // Nothing happens before the main queue runs.
        EXPECT_EQ(edits, 0);
        clock().runAll();
        // A row written with {} holds a default QSize, which counts as empty; such a row expects
        // no callback and both images still null.
        if (row.picture.isEmpty()) {
            EXPECT_EQ(edits, 0);
            EXPECT_TRUE(view->droppedImage.isNull());
            EXPECT_TRUE(KestruneUser::shared().tempImage.isNull());
        } else {
            EXPECT_EQ(edits, 1);
            EXPECT_EQ(view->droppedImage.size(), row.picture);
            EXPECT_EQ(KestruneUser::shared().tempImage.size(), row.picture);
        }
    }
}

// Two rounds are needed: the second shows that the cover can be opened again after closing and
// that it holds a new controller, the first one having been deleted.
TEST_F(HomeScreenTest, TheSettingsCoverIsNewEachTimeAndClosingItClearsTheFlag)
{
    showView();
    QPointer<SettingsViewController> first;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // Counting from here makes sure that one click presents exactly one cover, whatever was
        // recorded earlier.
        const qsizetype before = recorder->presentations.size();
        view->settingsButton()->click();
        clock().runAll();
        EXPECT_TRUE(view->showSettings());
        ASSERT_EQ(recorder->presentations.size(), before + 1);
        const platform::ui::PresentationRecord& shown = recorder->presentations.last();
        EXPECT_EQ(shown.style, platform::ui::PresentationStyle::fullScreen);
        EXPECT_EQ(shown.className, QStringLiteral("NewSettingsView"));
        ASSERT_TRUE(view->settingsCover());
        // A QPointer turns null when its object is deleted, which is how the checks below see that
        // the controller really went and was not merely hidden.
        QPointer<SettingsViewController> controller = view->settingsCover()->controller();
        ASSERT_TRUE(controller);
        if (round == 1) {
            EXPECT_FALSE(first);  // the first cover's controller was released
        }
        first = controller;
        // The settings screen's own Done closes the cover.
        QPushButton* done = controller->findChild<QPushButton*>();
        ASSERT_TRUE(done);
        done->click();
        clock().runAll();
        // Objects released with deleteLater() go only when their deferred delete event is handled.
        // The test runs no event loop of its own, so it sends those events itself before looking
        // at the pointers.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(view->showSettings());
        EXPECT_FALSE(view->settingsCover());
        EXPECT_FALSE(controller);
    }
}

// The cover's close button keeps to the top right corner however the window
// is resized, and a click there closes the cover.
TEST_F(HomeScreenTest, TheSettingsCoverKeepsItsCloseButtonThroughWindowResizes)
{
    // The checks below ask for visibility and real geometry, so this test works with a cover that
    // is actually put on the screen.
    platform::ui::PresentationRecorder onScreen(true);
    showView(1300, 850);
    view->settingsButton()->click();
    clock().runAll();
    QCoreApplication::processEvents();
    ASSERT_TRUE(view->settingsCover());
    QPointer<SettingsViewController> controller = view->settingsCover()->controller();
    ASSERT_TRUE(controller && controller->doneButton);
    // Shrinks, grows and shrinks again, so that a button placed only once, or moved in one
    // direction only, is caught.
    for (const QSize size : {QSize(900, 700), QSize(1500, 1000), QSize(700, 600)}) {
        SCOPED_TRACE(size.width());
        view->window()->resize(size);
        QCoreApplication::processEvents();
        ASSERT_TRUE(controller->isVisible());
        QPushButton* done = controller->doneButton;
        EXPECT_TRUE(done->isVisible());
        // The button's position is relative to its own parent, so it is mapped into the controller
        // before the two are compared.
        const QRect inCover(done->mapTo(controller, QPoint(0, 0)), done->size());
        EXPECT_TRUE(controller->rect().contains(inCover)) << inCover.x() << " in " << controller->width();
        // QRect::right() is x + width - 1, so this says that the button's left edge lies 55 pixels
        // from the controller's right edge: x = 845 when the controller is 900 wide. Together with
        // the containment check above, the button can be at most 55 wide.
        EXPECT_EQ(inCover.right(), controller->width() - 55 + done->width() - 1);
        // isVisible() stays true for a widget that is clipped or covered; a region that is not
        // empty shows that some of the button can really be seen.
        EXPECT_FALSE(done->visibleRegion().isEmpty());
    }
    QPushButton* done = controller->doneButton;
    QTest::mouseClick(done, Qt::LeftButton, {}, done->rect().center());
    clock().runAll();
    EXPECT_FALSE(view->showSettings());
}

// The screen is only a child of the presented sheet, so the close button has to find the
// presentation that contains it and close that, not just itself.
TEST_F(HomeScreenTest, TheCloseButtonClosesThePresentationHoldingTheScreen)
{
    auto* sheet = new QWidget;
    auto* screen = new HomeView(nullptr, nullptr, nullptr, sheet);
    sheet->resize(800, 700);
    screen->resize(800, 700);
    QWidget window;
    window.resize(1000, 800);
    window.show();
    // The sheet is a bare pointer with no parent here; closing the presentation is what deletes
    // it, and this pointer turning null proves it.
    QPointer<QWidget> held(sheet);
    platform::ui::PresentationOptions options;
    platform::ui::Presenter::present(sheet, &window, options);
    clock().runAll();
    ASSERT_TRUE(platform::ui::Presenter::isPresented(sheet));
    screen->closeButton()->click();
    clock().runAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(held);
}

TEST_F(HomeScreenTest, TheHeroPictureIsFittedIntoItsFrame)
{
    showView();
    HomeHeroView* hero = view->heroView();
    ASSERT_FALSE(hero->picture().isNull());
    EXPECT_EQ(hero->height(), 400);
    EXPECT_GT(hero->picture().width(), 2 * hero->picture().height());
    const QRectF fitted = hero->pictureRect();
    // Equal width to height ratios mean the picture is scaled without being stretched or cropped
    // to the frame.
    EXPECT_NEAR(fitted.width() / fitted.height(), double(hero->picture().width()) / hero->picture().height(), 0.01);
    // Half a pixel of slack on each side absorbs rounding in the fitted rectangle.
    EXPECT_TRUE(QRectF(hero->rect()).adjusted(-0.5, -0.5, 0.5, 0.5).contains(fitted));
}

// The host inside the tab bar the editor presents.
class HomeHostTest : public HomeScreenTest {
protected:
    // The host belongs to the tab bar, so the returned reference is good only until the tab bar
    // goes. The steps depend on one another: the editor is launched before the bar is presented
    // over it, and the bar's view is loaded before its home host is used.
    HomeViewHostViewController& openTabBar()
    {
        // The tab bar on screen, as the program shows it.
        recorder.reset();
        // The old recorder is released first because the assignment alone would build the new one
        // while the old one was still alive.
        recorder = std::make_unique<platform::ui::PresentationRecorder>(true);
        launch();
        // Starts from the editing state, so that the popup state seen after loading is known to be
        // set by opening the tab bar.
        KestruneManager::shared().menuState = MenuState::editMode;
        tabBar = QuennelViewController::presentOver(editor.get());
        tabBar->loadViewIfNeeded();
        clock().runAll();
        // The tab contents are shown by a queued call, as layouts do.
        QCoreApplication::processEvents();
        EXPECT_TRUE(tabBar->homeView);
        tabBar->homeView->loadViewIfNeeded();
        return *tabBar->homeView;
    }
    // Also false once the tab bar has been deleted, since the QPointer is then null.
    bool tabBarShown() const { return tabBar && platform::ui::Presenter::isPresented(tabBar); }
    QPointer<QuennelViewController> tabBar;
};

TEST_F(HomeHostTest, LoadingTheHostTellsTheMenuBarAPopupShows)
{
    HomeViewHostViewController& host = openTabBar();
    EXPECT_TRUE(host.isViewLoaded());
    EXPECT_EQ(KestruneManager::shared().menuState, MenuState::popupMode);
    EXPECT_EQ(host.homeView()->parentWidget(), &host);
}

TEST_F(HomeHostTest, ARecentProjectClickedOnTheHomeScreenOpensInTheEditor)
{
    // A listed project has a thumbnail.
    DocumentManager& library = DocumentManager::sharedDocumentManager();
    const QString name = library.getDocFilename2();
    const QString url = library.getDocURL(name);
    ASSERT_TRUE(library.createNewObjectWithData3(std::make_shared<PDLData>(photo(500, 250)),
                                                 std::make_shared<PDLMetadata>(photo(150, 75), QString()), url, name));
    HomeViewHostViewController& host = openTabBar();
    // Creating the project went through the same shared library, so both names are cleared to make
    // the checks below depend on the click.
    DocumentManager::sharedDocumentManager().currentDocName.reset();
    DocumentManager::sharedDocumentManager().imageName.reset();
    // The host's home screen fills its row only after its own 0.6 s refresh; before that there is
    // no square to click.
    clock().advance(0.61);
    HomeRecentProjectsRow* strip = host.homeView()->recentRow();
    ASSERT_EQ(host.homeView()->store.documents().size(), 1);
    QTest::mouseClick(strip, Qt::LeftButton, {}, strip->cellRect(0).center().toPoint());
    clock().runAll();

    ASSERT_TRUE(library.currentDocName);
    EXPECT_EQ(*library.currentDocName, QFileInfo(url).fileName());
    EXPECT_TRUE(library.currentDocName->endsWith(QStringLiteral(".vlm")));
    EXPECT_EQ(library.imageName, QStringLiteral("Untitled"));
    EXPECT_EQ(SessionManager::shared().projectFilename, QFileInfo(url).fileName());
    EXPECT_FALSE(tabBarShown());
}

// Three ways for a package to fail: a directory with nothing in it, a package whose data has no
// photo, and a path that does not exist. The tab bar stays open after each, so one host serves all
// three.
TEST_F(HomeHostTest, AnUnreadablePackageLeavesTheHomeScreenAsItWas)
{
    HomeViewHostViewController& host = openTabBar();
    const QString empty = services().folders().documents() + QStringLiteral("/Vistaloom_broken.vlm");
    ASSERT_TRUE(QDir().mkpath(empty));
    const QString photoless = writePackage(PDLData());
    const QString missing = services().folders().documents() + QStringLiteral("/Vistaloom_missing.vlm");
    DocumentManager::sharedDocumentManager().currentDocName.reset();
    DocumentManager::sharedDocumentManager().imageName.reset();
    for (const QString& url : {empty, photoless, missing}) {
        SCOPED_TRACE(url.toStdString());
        // openProject() takes no argument; the package travels in the shared user object, where a
        // click on a square would have put it.
        KestruneUser::shared().tempFileURL = QUrl::fromLocalFile(url);
        host.openProject();
        clock().runAll();
        EXPECT_FALSE(DocumentManager::sharedDocumentManager().currentDocName);
        EXPECT_FALSE(DocumentManager::sharedDocumentManager().imageName);
        EXPECT_TRUE(tabBarShown());
    }
}

// Follows a drop all the way: the zone accepts it, the home screen decodes it on the main queue,
// and the host gives it to the editor, returns the menu to editing and closes the tab bar.
TEST_F(HomeHostTest, ADroppedImageBecomesTheEditorsPhotoAndClosesTheTabBar)
{
    const QString path = writeFile(QStringLiteral("drop.png"), encode(solid(Qt::magenta, 64, 48), "png"));
    HomeViewHostViewController& host = openTabBar();
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path)});
    EXPECT_EQ(dragAndDrop(host.homeView()->dropZone(), mime), std::make_pair(true, true));
    clock().runAll();
    EXPECT_EQ(editor->imageView->image().size(), QSize(64, 48));
    EXPECT_EQ(KestruneManager::shared().menuState, MenuState::editMode);
    EXPECT_FALSE(tabBarShown());
}

TEST_F(HomeHostTest, APickedImageFromAnotherThreadReachesTheEditorOnTheMainQueue)
{
    HomeViewHostViewController& host = openTabBar();
    const QImage picked = solid(Qt::cyan, 72, 40);
    // The host is captured by reference, which is sound because the thread is joined on the next
    // line, while the host still exists. The tab bar still being shown after the join proves that
    // the call merely queued its work.
    std::thread picker([&host, picked] { host.importPhoto(picked); });
    picker.join();
    EXPECT_TRUE(tabBarShown());
    clock().runAll();
    EXPECT_EQ(editor->imageView->image().size(), QSize(72, 40));
    EXPECT_EQ(KestruneManager::shared().menuState, MenuState::editMode);
    EXPECT_FALSE(tabBarShown());
}

TEST_F(HomeHostTest, AClickInTheZoneOpensThePickerWhosePhotoBecomesTheEditorsPhoto)
{
    platform::PhotoLibrary::resetShared();
    platform::PhotoLibrary::shared().setAuthorizationStatus(platform::PhotoAuthorizationStatus::authorized);
    // The asset is created asynchronously and the callback writes to this local, so the queue is
    // run and the flag checked before going on.
    bool added = false;
    platform::PhotoLibrary::shared().performChangesCreatingAsset(
        solid(Qt::yellow, 90, 50), [&added](std::optional<platform::PhotoAsset> asset, QString) { added = asset.has_value(); });
    clock().runAll();
    ASSERT_TRUE(added);

    HomeViewHostViewController& host = openTabBar();
    HomeDropZone* zone = host.homeView()->dropZone();
    QTest::mouseClick(zone, Qt::LeftButton, {}, zone->rect().center());
    clock().runPending();
    // The tab bar was presented earlier, so the latest record is the picker's.
    const platform::ui::PresentationRecord& shown = recorder->presentations.last();
    EXPECT_EQ(shown.className, QStringLiteral("KestrunePicker"));
    EXPECT_EQ(shown.style, platform::ui::PresentationStyle::formSheet);
    EXPECT_EQ(shown.preferredContentSize, QSize(1500, 1200));
    EXPECT_FALSE(shown.animated);
    EXPECT_EQ(shown.presenter, &host);
    QPointer<KestrunePicker> picker = qobject_cast<KestrunePicker*>(shown.screen);
    ASSERT_TRUE(picker);
    EXPECT_FALSE(picker->showCamera);
    EXPECT_EQ(picker->photoDelegate, &host);

    // The library was reset and given a single asset, so tile 0 is the 90 by 50 picture expected
    // in the editor.
    ASSERT_TRUE(picker->photosTab()->tileButton(0));
    QTest::mouseClick(picker->photosTab()->tileButton(0), Qt::LeftButton);
    clock().runAll();
    EXPECT_EQ(editor->imageView->image().size(), QSize(90, 50));
    EXPECT_EQ(KestruneManager::shared().menuState, MenuState::editMode);
    EXPECT_FALSE(tabBarShown());
    // The photo library is shared by the whole process; resetting it keeps the added asset out of
    // later tests.
    platform::PhotoLibrary::resetShared();
}

// The host goes while its work is in flight: a photo picked in the picker
// and still loading on a worker of the program's own thread pool (dispatched
// by the real event loop), and a recent project clicked a tenth of a second
// before it opens. Nothing reaches the editor and nothing touches the
// deleted host.
TEST_F(HomeHostTest, DeletingTheHostMidFlightDeliversNothing)
{
    platform::PhotoLibrary::resetShared();
    platform::PhotoLibrary::shared().setAuthorizationStatus(platform::PhotoAuthorizationStatus::authorized);
    platform::PhotoLibrary::shared().performChangesCreatingAsset(solid(Qt::yellow, 90, 50),
                                                                 [](std::optional<platform::PhotoAsset>, QString) {});
    DocumentManager& library = DocumentManager::sharedDocumentManager();
    const QString name = library.getDocFilename2();
    ASSERT_TRUE(library.createNewObjectWithData3(std::make_shared<PDLData>(photo(500, 250)),
                                                 std::make_shared<PDLMetadata>(photo(150, 75), QString()),
                                                 library.getDocURL(name), name));
    clock().runAll();

    for (const bool picked : {true, false}) {
        SCOPED_TRACE(picked ? "a photo picked in the picker" : "a recent project clicked");
        HomeViewHostViewController& host = openTabBar();
        clock().advance(0.61);
        // Creating the project may have set this name, so it is cleared; a value after the
        // deletion would mean that the project was opened after all.
        library.currentDocName.reset();
        const QSize before = editor->imageView->image().size();
        if (picked) {
            HomeDropZone* zone = host.homeView()->dropZone();
            QTest::mouseClick(zone, Qt::LeftButton, {}, zone->rect().center());
            clock().runPending();
            auto* picker = qobject_cast<KestrunePicker*>(platform::ui::Presenter::presentedScreen(&host));
            ASSERT_TRUE(picker);
            ASSERT_TRUE(picker->photosTab()->tileButton(0));
            // Switched only now, because opening the tab bar and the picker relies on the test
            // clock, while the load started by the next click should run on a real worker thread.
            platform::Dispatch::setBackend(platform::makeEventLoopDispatch());
            QTest::mouseClick(picker->photosTab()->tileButton(0), Qt::LeftButton);
        } else {
            HomeRecentProjectsRow* strip = host.homeView()->recentRow();
            ASSERT_FALSE(host.homeView()->store.documents().isEmpty());
            QTest::mouseClick(strip, Qt::LeftButton, {}, strip->cellRect(0).center().toPoint());
        }
        QPointer<QuennelViewController> bar = tabBar;
        // Deleted straight away, while the load or the tenth of a second is still outstanding. The
        // fixture's own pointer turns null by itself.
        delete bar.data(); // the host goes with its tab bar
        if (picked) {
            // The worker finishes and what it queued for the main thread runs.
            QThreadPool::globalInstance()->waitForDone();
            // A finished worker can post to the main thread, and handling that can start further
            // work, so pool and events are drained several times.
            for (int k = 0; k < 3; ++k) {
                QCoreApplication::sendPostedEvents();
                QCoreApplication::processEvents();
                QThreadPool::globalInstance()->waitForDone();
            }
            // Back to the test clock before it is advanced below. The clock belongs to the
            // fixture, so the shared pointer gets a deleter that does nothing.
            platform::Dispatch::setBackend(std::shared_ptr<platform::DispatchBackend>(&clock(), [](auto*) {}));
        }
        // Takes the clock past the tenth of a second, so the project's delayed opening would fall
        // due here if it were still pending.
        clock().advance(0.2);
        clock().runAll();
        EXPECT_FALSE(library.currentDocName);
        EXPECT_EQ(editor->imageView->image().size(), before);
    }
    platform::PhotoLibrary::resetShared();
}

} // namespace
