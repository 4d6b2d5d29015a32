// The stock-photo picker screen on the offscreen platform, wired as the
// program wires it (picker, screen, data sources, requests, HTTP client)
// against the fake stock-photo service or a scripted loopback service: the
// search field by configured query, searching and clearing, the notices, the
// next page, choosing and cancelling, the keyboard inset, the cells, the
// press preview and how many cells live while 600 photos scroll by.
#include "FakeBackend.h"
#include "FakeStockPhotos.h"

#include "browse/explore/stockphotos/CustomSearchBar.h"
#include "browse/explore/stockphotos/ImageCache.h"
#include "browse/explore/stockphotos/NavigationBarAppearance.h"
#include "browse/explore/stockphotos/PagingView.h"
#include "browse/explore/stockphotos/PhotoCell.h"
#include "browse/explore/stockphotos/PhotoView.h"
#include "browse/explore/stockphotos/UnsplashPhotoPicker.h"
#include "platform/Services.h"
#include "platform/ui/Presenter.h"
#include "platform/ui/LocalizedString.h"
#include "platform/ui/StringsTable.h"
#include "StockPhotoTestSupport.h"
#include "support/LoopbackServer.h"
#include "widgets/controls/CheckmarkView.h"
#include "widgets/feedback/helpers/ActivityIndicatorView.h"

#include <QBuffer>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTcpServer>
#include <QTest>
#include <QUrlQuery>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

namespace stock = fake_backend::stock_photos;
using testing_support::LoopbackServer;

// Each report is kept as a list of its own, so a choice reported twice shows as two entries and
// not as one longer list.
struct Client : UnsplashPhotoPickerDelegate {
    QList<QList<UnsplashPhoto>> chosen;
    int cancels = 0;
    void didSelectPhotos(UnsplashPhotoPicker*, const QList<UnsplashPhoto>& photos) override { chosen.append(photos); }
    void didCancel(UnsplashPhotoPicker*) override { ++cancels; }
};

class PhotoPickerScreenTest : public stock_test::StockPhotoTest {
protected:
    void SetUp() override
    {
        StockPhotoTest::SetUp();
        ImageCache::resetShared();
        platform::ui::loadLocalizationTable(services().resources());
        ASSERT_TRUE(backend.start());
        for (const auto& [key, value] : backend.settings())
            services().settings().set(key, value);
        window.resize(1024, 768);
    }
    void TearDown() override
    {
        // The QPointer is null if the picker has already been deleted after its dismissal, which
        // keeps it from being deleted twice. The delegate is cleared first, so nothing that
        // happens during destruction can call the client.
        if (picker) {
            picker->photoPickerDelegate = nullptr;
            delete picker.data();
        }
        ImageCache::resetShared();
        platform::ui::setLocalizationTable(QHash<QString, QString>());
        StockPhotoTest::TearDown();
    }

    // Presents a picker made with `configuration` over the window, as a client does.
    UnsplashPhotoPickerViewController* present(const UnsplashPhotoPickerConfiguration& configuration)
    {
        picker = new UnsplashPhotoPicker(configuration);
        picker->photoPickerDelegate = &client;
        window.show();
        platform::ui::PresentationOptions options;
        options.style = platform::ui::PresentationStyle::fullScreen;
        // Without animation the picker is in place when present returns, and the tests can click
        // and read visibility straight away.
        options.animated = false;
        platform::ui::Presenter::present(picker, &window, options);
        return picker->photoPickerViewController();
    }
    UnsplashPhotoPickerViewController* presentDefault() { return present(UnsplashPhotoPickerConfiguration(QString())); }

    // The number of photos the grid shows after its next layout pass.
    static int shown(UnsplashPhotoPickerViewController* screen)
    {
        screen->collectionView()->layoutIfNeeded();
        return screen->collectionView()->numberOfItemsInSection(0);
    }
    // The null check has to come first: a dismissed picker may already be deleted, and that counts
    // as dismissed too.
    bool dismissed() { return !picker || !platform::ui::Presenter::isPresented(picker); }

