// The photo grid over a generated library on the virtual clock: pages of 100
// newest first as the grid is scrolled to its end, a scroll while a page is
// still being read, the place and depth filters, the access states, the
// thumbnails' marks, the long-press preview and its drag, choosing a photo
// (with and without depth, and one that cannot be read), the library popover,
// the demo samples and cancel.
#include "PhotoGridFixture.h"

#include "media/SamplePhotosView.h"
#include "media/camera/PDLYCameraViewController.h"
#include "media/photogrid/PDLPhotoPickerCell.h"
#include "platform/media/CameraSourceFake.h"
#include "platform/ui/DeviceIdiom.h"
#include "platform/ui/PhotoLibraryGrid.h"
#include "platform/vision/PDLDepthData.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

using namespace photo_grid_test;
using platform::PhotoAuthorizationStatus;

namespace {

// The content widget inside the scroll area. Cell geometry is used in its coordinates, so clicks
// and presses are sent here and not to the picker.
QWidget* grid(PDLCustomImagePicker* picker) { return picker->collectionView->widget(); }

// Valid only for a row that is already listed, since the cell is used without a check.
QPoint centreOf(PDLCustomImagePicker* picker, int row) { return picker->cellForItem(row)->geometry().center(); }

void scrollToEnd(PDLCustomImagePicker* picker)
{
    QScrollBar* bar = picker->collectionView->verticalScrollBar();
    // A scroll bar already at its maximum reports no change when set to it again, so the end of
    // the scroll is announced by hand. This also covers a grid too short to scroll, whose maximum
    // is 0.
    if (bar->value() == bar->maximum())
        picker->scrollViewDidEndDecelerating();
    else
        bar->setValue(bar->maximum());
}

// Follows a whole library through its pages, and checks the list, the cells and the thumbnails
// against the order in which the photos were added.
TEST_F(PhotoGridTest, AGeneratedLibraryOf250ShowsAHundredMoreAtEachScrollToTheEnd)
{
    const QStringList library = addNumbered(250);
    QPointer<PDLCustomImagePicker> picker = present();
    ASSERT_TRUE(picker);
    ASSERT_EQ(recorder.presentations.size(), 1);
    EXPECT_EQ(recorder.presentations.first().style, platform::ui::PresentationStyle::fullScreen);
    EXPECT_FALSE(recorder.presentations.first().animated);

    struct Step {
        int shown, lastNumber;
        bool reachedEnd;
    };
    // The first row is the page that presenting loads by itself. The third takes the 50 that are
    // left and sets the end flag, and a further scroll then changes nothing.
    const Step steps[] = {{100, 100, false}, {200, 200, false}, {250, 250, true}, {250, 250, true}};
    for (int i = 0; i < 4; ++i) {
        if (i > 0)
            scrollToEnd(picker);
        settle();
        SCOPED_TRACE(i);
        ASSERT_EQ(picker->numberOfItems(), steps[i].shown);
        EXPECT_EQ(picker->lastNumber, steps[i].lastNumber);
        EXPECT_EQ(picker->hasReachedEnd, steps[i].reachedEnd);
        EXPECT_FALSE(picker->isScanning());
    }
    // Newest first, each photo once, in the grid as in the list.
    QStringList newestFirst = library;
    // addNumbered returns the oldest first and the grid shows the newest first, so the expected
    // list is turned round.
    std::reverse(newestFirst.begin(), newestFirst.end());
    EXPECT_EQ(shown(*picker), newestFirst);
    EXPECT_EQ(picker->cellForItem(249)->asset()->identifier, library.first());
    // Every thumbnail was read and shows the top of its photo's colour.
    const QImage thumbnail = picker->cellForItem(0)->image();
    ASSERT_FALSE(thumbnail.isNull());
    // The thumbnail is made in device pixels, so the item size is multiplied by the screen's ratio
    // before comparing.
    EXPECT_EQ(thumbnail.size(), (picker->itemSize() * picker->devicePixelRatioF()).toSize());
    const QColor expected = numbered(249).pixelColor(0, 0);
    // The tolerance of 12 covers JPEG loss. Photo 249 has red 249 × 37 = 9213, which wraps to 253.
    EXPECT_NEAR(thumbnail.pixelColor(5, 5).red(), expected.red(), 12);
    EXPECT_NEAR(thumbnail.pixelColor(5, 5).green(), expected.green(), 12);
    EXPECT_TRUE(alerts.presented.isEmpty());
}

// Guards the position against overlapping passes. Two passes starting at 100 would list the same
// photos twice.
TEST_F(PhotoGridTest, AScrollToTheEndWhileAPageIsReadIsIgnored)
{
    addNumbered(250);
    QPointer<PDLCustomImagePicker> picker = present();
    ASSERT_EQ(picker->numberOfItems(), 100);

    // The second page is being read when the user reaches the end again.
    scrollToEnd(picker);
    // The pass advances with the virtual clock, so until settle() runs it stays halfway, and the
    // next two calls fall into it.
    ASSERT_TRUE(picker->isScanning());
    picker->scrollViewDidEndDecelerating();
    // Asking directly has to be refused like the scroll; otherwise the limit would hold only for
    // the one caller.
    picker->loadPhotos();
    settle();

    EXPECT_EQ(picker->numberOfItems(), 200);
    EXPECT_EQ(picker->lastNumber, 200);
    const QStringList identifiers = shown(*picker);
    // The set drops repeated identifiers, so 200 here means that none of the 200 entries is a
    // copy.
    EXPECT_EQ(QSet<QString>(identifiers.begin(), identifiers.end()).size(), 200) << "a page listed twice";

    // Once the pass is over, the end asks for the next page again.
    scrollToEnd(picker);
    settle();
    EXPECT_EQ(picker->numberOfItems(), 250);
}

TEST_F(PhotoGridTest, AWheelTurnedDownOnAGridTooShortToScrollAsksForTheNextPage)
{
    // Large enough for the first hundred thumbnails to fit. The scroll bar then cannot move, and
    // only the wheel can show that the user wants more.
    host->resize(1600, 1300);
    addNumbered(130);
    QPointer<PDLCustomImagePicker> picker = present();
    ASSERT_EQ(picker->numberOfItems(), 100);
    ASSERT_EQ(picker->collectionView->verticalScrollBar()->maximum(), 0) << "the first page fits";
    auto wheel = [&](int delta) {
        QWidget* viewport = picker->collectionView->viewport();
        // A positive vertical angle turns the wheel away from the user, which is upwards, and 120
        // is one notch. The event goes to the viewport, where a scroll area receives its wheel
        // events.
        QWheelEvent event(QPointF(10, 10), viewport->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(viewport, &event);
        settle();
    };
    wheel(120);  // upwards: nothing
    EXPECT_EQ(picker->numberOfItems(), 100);
    wheel(-120);
    EXPECT_EQ(picker->numberOfItems(), 130);
    EXPECT_TRUE(picker->hasReachedEnd);
}

// A filter changed in the middle of a pass starts a new one. The page of the old pass must not be
// added to the new list, whose filter it never went through.
TEST_F(PhotoGridTest, ARestartDropsThePageOfThePassItInterrupted)
{
    const QStringList plain = addNumbered(120);
    const QString withDepth = add(depthPhoto()).identifier;
    // Five newer photos put the one with depth at position 5, counted from 0, so it is neither the
    // first nor the last to be examined.
    addNumbered(5, 200);
    QPointer<PDLCustomImagePicker> picker = present();
    ASSERT_EQ(picker->numberOfItems(), 100);

    scrollToEnd(picker);
    ASSERT_TRUE(picker->isScanning());
    // Ticking the box restarts the listing while the second page is still being read.
    picker->depthCheckBox->setChecked(true);
    settle();
    EXPECT_TRUE(picker->showOnlyPhotosWithDepth);
    EXPECT_EQ(shown(*picker), QStringList({withDepth}));
    // All 120 + 1 + 5 = 126 photos were examined to find the one, so the position is at the end
    // though the list has a single entry.
    EXPECT_EQ(picker->lastNumber, 126);

    picker->depthCheckBox->setChecked(false);
    settle();
    // Unticking starts again from the newest photo and stops at a full page; neither the list nor
    // the position of the filtered pass is carried over.
    EXPECT_EQ(picker->numberOfItems(), 100);
    EXPECT_EQ(picker->lastNumber, 100);
}

TEST_F(PhotoGridTest, ThePlaceFilterShowsOnlyLocatedPhotos)
{
    addNumbered(250);
    QPointer<PDLCustomImagePicker> picker = present();
    // The flag alone changes nothing on screen. The list is cleared first and loaded next, so that
    // the pass starts from position 0.
    picker->showOnlyPhotosWithGPS = true;
    picker->resetPhotos();
    picker->loadPhotos();
    settle();
    EXPECT_EQ(picker->numberOfItems(), 0);
    EXPECT_EQ(picker->lastNumber, 250);
    // Every position was examined, yet the end flag stays false, so the flag does not simply mean
    // that lastNumber equals the library's size.
    EXPECT_FALSE(picker->hasReachedEnd);

    // A further scroll to the end examines nothing and keeps the position.
    scrollToEnd(picker);
    settle();
    EXPECT_EQ(picker->numberOfItems(), 0);
    EXPECT_EQ(picker->lastNumber, 250);

    // Two located photos added since: only they are listed, newest first.
    const QString first = add(located(300)).identifier;
    // Unlocated photos between the two located ones show that the filter skips over them and does
    // not stop at the first miss.
    addNumbered(3, 301);
    const QString second = add(located(304)).identifier;
    picker->resetPhotos();
    picker->loadPhotos();
    settle();
    EXPECT_EQ(shown(*picker), QStringList({second, first}));
}

// With nothing to read, the first pass already sets the end flag, and an empty grid is not treated
// as an error.
TEST_F(PhotoGridTest, AnEmptyLibraryEndsAfterTheFirstPass)
{
    QPointer<PDLCustomImagePicker> picker = present();
    EXPECT_EQ(picker->numberOfItems(), 0);
    EXPECT_TRUE(picker->hasReachedEnd);
    EXPECT_TRUE(alerts.presented.isEmpty());
}

TEST_F(PhotoGridTest, AccessStates)
{
    struct Row {
        const char* name;
        PhotoAuthorizationStatus status;
        PhotoAuthorizationStatus answer;  // to a request, while undetermined
        int shown;
        bool alert;
    };
    // Limited access shows neither photos nor an alert. Denied and restricted give the alert at
    // once, but a refusal just given to the request does not. The answer matters only in the
    // undetermined rows.
    const Row rows[] = {
        {"authorized", PhotoAuthorizationStatus::authorized, PhotoAuthorizationStatus::authorized, 3, false},
        {"limited", PhotoAuthorizationStatus::limited, PhotoAuthorizationStatus::authorized, 0, false},
        {"denied", PhotoAuthorizationStatus::denied, PhotoAuthorizationStatus::authorized, 0, true},
        {"restricted", PhotoAuthorizationStatus::restricted, PhotoAuthorizationStatus::authorized, 0, true},
        {"asked and granted", PhotoAuthorizationStatus::notDetermined, PhotoAuthorizationStatus::authorized, 3, false},
        {"asked and refused", PhotoAuthorizationStatus::notDetermined, PhotoAuthorizationStatus::denied, 0, false},
    };
    // Added before the loop, while the status from SetUp is still authorized; the rows then change
    // only the access, never the library.
    addNumbered(3);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        platform::PhotoLibrary::shared().setAuthorizationStatus(row.status);
        platform::PhotoLibrary::shared().setRequestAnswer(row.answer);
        // The recorder lives as long as the test, so alerts of an earlier row would otherwise be
        // counted in this one.
        alerts.presented.clear();
        QPointer<PDLCustomImagePicker> picker = present();
        EXPECT_EQ(picker->numberOfItems(), row.shown);
        ASSERT_EQ(alerts.presented.size(), row.alert ? 1 : 0);
        if (row.alert) {
            const platform::ui::ActionSheetRecord& alert = alerts.presented.first();
            EXPECT_EQ(alert.title, QStringLiteral("Photo Access Disabled"));
            EXPECT_EQ(alert.message, QStringLiteral("Can't access Your Photos. Tap Settings to allow access to Photos"));
            EXPECT_EQ(alert.actionTitles, QStringList({"Dismiss", "Settings"}));
            // "Settings" has no page to open: it closes the alert, the picker stays.
            ASSERT_TRUE(alert.sheet);
            EXPECT_TRUE(alert.sheet->triggerAction(QStringLiteral("Settings")));
            settle();
            EXPECT_TRUE(picker);
        }
        // Closes this row's picker, so that the next row presents a new one which asks for access
        // afresh.
        picker->cancelPressed();
        settle();
    }
}

// The traits hold the favourite mark and the kind. With an unknown kind the file decides about
// depth; a recorded kind decides by itself, even against what the file holds.
TEST_F(PhotoGridTest, ThumbnailsMarkFavouritesAndDepth)
{
    const QString plain = add(gps_exif::jpeg(numbered(1))).identifier;
    const QString favourite = add(gps_exif::jpeg(numbered(2)), {true, platform::PhotoAssetKind::unknown}).identifier;
    const QString probed = add(depthPhoto()).identifier;
    // The index's word counts without opening the file.
    const QString recorded = add(gps_exif::jpeg(numbered(3)), {false, platform::PhotoAssetKind::depthEffect}).identifier;
    // This file does have a depth map, but it is recorded as standard, so it gets no badge and the
    // depth filter leaves it out.
    const QString markedStandard = add(depthPhoto(), {false, platform::PhotoAssetKind::standard}).identifier;
    QPointer<PDLCustomImagePicker> picker = present();
    ASSERT_EQ(picker->numberOfItems(), 5);
    struct Row {
        QString identifier;
        bool heart, badge;
    };
    // The rows are in the grid's order, newest first, which is the reverse of the order of adding
    // above.
    const Row rows[] = {{markedStandard, false, false}, {recorded, false, true}, {probed, false, true},
                        {favourite, true, false}, {plain, false, false}};
    for (int row = 0; row < 5; ++row) {
        PDLPhotoPickerCell* cell = picker->cellForItem(row);
        ASSERT_EQ(cell->asset()->identifier, rows[row].identifier) << row;
        // Asks whether the icon would show if its cell did, so the result does not depend on the
        // cell or the window being on screen.
        EXPECT_EQ(cell->favoriteIcon->isVisibleTo(cell), rows[row].heart) << row;
        EXPECT_EQ(cell->depthLabel->isVisibleTo(cell), rows[row].badge) << row;
        EXPECT_FALSE(cell->image().isNull()) << row;
    }
    // The depth box keeps the photos with depth.
    picker->depthCheckBox->setChecked(true);
    settle();
    // The filter and the badge agree: the photo recorded with depth is kept although its file has
    // no map.
    EXPECT_EQ(shown(*picker), QStringList({recorded, probed}));
}

// Walks one preview through its life: opened by holding, dragged and snapped back, closed by a
// click, and then the places where a press does or does not open it.
TEST_F(PhotoGridTest, ALongPressShowsThePhotoAndADragClosesIt)
{
    addNumbered(12);
    QPointer<PDLCustomImagePicker> picker = present();
    ASSERT_EQ(picker->numberOfItems(), 12);
    QWidget* content = grid(picker);

    // Held a little under 0.3 s: nothing yet.
    QTest::mousePress(content, Qt::LeftButton, {}, centreOf(picker, 3));
    // The hold time runs on the virtual clock: 0.29 s is short of the 0.3 s limit, and the further
    // 0.02 s passes it, without real waiting.
    clock().advance(0.29);
    EXPECT_EQ(picker->ivPreview(), nullptr);
    clock().advance(0.02);
    QLabel* preview = picker->ivPreview();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(picker->dimmedAlpha(), 1.0);
    EXPECT_TRUE(picker->vDimmed()->isVisible());
    EXPECT_EQ(preview->geometry(), picker->vDimmed()->rect());
    // The release that ends a long press would otherwise look like the end of a click and choose
    // the photo.
    QTest::mouseRelease(content, Qt::LeftButton, {}, centreOf(picker, 3));
    settle();
    EXPECT_TRUE(delegate.deliveries.isEmpty()) << "a long press is no choice";

    // A long press while a preview is shown does nothing.
    picker->onLongTapForPreview(PDLCustomImagePicker::GestureState::began, centreOf(picker, 5));
    EXPECT_EQ(picker->ivPreview(), preview);

    // A drag on the preview: it follows, and the backdrop fades.
    const double height = picker->height();
    const QPoint start = preview->rect().center();
    QTest::mousePress(preview, Qt::LeftButton, {}, start);
    // Built by hand to state that the left button is held. A move names no button that changed,
    // only the one that is down.
    QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(0, 100)),
                     QPointF(preview->mapToGlobal(start + QPoint(0, 100))), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(preview, &move);
    // With a picker 900 high this is 1 - 100 / 450, about 0.78. That is above 0.7, so the release
    // below snaps the preview back.
    EXPECT_DOUBLE_EQ(picker->dimmedAlpha(), 1 - 100 / (0.5 * height));
    EXPECT_EQ(preview->geometry().top(), 100);
    QTest::mouseRelease(preview, Qt::LeftButton, {}, start + QPoint(0, 100));
    EXPECT_EQ(picker->dimmedAlpha(), 1.0);
    EXPECT_EQ(preview->geometry().top(), 0) << "snapped back";

    // A click on the preview without a drag closes it, as a tap on the backdrop.
    QTest::mouseClick(preview, Qt::LeftButton, {}, start);
    // Checked before settle(), so the preview has to be gone at once and not after an animation.
    EXPECT_EQ(picker->ivPreview(), nullptr);
    EXPECT_EQ(picker->dimmedAlpha(), 0.0);
    EXPECT_FALSE(picker->vDimmed()->isVisible());
    settle();

    // A long press between two thumbnails shows nothing.
    const QRect first = picker->cellForItem(0)->geometry();
    // QRect's bottom() is the last row inside, so 3 more is 2 points past the frame's edge. That
    // is the middle of the 4 points between lines, clear of the edge that still counts as inside.
    const QPoint gap(first.left() + first.width() / 2, first.bottom() + 3);
    ASSERT_EQ(picker->rowAt(gap), -1);
    QTest::mousePress(content, Qt::LeftButton, {}, gap);
    clock().advance(0.5);
    QTest::mouseRelease(content, Qt::LeftButton, {}, gap);
    EXPECT_EQ(picker->ivPreview(), nullptr);
    // The frame's edge counts as inside.
    picker->onLongTapForPreview(PDLCustomImagePicker::GestureState::began,
                                QPointF(first.x() + first.width(), first.y() + first.height()));
    EXPECT_NE(picker->ivPreview(), nullptr);
}