    // Waits for the count and for the end of the fetch together. With the count alone a test could
    // go on while the source still refuses another load.
    bool settleItems(UnsplashPhotoPickerViewController* screen, qsizetype count)
    {
        return settle([&] {
            return screen->dataSource()->items().size() == count && !screen->dataSource()->isFetching();
        });
    }
    bool settleCovered(UnsplashPhotoPickerViewController* screen)
    {
        return settle([&] { return screen->isEmptyViewShown(); });
    }
    QPoint centreOf(UnsplashPhotoPickerViewController* screen, int item)
    {
        screen->collectionView()->layoutIfNeeded();
        // Turns a frame in content coordinates into a viewport position for a mouse event. A
        // centre at y 900 with the grid scrolled by 500 is clicked at y 400.
        return screen->layout()->frames.at(item).center().toPoint() -
               screen->collectionView()->contentOffset().toPoint();
    }

    fake_backend::FakeBackend backend;
    QWidget window;
    Client client;
    QPointer<UnsplashPhotoPicker> picker;
};

TEST_F(PhotoPickerScreenTest, ConfiguredQueryDecidesSearchFieldAndFirstSource)
{
    // The first three queries differ in form (a null string inside the optional, no value at all,
    // white space) but all mean that nothing was configured. They must give a search field and the
    // collection's first page of 30.
    struct Case {
        const char* name;
        std::optional<QString> query;
        bool searchBar;
        int firstPage;
    };
    const Case cases[] = {{"empty", QString(), true, 30},
                          {"absent", std::nullopt, true, 30},
                          {"blank", QString("  \n "), true, 30},
                          {"set", QString(" red circle "), false, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UnsplashPhotoPickerViewController* screen = present(UnsplashPhotoPickerConfiguration(c.query));
        // With a configured query there is no search field at all, not a hidden one: the pointer
        // is null.
        EXPECT_EQ(screen->searchBar() != nullptr, c.searchBar);
        ASSERT_TRUE(settleItems(screen, c.firstPage));
        EXPECT_EQ(screen->searchText().has_value(), !c.searchBar);
        if (!c.searchBar) {
            // The query " red circle " arrives without its outer spaces, while the space between
            // the words stays.
            EXPECT_EQ(*screen->searchText(), "red circle");
        }
        EXPECT_EQ(shown(screen), c.firstPage);
        EXPECT_EQ(screen->titleLabel()->text(), "TEMPLATES");
        EXPECT_FALSE(screen->doneButton()->isVisible());
        // Each round removes its picker, so the next one is presented over the bare window. The
        // QPointer then becomes null by itself.
        delete picker.data();
    }
    EXPECT_EQ(navigationBarTintColor(), QColor(255, 255, 255, 128));
}

TEST_F(PhotoPickerScreenTest, SearchingAndClearingSwapTheGrid)
{
    UnsplashPhotoPickerViewController* screen = presentDefault();
    ASSERT_TRUE(settleItems(screen, 30));
    // Kept as the base for the later counts, which are compared as differences from it.
    const int collectionPages = backend.requestCount("stock-pages");
    const QString firstCollectionPhoto = screen->dataSource()->items().first().identifier;

    // Typing alone changes nothing.
    QTest::keyClicks(screen->searchBar(), "red circle");
    drain();
    EXPECT_FALSE(screen->searchText());
    EXPECT_EQ(backend.requestCount("stock-pages"), collectionPages);

    QTest::keyClick(screen->searchBar(), Qt::Key_Return);
    // The search text changes as part of the key press; only the results need waiting for. Six is
    // a short page, so this search makes a single page request.
    EXPECT_EQ(screen->searchText(), QString("red circle"));
    ASSERT_TRUE(settleItems(screen, 6));
    EXPECT_EQ(shown(screen), 6);
    EXPECT_EQ(screen->collectionView()->contentOffset().y(), 0);

    // Clearing the field brings back the collection's photos without fetching them again.
    screen->searchBar()->clear();
    EXPECT_FALSE(screen->searchText());
    // Comparing the pointers shows that the collection's own source was kept through the search,
    // with its 30 photos, and not made anew.
    EXPECT_EQ(screen->dataSource(), screen->collectionDataSource());
    EXPECT_EQ(shown(screen), 30);
    EXPECT_EQ(screen->dataSource()->items().first().identifier, firstCollectionPhoto);
    drain();
    // The one extra request is the search for "red circle". A second one would mean that clearing
    // the field had loaded the collection again.
    EXPECT_EQ(backend.requestCount("stock-pages"), collectionPages + 1);

    // Clearing again with no search shown changes nothing.
    screen->searchBarTextDidChange(QString());
    EXPECT_EQ(shown(screen), 30);

    // Return on an empty field while a search is shown goes back to the collection.
    QTest::keyClicks(screen->searchBar(), "blue");
    QTest::keyClick(screen->searchBar(), Qt::Key_Return);
    ASSERT_TRUE(settleItems(screen, 30));
    // This search also shows 30 photos, just as the collection does, so the count cannot tell the
    // two apart and the source pointers have to.
    EXPECT_NE(screen->dataSource(), screen->collectionDataSource());
    // Clearing the field normally brings the collection back through the field's own signal. With
    // signals blocked the search stays shown, and the return has to come from
    // searchBarSearchButtonClicked alone.
    screen->searchBar()->blockSignals(true);
    screen->searchBar()->clear();
    screen->searchBar()->blockSignals(false);
    screen->searchBarSearchButtonClicked();
    EXPECT_EQ(screen->dataSource(), screen->collectionDataSource());
    EXPECT_EQ(shown(screen), 30);
}

TEST_F(PhotoPickerScreenTest, NoticesTellWhyNothingShows)
{
    UnsplashPhotoPickerViewController* screen = presentDefault();
    // Waiting for the collection first makes it the state that clearing the field returns to later
    // on, with no notice over it.
    ASSERT_TRUE(settleItems(screen, 30));
    EXPECT_FALSE(screen->isEmptyViewShown());

    QTest::keyClicks(screen->searchBar(), "velvet");
    QTest::keyClick(screen->searchBar(), Qt::Key_Return);
    ASSERT_TRUE(settleCovered(screen));
    EXPECT_EQ(screen->emptyView()->state, EmptyViewState::noResults);
    EXPECT_EQ(screen->emptyView()->titleLabel()->text(), "No photos found");
    EXPECT_TRUE(screen->emptyView()->descriptionLabel()->text().startsWith("Nothing matches this search"));
    EXPECT_FALSE(screen->spinner()->isVisible());

    // The failure is set up before the field is cleared, which does no harm: going back to the
    // loaded collection sends no page request, so the search for "teal" is the one that meets it.
    backend.failName("stock-pages");
    screen->searchBar()->clear();
    QTest::keyClicks(screen->searchBar(), "teal");
    QTest::keyClick(screen->searchBar(), Qt::Key_Return);
    EXPECT_FALSE(screen->isEmptyViewShown());  // a new search takes the notice away
    ASSERT_TRUE(settleCovered(screen));
    // The failed search must give its own notice and not the no-results one, though the grid is
    // empty in both cases.
    EXPECT_EQ(screen->emptyView()->state, EmptyViewState::serverError);
    EXPECT_EQ(screen->emptyView()->titleLabel()->text(), "Photos unavailable");
}

TEST_F(PhotoPickerScreenTest, ClosedPortShowsNoConnection)
{
    // Listening on a port chosen by the system and closing it again yields a port number with
    // nobody behind it, so the connection is refused and no service answers.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();
    // Replaces the backend's address that SetUp stored. It has to happen before the picker is
    // presented, since presenting it starts the first load.
    services().settings().set("stock_photo_api_url", QStringLiteral("http://127.0.0.1:%1/").arg(port));
    UnsplashPhotoPickerViewController* screen = presentDefault();
    EXPECT_TRUE(screen->spinner()->isVisible());  // the first page loads under the spinner
    ASSERT_TRUE(settleCovered(screen));
    EXPECT_EQ(screen->emptyView()->state, EmptyViewState::noInternetConnection);
    EXPECT_EQ(screen->emptyView()->titleLabel()->text(), "No internet connection");
    EXPECT_FALSE(screen->spinner()->isVisible());
}

TEST_F(PhotoPickerScreenTest, NextPageIsAskedForNineteenBeforeTheEnd)
{
    UnsplashPhotoPickerViewController* screen = presentDefault();
    ASSERT_TRUE(settleItems(screen, 30));
    const int pages = backend.requestCount("stock-pages");
    CollectionView* grid = screen->collectionView();
    // Item 11 is the one that asks, being 19 before the end of 30 photos (30 - 19 = 11). Its
    // neighbours on both sides must not, so the condition is one exact item and not a range.
    for (int item : {10, 12}) {
        // Called directly in place of the grid, with no cell, because the index path alone decides
        // whether a page is asked for.
        screen->willDisplayCell(grid, nullptr, {0, item});
        drain();
        EXPECT_EQ(backend.requestCount("stock-pages"), pages) << item;
    }
    screen->willDisplayCell(grid, nullptr, {0, 11});
    EXPECT_TRUE(screen->dataSource()->isFetching());
    // A second ask while the page loads does not cover the grid.
    screen->willDisplayCell(grid, nullptr, {0, 11});
    // The data source refuses a second load during a fetch and reports that as a failure. The
    // screen must not treat this one as a reason to put a notice over the photos.
    EXPECT_FALSE(screen->isEmptyViewShown());
    // The footer is asked for by the last item of the list as it stands, 29 now and 59 once the
    // second page is in.
    auto* footer = qobject_cast<PagingView*>(screen->viewForSupplementaryElement(grid, ElementKind::footer, {0, 29}));
    ASSERT_TRUE(footer);
    EXPECT_TRUE(footer->isLoading());
    ASSERT_TRUE(settleItems(screen, 60));
    // One request more than before, although item 11 was shown twice.
    EXPECT_EQ(backend.requestCount("stock-pages"), pages + 1);
    EXPECT_EQ(shown(screen), 60);
    footer = qobject_cast<PagingView*>(screen->viewForSupplementaryElement(grid, ElementKind::footer, {0, 59}));
    EXPECT_FALSE(footer->isLoading());
    EXPECT_FALSE(screen->isEmptyViewShown());
}

// Read as the user sees it: no layout pass is forced here, so the grid must
// take the photos in by itself when a page arrives while it is on screen,
// and only scrolling brings the pages after the first.
TEST_F(PhotoPickerScreenTest, PhotosArrivingOnScreenFillTheGridAndItsEndBringsTheNextPage)
{
    UnsplashPhotoPickerViewController* screen = presentDefault();
    CollectionView* grid = screen->collectionView();
    ASSERT_TRUE(grid->isVisible());
    // Needed for the checks that follow: the photos must arrive after the grid is on screen, or
    // filling the visible grid would go untested.
    ASSERT_TRUE(screen->dataSource()->items().isEmpty());  // the first page is still on its way
    ASSERT_TRUE(settle([&] {
        return !screen->dataSource()->items().isEmpty() && !screen->dataSource()->isFetching();
    }));
    const qsizetype arrived = screen->dataSource()->items().size();
    // Asked without layoutIfNeeded, unlike in shown(), so the count is right only if the arrival
    // itself made the grid take the photos in.
    EXPECT_EQ(grid->numberOfItemsInSection(0), arrived);
    const QList<IndexPath> firstShown = grid->indexPathsForVisibleItems();
    ASSERT_FALSE(firstShown.isEmpty());
    // The extra parentheses are needed: the preprocessor would take the comma inside the braces as
    // one between macro arguments.
    EXPECT_EQ(firstShown.first(), (IndexPath{0, 0}));
    EXPECT_LT(firstShown.last().item, arrived);

    // Scroll half a screen at a time, as a wheel does, until the end stays the end.
    const int pagesBefore = backend.requestCount("stock-pages");
    QScrollBar* bar = grid->verticalScrollBar();
    // If the first page fitted the viewport there would be nothing to scroll, and the loop below
    // would end before its first step.
    ASSERT_GT(bar->maximum(), 0);
    // The maximum is read afresh at each step because it grows with every page that comes in.
    // Reaching the end therefore stops the loop just when no page has moved it further; the 200
    // steps are a bound for the case that it never settles.
    for (int step = 0; step < 200 && bar->value() < bar->maximum(); ++step) {
        bar->setValue(bar->value() + grid->viewport()->height() / 2);
        ASSERT_TRUE(settle([&] { return !screen->dataSource()->isFetching(); }));
    }
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_GT(backend.requestCount("stock-pages"), pagesBefore);
    // Scrolling alone has brought in the whole collection, and the source knows that it is
    // complete.
    EXPECT_EQ(screen->dataSource()->items().size(), stock::collectionSize);
    EXPECT_FALSE(screen->dataSource()->canFetchMore());
    EXPECT_EQ(grid->numberOfItemsInSection(0), stock::collectionSize);
    const QList<IndexPath> lastShown = grid->indexPathsForVisibleItems();
    ASSERT_FALSE(lastShown.isEmpty());
    EXPECT_GE(lastShown.last().item, arrived);  // photos of a later page are on screen
    EXPECT_LT(lastShown.last().item, stock::collectionSize);
    EXPECT_FALSE(screen->isEmptyViewShown());
}

TEST_F(PhotoPickerScreenTest, TapChoosesThePhotoReportsItOnceAndCloses)
{
    UnsplashPhotoPickerViewController* screen = presentDefault();
    ASSERT_TRUE(settleItems(screen, 30));
    ASSERT_TRUE(platform::ui::Presenter::isPresented(picker));
    // Read before the click, because choosing closes the picker and the screen may be gone by the
    // time the values are compared.
    const QString expected = screen->dataSource()->items().at(4).identifier;
    QTest::mouseClick(screen->collectionView()->viewport(), Qt::LeftButton, {}, centreOf(screen, 4));
    // The client is told during the click itself, so no waiting is needed. The report to the
    // service and the closing come later and are awaited separately.
    ASSERT_EQ(client.chosen.size(), 1);
    ASSERT_EQ(client.chosen.first().size(), 1);
    EXPECT_EQ(client.chosen.first().first().identifier, expected);
    ASSERT_TRUE(settle([&] { return backend.requestCount("stock-downloads") == 1; }));
    ASSERT_TRUE(settle([&] { return dismissed(); }));
    // Lets a second report to the service turn up, if there is one, before the count is checked
    // again.
    drain();
    EXPECT_EQ(backend.requestCount("stock-downloads"), 1);
    EXPECT_EQ(client.cancels, 0);
}

TEST_F(PhotoPickerScreenTest, CancelTellsTheClientAndCloses)
{
    UnsplashPhotoPickerViewController* screen = presentDefault();
    // Clicked without waiting for the first page, so cancelling has to work while photos are still
    // loading.
    QTest::mouseClick(screen->cancelButton(), Qt::LeftButton);
    EXPECT_EQ(client.cancels, 1);
    EXPECT_TRUE(client.chosen.isEmpty());
    ASSERT_TRUE(settle([&] { return dismissed(); }));
    // Photos that were merely offered are not reported to the service as downloads; that belongs
    // to choosing one.
    EXPECT_EQ(backend.requestCount("stock-downloads"), 0);
}

TEST_F(PhotoPickerScreenTest, MultipleSelectionChoosesWithDone)
{
    UnsplashPhotoPickerViewController* screen = present(UnsplashPhotoPickerConfiguration(QString(), true));
    ASSERT_TRUE(settleItems(screen, 30));
    EXPECT_TRUE(screen->doneButton()->isVisible());
    // Done is there from the start with multiple selection, but stays disabled until at least one
    // photo is chosen.
    EXPECT_FALSE(screen->doneButton()->isEnabled());
    QTest::mouseClick(screen->collectionView()->viewport(), Qt::LeftButton, {}, centreOf(screen, 2));
    QTest::mouseClick(screen->collectionView()->viewport(), Qt::LeftButton, {}, centreOf(screen, 0));
    // In this mode a click marks the photo and does not report it; the client hears of the choice
    // when Done is clicked.
    EXPECT_TRUE(client.chosen.isEmpty());
    EXPECT_TRUE(screen->doneButton()->isEnabled());
    auto* cell = qobject_cast<PhotoCell*>(screen->collectionView()->cellForItemAtIndexPath({0, 2}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->photoView()->contentAlpha(), 0.7);
    // Visibility is asked relative to the cell, so the answer does not depend on whether the
    // widgets above the cell are shown.
    EXPECT_TRUE(cell->checkmarkView()->isVisibleTo(cell));
    QTest::mouseClick(screen->doneButton(), Qt::LeftButton);
    ASSERT_EQ(client.chosen.size(), 1);
    QStringList ids;
    for (const UnsplashPhoto& photo : client.chosen.first())
        ids.append(photo.identifier);
    // The two photos were clicked as 2 and then 0. The test asks for both in one report and leaves
    // their order open.
    EXPECT_EQ(ids.size(), 2);
    EXPECT_TRUE(ids.contains(screen->dataSource()->items().at(2).identifier));
    // One report to the service for each chosen photo, not one for the whole choice.
    ASSERT_TRUE(settle([&] { return backend.requestCount("stock-downloads") == 2; }));
}

TEST_F(PhotoPickerScreenTest, KeyboardInsetLeavesTheSafeArea)
{
    UnsplashPhotoPickerViewController* screen = presentDefault();
    screen->safeAreaInsets = QMargins(0, 0, 0, 20);
    screen->keyboardWillShowNotification({{"frame", QRectF(0, 468, 1024, 300)}, {"duration", 0.25}});
    // The keyboard covers the lowest 300 of the 768 (from 468 down). The safe area already keeps
    // 20 of that free, so the grid needs 300 - 20 = 280 and not the full height.
    EXPECT_EQ(screen->collectionView()->contentInset(), QMarginsF(0, 0, 0, 280));
    screen->keyboardWillHideNotification({{"frame", QRectF()}});  // no duration: ignored
    EXPECT_EQ(screen->collectionView()->contentInset().bottom(), 280);
    screen->keyboardWillHideNotification({{"duration", 0.25}});
    // Hiding takes the inset back to zero in full, and the 20 of the safe area is not left behind.
    EXPECT_EQ(screen->collectionView()->contentInset(), QMarginsF());
    screen->keyboardWillShowNotification({{"duration", 0.25}});  // no frame: ignored
    EXPECT_EQ(screen->collectionView()->contentInset(), QMarginsF());
}

TEST_F(PhotoPickerScreenTest, CellsShowNameAndPictureAndForgetThemOnReuse)
{
    UnsplashPhotoPickerViewController* screen = presentDefault();
    ASSERT_TRUE(settleItems(screen, 30));
    screen->collectionView()->layoutIfNeeded();
    auto* cell = qobject_cast<PhotoCell*>(screen->collectionView()->cellForItemAtIndexPath({0, 0}));
    ASSERT_TRUE(cell);
    PhotoView* view = cell->photoView();
    const UnsplashPhoto& photo = screen->dataSource()->items().first();
    EXPECT_EQ(view->userNameLabel()->text(), photo.user.creditName() + " - Unsplash");
    EXPECT_EQ(view->placeholderColor(), *photo.color);
    // The picture is asked for in the cell's own size in device pixels. A cell 300 wide on a
    // screen with scale 2 asks for a max-w of 600.
    const QUrlQuery sized(view->requestedURL());
    const double scale = PhotoView::screenScale();
    EXPECT_EQ(sized.queryItemValue("max-w").toDouble(), cell->width() * scale);
    EXPECT_EQ(sized.queryItemValue("max-h").toDouble(), cell->height() * scale);
    ASSERT_TRUE(settle([&] { return !view->image().isNull(); }));
    EXPECT_LT(view->imageOpacity(), 1.0);  // a downloaded picture fades in
    // Opacity follows the test's clock, so moving it on by the fade time completes the fade
    // without any real waiting.
    clock().advance(PhotoView::fadeSeconds);
    EXPECT_EQ(view->imageOpacity(), 1.0);
    // The picture that came back must respect the limits sent in the address, which keeps cells
    // from holding more pixels than they can show.
    EXPECT_LE(view->image().width(), int(cell->width() * scale));
    EXPECT_LE(view->image().height(), int(cell->height() * scale));

    // Reused: nothing stale shows while the next photo loads.
    cell->prepareForReuse();
    EXPECT_TRUE(view->image().isNull());
    EXPECT_TRUE(view->userNameLabel()->text().isEmpty());
    // Reuse has to cancel the download too. Otherwise a late picture of the former photo could
    // appear in a cell that by then shows another one.
    EXPECT_TRUE(view->imageDownloader().isCancelled());

    // A cached picture shows at once, without fading.
    view->configure(photo, true);
    // Read right after configure, with no event handling between: the picture was stored by the
    // first download, so it is there before the call returns.
    EXPECT_FALSE(view->image().isNull());
    EXPECT_EQ(view->imageOpacity(), 1.0);
}

TEST_F(PhotoPickerScreenTest, HoldingAPhotoPreviewsItsPicture)
{
    UnsplashPhotoPickerViewController* screen = presentDefault();
    ASSERT_TRUE(settleItems(screen, 30));
    screen->collectionView()->layoutIfNeeded();
    auto* cell = qobject_cast<PhotoCell*>(screen->collectionView()->cellForItemAtIndexPath({0, 1}));
    ASSERT_TRUE(cell);
    QWidget* viewport = screen->collectionView()->viewport();
    // Without its picture a photo has nothing to preview; nor has a point without a photo.
    ASSERT_TRUE(settle([&] { return !cell->photoView()->image().isNull(); }));
    // Taken as a copy, to configure the cell with the same photo again after it has been cleared.
    const UnsplashPhoto photo = screen->dataSource()->items().at(1);
    // Clears the picture but leaves the photo in the list, so the first check below fails to
    // preview for want of a picture and the second for want of a photo at that point.
    cell->photoView()->prepareForReuse();
    EXPECT_EQ(screen->previewingViewControllerForLocation(centreOf(screen, 1)), nullptr);
    EXPECT_EQ(screen->previewingViewControllerForLocation(QPointF(5, 5)), nullptr);
    cell->photoView()->configure(photo, true);
    ASSERT_FALSE(cell->photoView()->image().isNull());  // from the cache

    QTest::mousePress(viewport, Qt::LeftButton, {}, centreOf(screen, 1));
    // The press needs 0.5 seconds on the test's clock. At 0.4 there is no preview yet, and another
    // 0.1 brings it up.
    clock().advance(0.4);
    EXPECT_FALSE(screen->presentedPreview());
    clock().advance(0.1);
    ASSERT_TRUE(screen->presentedPreview());
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, centreOf(screen, 1));
    EXPECT_TRUE(client.chosen.isEmpty());  // the release after a preview chooses nothing

    // A short click still chooses.
    platform::ui::Presenter::dismiss(screen->presentedPreview(), false);
    // The preview is dismissed and pending events are handled first, so that the click reaches the
    // grid.
    drain();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, centreOf(screen, 1));
    // One choice in total: it belongs to this click, and the release that ended the long press has
    // added none.
    EXPECT_EQ(client.chosen.size(), 1);
}