// Drives the pan handler directly, so the distances are exact and the limit can be tested one
// point to either side.
TEST_F(PhotoGridTest, ADragEndingAtSeventyPercentSnapsBackAndFurtherThrowsThePreviewAway)
{
    addNumbered(2);
    QPointer<PDLCustomImagePicker> picker = present();
    const double height = picker->height();
    // The distances below are right for this height only: half of it is 450, and 30 percent of
    // that is 135.
    ASSERT_EQ(height, 900);
    struct Row {
        const char* name;
        QList<double> steps;
        bool snapsBack;
        double thrownTo;  // the preview's centre after a throw
    };
    // Each step is the movement since the one before, not the total: 100 + 50 - 15 ends at 135 and
    // snaps back, while -90 - 46 ends at -136 and is thrown.
    const Row rows[] = {
        {"exactly 0.7 in one step", {135}, true, 0},
        {"exactly 0.7 in three steps", {100, 50, -15}, true, 0},
        {"exactly 0.7 upwards", {-135}, true, 0},
        {"just beyond, downwards", {136}, false, 1.5 * 900},
        {"just beyond, upwards", {-90, -46}, false, -1.5 * 900},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        picker->showPreview(0);
        QLabel* preview = picker->ivPreview();
        ASSERT_NE(preview, nullptr);
        using State = PDLCustomImagePicker::GestureState;
        // The first step begins the gesture and the others continue it. The end is sent
        // separately, so that the alpha can be checked in between.
        for (int i = 0; i < row.steps.size(); ++i)
            picker->onPanToClosePreview(i == 0 ? State::began : State::changed, row.steps[i]);
        double moved = 0;
        for (double step : row.steps)
            moved += step;
        EXPECT_DOUBLE_EQ(picker->dimmedAlpha(), 1 - std::abs(moved) / (0.5 * height));
        // The end brings no movement of its own, so the decision rests on what the steps have
        // added up to.
        picker->onPanToClosePreview(State::ended, 0);
        if (row.snapsBack) {
            EXPECT_EQ(picker->dimmedAlpha(), 1.0);
            EXPECT_EQ(preview->geometry().center().y(), picker->vDimmed()->rect().center().y());
            // A second is far longer than the 0.2 s of a throw, so a closing wrongly started by
            // the snap would show here.
            clock().advance(1);
            EXPECT_EQ(picker->ivPreview(), preview) << "still shown";
            // Closes the preview by hand, so that the next row begins without one.
            picker->onTapOnDimmedView();
        } else {
            // The preview is placed at its final position immediately, while its removal waits for
            // the clock. The tolerance of 1 allows for QRect's centre being a whole number.
            EXPECT_NEAR(preview->geometry().center().y(), row.thrownTo, 1);
            clock().advance(0.19);
            EXPECT_EQ(picker->ivPreview(), preview) << "thrown for 0.2 s";
            clock().advance(0.02);
            EXPECT_EQ(picker->ivPreview(), nullptr);
            EXPECT_EQ(picker->dimmedAlpha(), 0.0);
        }
        settle();
    }
}

// Covers the plain path from a real click to the delegate, with the limit on the size and the
// guard against a second choice.
TEST_F(PhotoGridTest, AClickChoosesThePhotoAndThePickerCloses)
{
    addNumbered(2);
    add(gps_exif::jpeg(numbered(7, 300, 200)));
    QPointer<PDLCustomImagePicker> picker = present();
    // Set after presenting, because each appearance puts the limit back to its default.
    picker->maxAssetSize = 120;
    QTest::mouseClick(grid(picker), Qt::LeftButton, {}, centreOf(picker, 0));
    // A second click while the first photo loads chooses nothing more.
    QTest::mouseClick(grid(picker), Qt::LeftButton, {}, centreOf(picker, 1));
    settle();

    ASSERT_EQ(delegate.deliveries.size(), 1);
    const Delivery& delivery = delegate.deliveries.first();
    EXPECT_EQ(delivery.kind, Delivery::Kind::single);
    // 300 by 200 scaled to fit 120 gives 120 by 80, so the proportions are kept.
    EXPECT_EQ(delivery.image.size(), QSize(120, 80)) << "fitted into maxAssetSize";
    EXPECT_TRUE(delivery.doSegmentation);
    // The metadata describes the stored file, so it still gives 300 although the delivered image
    // is only 120 wide.
    EXPECT_EQ(delivery.metadata.value("PixelWidth").toInt(), 300);
    EXPECT_TRUE(dismissed("PDLCustomImagePicker"));
    EXPECT_FALSE(recorder.dismissals.last().animated);
    // The picker is deleted and not merely hidden, as the QPointer shows.
    EXPECT_FALSE(picker);
    EXPECT_TRUE(alerts.presented.isEmpty());
}