TEST(PhotoPickerCellSize, FlowCellsSpanTheWidthWithThePhotosProportions)
{
    // The width is given and the height follows the photo: 600 * 3000 / 4000 = 450, and 300 * 3000
    // / 1000 = 900. A photo without a width has no proportion to work with, and neither has a
    // default QSize, whose sides are -1; both give an empty size.
    EXPECT_EQ(UnsplashPhotoPickerViewController::flowCellSize({4000, 3000}, 600), QSizeF(600, 450));
    EXPECT_EQ(UnsplashPhotoPickerViewController::flowCellSize({1000, 3000}, 300), QSizeF(300, 900));
    EXPECT_EQ(UnsplashPhotoPickerViewController::flowCellSize({0, 3000}, 600), QSizeF(0, 0));
    EXPECT_EQ(UnsplashPhotoPickerViewController::flowCellSize({}, 600), QSizeF(0, 0));
}

// A scripted service of 600 photos in pages of 30, all on the loopback host.
TEST_F(PhotoPickerScreenTest, ScrollingSixHundredPhotosKeepsOnlyTheVisibleCellsLive)
{
    LoopbackServer server;
    server.on("/collections/89420895/photos", [&server](const LoopbackServer::Request& request) {
        const int page = request.queryValue("page").toInt();
        QJsonArray photos;
        // Pages 1 to 20 hold 30 photos each, 600 in all, and later pages are empty. Page 20 is
        // full, so the source has to ask for page 21 to learn that it has reached the end.
        for (int i = 0; page <= 20 && i < 30; ++i) {
            // Numbers the photos through all pages: the sixth photo of page 2 is 1 * 30 + 5 = 35.
            // Widths repeat every 5 photos and heights every 7, so the cells of a row differ in
            // height and the columns do not end level.
            const int index = (page - 1) * 30 + i;
            photos.append(stock_test::photoJson(QStringLiteral("s%1").arg(index), 300 + (index % 5) * 100,
                                                300 + (index % 7) * 60, server.baseUrl()));
        }
        return LoopbackServer::Response::json(photos);
    });
    services().settings().set("stock_photo_api_url", server.baseUrl() + "/");
    UnsplashPhotoPickerViewController* screen = presentDefault();
    ASSERT_TRUE(settleItems(screen, 30));
    CollectionView* grid = screen->collectionView();
    const int columns = screen->layout()->columnCount();
    // The bounds below are built on the column count, so it is fixed here before they are used.
    ASSERT_EQ(columns, 3);

    int steps = 0;
    while (steps < 400) {
        ++steps;
        grid->layoutIfNeeded();
        // The visible part in content coordinates, the same in which the layout keeps its frames.
        // Counting from the frames gives a number that does not depend on the cells being checked.
        const QRectF visible(grid->contentOffset(), QSizeF(grid->viewport()->size()));
        int onScreen = 0;
        for (const QRectF& frame : screen->layout()->frames)
            if (frame.intersects(visible))
                ++onScreen;
        // Takes in the hidden cells kept for reuse as well as the shown ones; the next line counts
        // the shown ones by themselves.
        const QList<PhotoCell*> cells = grid->viewport()->findChildren<PhotoCell*>(Qt::FindDirectChildrenOnly);
        const int live = int(std::count_if(cells.begin(), cells.end(), [](PhotoCell* c) { return c->isVisible(); }));
        // Allows two rows beyond what is on screen, and one more row of hidden cells in the next
        // check. With 12 photos on screen and 3 columns that is at most 18 live cells and 21
        // altogether, however far the grid has been scrolled.
        ASSERT_LE(live, onScreen + 2 * columns) << "at " << visible.y();
        ASSERT_LE(int(cells.size()), onScreen + 2 * columns + columns) << "at " << visible.y();
        QScrollBar* bar = grid->verticalScrollBar();
        // Being at the bottom is not enough to stop, because a page still to come would move the
        // bottom further down.
        if (bar->value() >= bar->maximum() && !screen->dataSource()->canFetchMore())
            break;
        bar->setValue(bar->value() + grid->viewport()->height() / 2);
        // Waits for a page that the scrolling may have asked for, so the next step works with the
        // longer list.
        settle([&] { return !screen->dataSource()->isFetching(); });
    }
    // The full 600 also shows that the loop came to the real end and did not merely run out of its
    // 400 steps.
    EXPECT_EQ(screen->dataSource()->items().size(), 600);
    EXPECT_FALSE(screen->isEmptyViewShown());
}

} // namespace