// The same choice as a plain photo, but the depth map found in the file leads to the delegate's
// other call.
TEST_F(PhotoGridTest, APhotoWithDepthIsDeliveredWithItsDepthMapAndFocus)
{
    add(depthPhoto());
    QPointer<PDLCustomImagePicker> picker = present();
    ASSERT_NE(picker->pdlDepthData, nullptr);
    picker->didSelectItem(0);
    settle();
    ASSERT_EQ(delegate.deliveries.size(), 1);
    const Delivery& delivery = delegate.deliveries.first();
    EXPECT_EQ(delivery.kind, Delivery::Kind::depth);
    EXPECT_EQ(delivery.image.size(), photo_fixtures::jpeg::photo().size());
    // The same values a depth reader finds in that file, the map at most 500 pixels.
    PDLDepthData reader;
    // The expected values are worked out from the same bytes with a separate reader. The depth map
    // is read first, and the focus point and depth are then taken from that reader.
    const QImage map = PDLDepthData::resizeDepthMap(reader.getDepthMap(depthPhoto(), 1), 500);
    EXPECT_EQ(delivery.depthMap.size(), map.size());
    EXPECT_LE(std::max(map.width(), map.height()), 500);
    EXPECT_EQ(delivery.focusPoint, reader.getFocusPoint());
    EXPECT_FLOAT_EQ(delivery.focusDepth, reader.focusDepth);
    EXPECT_TRUE(delivery.nearFieldMapIsNull);
    EXPECT_FALSE(picker);
}

TEST_F(PhotoGridTest, APhotoThatCannotBeReadSaysSoAndClosesThePicker)
{
    const platform::PhotoAsset asset = add(gps_exif::jpeg(numbered(1)));
    QPointer<PDLCustomImagePicker> picker = present();
    ASSERT_EQ(picker->numberOfItems(), 1);
    // Removed only after the photo is listed, so the listing succeeds and the failure happens in
    // the load that the choice starts.
    QFile::remove(platform::PhotoLibrary::shared().filePath(asset));
    picker->didSelectItem(0);
    settle();
    // The picker closes even though nothing was loaded, and the delegate hears nothing of the
    // photo.
    EXPECT_TRUE(delegate.deliveries.isEmpty());
    EXPECT_FALSE(picker);
    ASSERT_EQ(alerts.presented.size(), 1);
    EXPECT_EQ(alerts.presented.first().title, QStringLiteral("Cannot Load Photo"));
    EXPECT_EQ(alerts.presented.first().message,
              QStringLiteral("Try changing Settings->Photos to 'Download and Keep Originals'."));
    EXPECT_EQ(alerts.presented.first().actionTitles, QStringList({"OK"}));
    EXPECT_EQ(alerts.presented.first().presenter, host.get()) << "over the screen beneath the picker";
}

TEST_F(PhotoGridTest, TheLibraryPickerIsACentredPopoverOfThreeQuarters)
{
    addNumbered(3);
    QPointer<PDLCustomImagePicker> picker = present();
    picker->photoLibraryButton->click();
    settle();
    ASSERT_EQ(recorder.presentations.size(), 2);
    const platform::ui::PresentationRecord& popover = recorder.presentations.last();
    EXPECT_EQ(popover.style, platform::ui::PresentationStyle::popover);
    // Three quarters of the picker's 1300 by 900 are 975 by 675.
    EXPECT_EQ(popover.preferredContentSize, QSize(975, 675));
    EXPECT_FALSE(popover.animated);
    auto* libraryPicker = qobject_cast<platform::ui::PhotoLibraryGrid*>(popover.screen.data());
    ASSERT_NE(libraryPicker, nullptr);
    EXPECT_EQ(libraryPicker->configuration().selectionLimit, 1);
    // The centres are compared in the picker's own coordinates, in which both rectangles are
    // given.
    EXPECT_EQ(libraryPicker->geometry().center(), picker->rect().center());

    // Cancel closes it animated and chooses nothing.
    libraryPicker->finishPicking({});
    settle();
    EXPECT_TRUE(recorder.dismissals.last().animated);
    EXPECT_TRUE(delegate.deliveries.isEmpty());
    EXPECT_TRUE(picker);

    // A pick closes it at once and delivers that photo.
    picker->photoLibraryButton->click();
    settle();
    // Fetched again from the newest record. The first library screen has been dismissed, so the
    // old pointer must not be used any more.
    libraryPicker = qobject_cast<platform::ui::PhotoLibraryGrid*>(recorder.presentations.last().screen.data());
    ASSERT_NE(libraryPicker, nullptr);
    ASSERT_EQ(libraryPicker->assets().size(), 3);
    // Tiles count from 0 with the newest first, so tile 2 of 3 is photo 0, whose colour is black.
    libraryPicker->tileButton(2)->click();  // the oldest
    settle();
    ASSERT_EQ(delegate.deliveries.size(), 1);
    const QColor oldest = numbered(0).pixelColor(0, 0);
    const QColor delivered = delegate.deliveries.first().image.pixelColor(3, 3);
    EXPECT_NEAR(delivered.red(), oldest.red(), 12);
    EXPECT_NEAR(delivered.green(), oldest.green(), 12);
    EXPECT_NEAR(delivered.blue(), oldest.blue(), 12);
    EXPECT_FALSE(picker);
}

TEST_F(PhotoGridTest, OnThePhoneTheLibraryPickerCoversTheScreen)
{
    // In place before the picker is made, so that its layout already sees a phone, and undone when
    // the test ends.
    platform::ui::ScopedIdiomOverride phone(platform::ui::DeviceIdiom::phone);
    QPointer<PDLCustomImagePicker> picker = present();
    picker->onPhotoLibrary();
    settle();
    EXPECT_EQ(recorder.presentations.last().style, platform::ui::PresentationStyle::fullScreen);
    EXPECT_LT(picker->itemSize().width(), 400);
    // The phone's proportions hold for the sizes in the running picker too, not just in the layout
    // function.
    EXPECT_FLOAT_EQ(float(picker->itemSize().width() / picker->itemSize().height()), 1.6f);
}

TEST_F(PhotoGridTest, ErrorAlertsAndTheProgressOfALoad)
{
    QPointer<PDLCustomImagePicker> picker = present();
    // The alert is queued and not shown inside the call, so it appears only when the clock runs.
    picker->displayErrorOnMainQueue(QStringLiteral("Title"), QStringLiteral("Message"));
    EXPECT_TRUE(alerts.presented.isEmpty()) << "shown on the main queue";
    settle();
    ASSERT_EQ(alerts.presented.size(), 1);
    EXPECT_EQ(alerts.presented.first().title, QStringLiteral("Title"));
    EXPECT_EQ(alerts.presented.first().message, QStringLiteral("Message"));
    EXPECT_EQ(alerts.presented.first().actionTitles, QStringList({"Dismiss"}));

    picker->showProgressView();
    EXPECT_TRUE(picker->progressView->isVisibleTo(picker));
    struct Row {
        double progress;
        int value;
    };
    // The bar runs from 0 to 1000, so 0.25 gives 250. Values above 1 or below 0 are held at the
    // ends.
    for (const Row& row : {Row{0.25, 250}, Row{1.0, 1000}, Row{1.5, 1000}, Row{-1, 0}}) {
        picker->setLoaderProgress(row.progress);
        EXPECT_EQ(picker->progressView->value(), row.value) << row.progress;
    }
    picker->hideProgressView();
    EXPECT_FALSE(picker->progressView->isVisibleTo(picker));
}

TEST_F(PhotoGridTest, ALibraryPickOutsideTheLibraryDeliversNothing)
{
    QPointer<PDLCustomImagePicker> picker = present();
    // An empty value stands for a pick that has no counterpart in the library. The picker takes
    // its progress bar away and stays open for another choice.
    picker->returnAsset(std::nullopt);
    settle();
    EXPECT_FALSE(picker->progressView->isVisibleTo(picker));
    EXPECT_TRUE(delegate.deliveries.isEmpty());
    EXPECT_TRUE(picker);
}

TEST_F(PhotoGridTest, DemoSamples)
{
    QPointer<PDLCustomImagePicker> picker = present();
    EXPECT_FALSE(picker->epicPhotoButton->isVisibleTo(picker)) << "hidden until enabled";
    picker->enableEpicPhotos(true);
    EXPECT_TRUE(picker->epicPhotoButton->isVisibleTo(picker));

    // A real sample: its depth map, the centre as focus and depth 0.1.
    picker->epicPhotoButton->click();
    settle();
    auto* samples = qobject_cast<SamplePhotosView*>(recorder.presentations.last().screen.data());
    ASSERT_NE(samples, nullptr);
    // This sample carries a depth map but no focus of its own in the delivery: the middle (0.5,
    // 0.5) and a depth of 0.1 are fixed values.
    samples->sampleButton(1)->click();
    settle();
    ASSERT_EQ(delegate.deliveries.size(), 1);
    EXPECT_EQ(delegate.deliveries[0].kind, Delivery::Kind::depth);
    EXPECT_FALSE(delegate.deliveries[0].image.isNull());
    EXPECT_FALSE(delegate.deliveries[0].depthMap.isNull());
    EXPECT_EQ(delegate.deliveries[0].focusPoint, QPointF(0.5, 0.5));
    EXPECT_FLOAT_EQ(delegate.deliveries[0].focusDepth, 0.1f);
    EXPECT_TRUE(delegate.deliveries[0].nearFieldMapIsNull);
    EXPECT_FALSE(picker);

    // A sample without a depth map goes through the plain delivery with no metadata.
    delegate.deliveries.clear();
    // The first delivery closed its picker, so a new one is needed.
    picker = present();
    // A null depth map selects the plain call. There is no file behind a sample, so the metadata
    // is empty, but segmentation is still asked for.
    picker->samplePhoto(numbered(4), QImage());
    settle();
    ASSERT_EQ(delegate.deliveries.size(), 1);
    EXPECT_EQ(delegate.deliveries[0].kind, Delivery::Kind::single);
    EXPECT_TRUE(delegate.deliveries[0].metadata.isEmpty());
    EXPECT_TRUE(delegate.deliveries[0].doSegmentation);
    EXPECT_FALSE(picker);
}

// Three ways of finishing are compared: done without a choice keeps the picker, a camera picture
// is delivered and keeps it too, and cancel closes it.
TEST_F(PhotoGridTest, CancelTellsTheDelegateOnceThePickerIsGoneAndDoneNeedsAChoice)
{
    addNumbered(1);
    QPointer<PDLCustomImagePicker> picker = present();
    EXPECT_FALSE(picker->nextButton->isVisibleTo(picker));
    picker->donePressed();
    settle();
    EXPECT_TRUE(picker) << "nothing chosen: the picker stays";

    // A picture from the camera screen is delivered and the picker stays.
    PDLYCameraViewControllerDelegate* cameraOwner = picker.data();
    // Called through the interface the camera screen uses. The picture is delivered inside the
    // call, so no settle() is needed before the check.
    cameraOwner->didFinishPickingImage(numbered(3), {{"Make", "x"}});
    ASSERT_EQ(delegate.deliveries.size(), 1);
    // The entry passed in with the picture is dropped on the way to the delegate.
    EXPECT_TRUE(delegate.deliveries[0].metadata.isEmpty());
    EXPECT_TRUE(picker);
    EXPECT_TRUE(picker->checkForCamera());

    picker->cancelButton->click();
    settle();
    EXPECT_EQ(delegate.cancels, 1);
    // The delegate is told after the picker has been dismissed, so it can present something else
    // in its place.
    EXPECT_FALSE(delegate.pickerPresentedAtCancel) << "told once the picker has gone";
    EXPECT_FALSE(recorder.dismissals.last().animated);
}

// The Camera button presents the camera screen full screen over the picker,
// which answers it (a picture taken there reaches the delegate, as the
// cancel test shows); leaving the camera screen keeps the picker.
TEST_F(PhotoGridTest, TheCameraButtonOpensTheCameraScreenWhosePictureIsDelivered)
{
    QPointer<PDLCustomImagePicker> picker = present();
    // Set before the button is pressed, so that the camera screen finds the fake source and needs
    // no real camera.
    picker->cameraSource = std::make_shared<platform::media::CameraSourceFake>();
    ASSERT_NE(picker->cameraButton, nullptr);
    EXPECT_TRUE(picker->cameraButton->isVisibleTo(picker));
    QTest::mouseClick(picker->cameraButton, Qt::LeftButton);
    settle();
    ASSERT_FALSE(recorder.presentations.isEmpty());
    const platform::ui::PresentationRecord& shown = recorder.presentations.last();
    auto* camera = qobject_cast<PDLYCameraViewController*>(shown.screen.data());
    ASSERT_NE(camera, nullptr) << shown.className.toStdString();
    EXPECT_EQ(shown.style, platform::ui::PresentationStyle::fullScreen);
    // The camera lies over the picker and not over the window beneath, so closing it leads back to
    // the grid.
    EXPECT_EQ(shown.presenter, picker.data());
    // A class with several bases holds each at its own address, so the picker is cast to the
    // delegate base before the pointers are compared.
    EXPECT_EQ(camera->delegate, static_cast<PDLYCameraViewControllerDelegate*>(picker.data()));

    // Done before a picture was taken (no camera here): nothing is handed
    // over, the camera screen goes and the picker stays open.
    camera->donePhotoCapture();
    settle();
    EXPECT_TRUE(delegate.deliveries.isEmpty());
    EXPECT_TRUE(dismissed(QStringLiteral("PDLYCameraViewController")));
    EXPECT_TRUE(picker && platform::ui::Presenter::isPresented(picker)) << "the picker stays open";
}

// A picker may be shown more than once. What the last use changed must not leak into the next.
TEST_F(PhotoGridTest, EveryAppearanceStartsAfresh)
{
    QPointer<PDLCustomImagePicker> picker = present();
    PDLDepthData* first = picker->pdlDepthData.get();
    ASSERT_NE(first, nullptr);
    picker->maxAssetSize = 10;
    picker->multiSelect = true;
    // Hiding and showing the same object triggers the appearance handling again without a new
    // picker.
    picker->hide();
    picker->show();
    // The limit returns from 10 to its default of 4096, and the multi-selection switched on above
    // is off again.
    EXPECT_EQ(picker->maxAssetSize, 4096.0f);
    EXPECT_FALSE(picker->multiSelect);
    EXPECT_NE(picker->pdlDepthData, nullptr);
    // With multi-selection on, a click chooses nothing.
    addNumbered(1);
    // The photo was added after the picker appeared, so the listing has to be run again before
    // there is a row 0 to select.
    picker->resetPhotos();
    picker->loadPhotos();
    settle();
    // Switched on again here, because showing the picker had turned it off.
    picker->multiSelect = true;
    picker->didSelectItem(0);
    settle();
    EXPECT_TRUE(delegate.deliveries.isEmpty());
}

} // namespace
