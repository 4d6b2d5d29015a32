// The gallery home presented over a window with presentations recorded and a
// scripted owner: the first and later appearances, photo heights for the
// waterfall's real columns, the floating create button across 200 points of
// scroll, the feature buttons and what the opened screens hand back, picked
// pictures, the pager on a click, and pull to refresh through the cloud
// manager against the fake backend (a good and a failed fetch).
#include "browse/home/ImageGalleryView.h"

#include "FakeBackend.h"
#include "FakeRecords.h"
#include "ai/edit/KestrunePortrait.h"
#include "ai/image/KestruneUser.h"
#include "ai/image/ProfileCell.h"
#include "app/KestruneManager.h"
#include "browse/explore/ImageView.h"
#include "browse/explore/ImageViewHost.h"
#include "media/KestrunePicker.h"
#include "platform/Services.h"
#include "platform/net/RemoteTestSupport.h"
#include "platform/notify/NotificationCenter.h"
#include "platform/settings/Settings.h"
#include "platform/ui/DeviceIdiom.h"
#include "platform/ui/Presenter.h"
#include "settings/CloudManager.h"
#include "support/TestEnvironment.h"
#include "widgets/controls/RefreshControl.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <thread>

using platform::ui::PresentationStyle;
using platform::ui::Presenter;

namespace {

// Stands in for the owner that the gallery reports to. Every call appends its name to one list,
// and arguments overwrite the last ones stored, so a test can check the order of calls and what
// the latest one carried.
class ScriptedOwner : public KestruneDelegate {
public:
    QStringList calls;
    QImage image;
    QString prompt;
    // Sampled inside useImage, because reading the shared mode afterwards could not tell whether
    // it was set before or after the owner was called. It starts at popupMode, so finding editMode
    // here means useImage ran with that mode already in force.
    MenuState menuStateAtUse = MenuState::popupMode;
    // The default equals the fixture's window size, which the window size test counts as not
    // maximized; a test that wants another outcome sets its own answer first.
    QSize answer{1500, 1200};
    // What switching the window does besides answering (resizing the sheet).
    std::function<void()> onToggle;

    void createImage(const QString& p) override
    {
        calls << "createImage";
        prompt = p;
    }
    void useImage(const QImage& i, const QString& p) override
    {
        calls << "useImage";
        image = i;
        prompt = p;
        menuStateAtUse = KestruneManager::shared().menuState;
    }
    void openProject(const std::shared_ptr<PDLEntry>&) override { calls << "openProject"; }
    void createVideo(const QImage& i) override
    {
        calls << "createVideo";
        image = i;
    }
    QSize toggleWindowSize() override
    {
        calls << "toggleWindowSize";
        // The hook runs before the answer is returned, so a window resized by it already has its
        // new size when the gallery reads the answer.
        if (onToggle)
            onToggle();
        return answer;
    }
};

// A picture record whose icon is `width` × `height` (none when 0).
GalleryImage picture(int k, int width, int height)
{
    GalleryImage record;
    record.ID = QStringLiteral("picture-%1").arg(k);
    record.prompt = QStringLiteral("prompt %1").arg(k);
    // A width of 0 leaves the icon unset instead of storing an empty image, which gives the photo
    // height test its record without a picture.
    if (width > 0) {
        QImage icon(width, height, QImage::Format_RGB32);
        // The hue moves 37 degrees per record and wraps at 360, so 0, 1 and 2 give 0, 37 and 74
        // while 10 gives 10. Neighbouring pictures therefore differ in colour, and an image
        // comparison notices a swapped cell.
        icon.fill(QColor::fromHsv((k * 37) % 360, 200, 220));
        record.icon = icon;
    }
    return record;
}

QList<GalleryImage> pictures(int count)
{
    QList<GalleryImage> list;
    // Heights cycle through 200, 300 and 400 at a width of 300, so record 3 is 200 tall again. The
    // result depends on the count alone, which lets a test call this again to get its expected
    // values.
    for (int k = 0; k < count; ++k)
        list.append(picture(k, 300, 200 + 100 * (k % 3)));
    return list;
}

// Reduces a list to its prompts in order, so that two lists can be compared, order and length
// included, without comparing whole records.
QStringList promptsOf(const QList<GalleryImage>& list)
{
    QStringList prompts;
    for (const GalleryImage& record : list)
        prompts << record.prompt;
    return prompts;
}

// Each test gets fresh shared objects, the pad idiom, a presentation recorder and a shown window
// of 1500 by 1200. Tests put pictures into the cloud manager before calling presentGallery,
// because the first appearance reads them from there.
class ImageGalleryViewTest : public testing_support::ServicesTest {
protected:
    void SetUp() override
    {
        // The managers are shared across the process, so pictures or a menu mode left by an
        // earlier test would otherwise be seen by this one.
        resetShared();
        idiom.emplace(platform::ui::DeviceIdiom::pad);
        recorder = std::make_unique<platform::ui::PresentationRecorder>(true);
        window = std::make_unique<QWidget>();
        // The expected frames in the tests derive from this size, for example a centre at 1500 / 2
        // and a right edge at 1500, so changing it means changing them too.
        window->resize(1500, 1200);
        window->show();
    }
    void TearDown() override
    {
        // The window goes first, then one second of clock time lets delayed work come due while
        // the recorder and the idiom override still exist. The shared objects are reset last,
        // after that work has had its chance to touch them.
        window.reset();
        clock().advance(1.0);
        recorder.reset();
        idiom.reset();
        resetShared();
    }
    static void resetShared()
    {
        CloudManager::resetShared();
        KestruneUser::resetShared();
        KestruneManager::resetShared();
    }

    // The gallery presented full screen over the window, its first fill done
    // unless `settle` is false.
    ImageGalleryView* presentGallery(KestruneDelegate* owner, bool settle = true)
    {
        auto* gallery = new ImageGalleryView();
        // The owner is set before presenting, so the gallery has it from its first appearance on.
        gallery->delegate = owner;
        platform::ui::PresentationOptions options;
        options.style = PresentationStyle::fullScreen;
        options.animated = false;
        Presenter::present(gallery, window.get(), options);
        // Work that is due on the clock runs first, then Qt's posted events such as layout
        // requests are delivered, so that the sizes the tests read are settled.
        clock().runPending();
        QCoreApplication::sendPostedEvents();
        // Without this step the clock stays short of the first fill, and the gallery holds its
        // list but shows no items.
        if (settle)
            clock().advance(ImageGalleryView::firstFillDelay);
        // The gallery's own presentation is dropped from the record, so the counts in the tests
        // start at zero and the first entry is the screen the test opened.
        recorder->presentations.clear();
        return gallery;
    }

    // The gallery's visible cells by item.
    static QMap<int, ProfileCell*> cells(ImageGalleryView* gallery)
    {
        // Keyed by item, so the order in which the view returns its cells does not matter and the
        // first entry is the lowest visible item. Items scrolled out of view are absent, so the
        // size can be below the item count.
        QMap<int, ProfileCell*> byItem;
        // The cast is unchecked and relies on the gallery using ProfileCell for all its items; a
        // second cell type there would need a check here.
        for (CollectionViewCell* cell : gallery->collectionView->visibleCells())
            byItem.insert(gallery->collectionView->indexPathForCell(cell)->item, static_cast<ProfileCell*>(cell));
        return byItem;
    }

    static void wheel(ImageGalleryView* gallery, int angle)
    {
        // The event goes straight to the viewport and is handled before the call returns. Qt
        // counts wheel angles in eighths of a degree, so 120 is one usual notch, and a positive
        // angle scrolls towards the top.
        QWidget* viewport = gallery->collectionView->viewport();
        const QPointF at(100, 100);
        QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &event);
    }

    // Held in an optional so that SetUp and TearDown decide when the override begins and ends,
    // instead of the fixture's construction and destruction.
    std::optional<platform::ui::ScopedIdiomOverride> idiom;
    std::unique_ptr<platform::ui::PresentationRecorder> recorder;
    std::unique_ptr<QWidget> window;
    ScriptedOwner owner;
};

TEST_F(ImageGalleryViewTest, FirstAppearanceTakesThePageAndShowsItLaterOnesOnlyReload)
{
    // Must be set before the gallery is presented: the list is taken on the first appearance, and
    // the second half of this test shows that a later page is ignored.
    CloudManager::shared().galleryImages = pictures(3);
    ImageGalleryView* gallery = presentGallery(&owner, false);
    // The list is taken at once and shown 0.1 s later.
    EXPECT_EQ(promptsOf(gallery->images), promptsOf(pictures(3)));
    EXPECT_FALSE(gallery->dataLoaded);
    EXPECT_EQ(gallery->collectionView->numberOfItemsInSection(0), 0);
    // The steps bracket the delay of 0.1 s: at 0.09 nothing is shown yet, and at 0.09 + 0.02 =
    // 0.11 the fill has happened.
    clock().advance(0.09);
    EXPECT_EQ(gallery->collectionView->numberOfItemsInSection(0), 0);
    clock().advance(0.02);
    EXPECT_TRUE(gallery->dataLoaded);
    ASSERT_EQ(gallery->collectionView->numberOfItemsInSection(0), 3);
    const auto shown = cells(gallery);
    ASSERT_EQ(shown.size(), 3);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(shown[k]->prompt, QStringLiteral("prompt %1").arg(k));
        EXPECT_EQ(shown[k]->profileImageView->image(), *pictures(3)[k].icon);
        EXPECT_EQ(shown[k]->contentBackground(), QColor::fromRgbF(0.11f, 0.11f, 0.11f, 1));
    }
    // The count follows visibility: one while shown, zero once hidden, one again after the return.
    // A second observer left over from the first appearance would make the last check read 2.
    EXPECT_EQ(platform::NotificationCenter::shared().observerCount("IMAGE_GALLERY_UPDATED"), 1);

    // Gone and back: the cloud manager's new page is not taken; the list the
    // gallery holds is reloaded at once.
    gallery->collectionView->verticalScrollBar()->setValue(40);
    gallery->hide();
    EXPECT_EQ(platform::NotificationCenter::shared().observerCount("IMAGE_GALLERY_UPDATED"), 0);
    // Seven new pictures against three held plus one appended make the outcomes distinct: 4 means
    // that the gallery reloaded its own list, while 7 would mean that it took the manager's page
    // again.
    CloudManager::shared().galleryImages = pictures(7);
    gallery->images.append(picture(9, 300, 300));
    gallery->show();
    EXPECT_EQ(gallery->images.size(), 4);
    EXPECT_EQ(gallery->collectionView->numberOfItemsInSection(0), 4);
    EXPECT_EQ(gallery->collectionView->contentOffset().y(), 0);
    EXPECT_EQ(platform::NotificationCenter::shared().observerCount("IMAGE_GALLERY_UPDATED"), 1);
    // Runs well past the first fill delay, to show that no postponed fill replaces the list after
    // the second appearance.
    clock().advance(1);
    EXPECT_EQ(gallery->images.size(), 4);
}

TEST_F(ImageGalleryViewTest, IsBuiltInCodeWithTheHeaderPlacedForTheIdiom)
{
    ImageGalleryView* gallery = presentGallery(&owner);
    ASSERT_TRUE(gallery->isViewLoaded());
    EXPECT_TRUE(gallery->prefersStatusBarHidden());
    EXPECT_TRUE(gallery->prefersHomeIndicatorAutoHidden());
    EXPECT_TRUE(gallery->expandWindowButton->isVisibleTo(gallery));
    EXPECT_EQ(gallery->collectionView->contentInset(), QMarginsF(0, 0, 0, 10));
    EXPECT_NE(dynamic_cast<PinterestLayout*>(gallery->collectionView->collectionViewLayout()), nullptr);
    EXPECT_EQ(gallery->collectionView->parentWidget(), gallery->imagesView);
    // QRect::bottom() is the top plus the height minus one, so a view that reaches its parent's
    // lower edge has a bottom of height - 1.
    EXPECT_EQ(gallery->collectionView->geometry().bottom(), gallery->imagesView->height() - 1);
    EXPECT_EQ(gallery->imagesView->geometry().bottom(), gallery->height() - 1);
    // The banner is 400 wide and centred, so it starts at 750 - 200 = 550.
    EXPECT_EQ(gallery->remixHeaderButton->geometry(), QRect(1500 / 2 - 200, 90, 400, 60));
    EXPECT_EQ(gallery->featuresView->width(), 1500);
    EXPECT_EQ(gallery->bigCreateButton->text(), "  CREATE");
    EXPECT_EQ(gallery->bigCreateButton->width(), 206);
    // The centre is checked through the left edge: 206 / 2 = 103, so x has to be 647 to land on
    // 750.
    EXPECT_EQ(gallery->bigCreateButton->x() + 206 / 2, 1500 / 2);
    EXPECT_EQ(gallery->featureButtons().size(), 9);
    EXPECT_EQ(gallery->refreshControl->scrollArea(), gallery->collectionView);

    // On the phone the strip keeps its buttons' width and scrolls; the banner keeps its own frame.
    platform::ui::ScopedIdiomOverride phone(platform::ui::DeviceIdiom::phone);
    // The phone override above is in force until the test ends, and the window is narrowed before
    // the second gallery is built, so that gallery is laid out for 390 points from the start.
    window->resize(390, 844);
    ImageGalleryView* small = presentGallery(&owner);
    // A strip wider than its viewport is what gives the user something to scroll; squeezing the
    // buttons to fit would make the two widths equal.
    EXPECT_GT(small->featuresView->width(), small->featuresScrollView->viewport()->width());
    EXPECT_EQ(small->remixHeaderButton->width(), 390 - 32);
}

TEST_F(ImageGalleryViewTest, PhotoHeightsFollowTheLayoutsRealColumns)
{
    struct Row {
        const char* name;
        platform::ui::DeviceIdiom idiom;
        int iconWidth, iconHeight;
        int item; // the item asked for; 1 is past the end
        double expected;
    };
    // Four columns in 1000 points are 250 wide, and 12 of padding leaves 238. An icon of 100 by
    // 200 then needs 238 * 2 = 476, and one of 400 by 100 needs 238 / 4 = 59.5. The phone has two
    // columns of 500, giving 488 * 2 = 976. With no icon, or an item past the end, the height is
    // 100.
    const Row rows[] = {
        {"twice as tall, four columns of 250", platform::ui::DeviceIdiom::pad, 100, 200, 0, 2 * (250 - 12)},
        {"twice as tall, two columns of 500", platform::ui::DeviceIdiom::phone, 100, 200, 0, 2 * (500 - 12)},
        {"wide, four columns", platform::ui::DeviceIdiom::pad, 400, 100, 0, (250 - 12) / 4.0},
        {"no picture", platform::ui::DeviceIdiom::pad, 0, 0, 0, 100},
        {"past the end", platform::ui::DeviceIdiom::pad, 100, 200, 1, 100},
    };
    window->resize(1000, 900);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        platform::ui::ScopedIdiomOverride idiomOfRow(row.idiom);
        // A fresh manager per row means that the new gallery takes exactly the one record set on
        // the next line.
        CloudManager::resetShared();
        CloudManager::shared().galleryImages = {picture(0, row.iconWidth, row.iconHeight)};
        ImageGalleryView* gallery = presentGallery(&owner);
        // The arithmetic in the table holds only when the viewport has the full 1000 points; a
        // scroll bar taking up width would change the columns, so this is checked before the
        // heights.
        ASSERT_EQ(gallery->collectionView->viewport()->width(), 1000);
        EXPECT_DOUBLE_EQ(gallery->heightForPhoto(gallery->collectionView, IndexPath{0, row.item}), row.expected);
        // The cell shows the picture at its own shape: as wide as a column
        // less the padding, as tall as the photo height.
        const auto shown = cells(gallery);
        ASSERT_EQ(shown.size(), 1);
        // In the last row the expected 100 belongs to item 1, which does not exist. The cell on
        // screen is item 0 with a height of its own, so its size is not compared there.
        if (row.item == 0) {
            const int columns = row.idiom == platform::ui::DeviceIdiom::phone ? 2 : 4;
            EXPECT_EQ(shown[0]->width(), 1000 / columns - 12);
            // Heights can be fractional while widgets have whole sizes: 59.5 becomes 60, since
            // std::round takes halves away from zero.
            EXPECT_EQ(shown[0]->height(), int(std::round(row.expected)));
        }
        // The window serves all rows, so the gallery is closed and the pending work run before the
        // next one is presented with another idiom.
        Presenter::dismiss(gallery, false);
        clock().runPending();
    }
}

TEST_F(ImageGalleryViewTest, TheCreateButtonShrinksAndGrowsOnceEachAcross200Points)
{
    CloudManager::shared().galleryImages = pictures(60);
    ImageGalleryView* gallery = presentGallery(&owner);
    QScrollBar* bar = gallery->collectionView->verticalScrollBar();
    // The test scrolls as far as 500, and a shorter range would clamp those values without notice,
    // so enough content is a precondition.
    ASSERT_GT(bar->maximum(), 600);
    QPushButton* button = gallery->bigCreateButton;
    const QRect full = button->geometry();
    // The small button is 70 on each side and 10 from the right edge, so x = 1500 - 70 - 10 =
    // 1420; its top stays where the full button had it.
    const QRect square(1500 - 70 - 10, full.y(), 70, 70);

    // The limit itself belongs to the large state: at 200 nothing happens, and 201 is the first
    // offset that shrinks the button.
    bar->setValue(200);
    EXPECT_FALSE(gallery->bigCreateButtonMinimized);
    EXPECT_FALSE(gallery->isCreateButtonAnimating());
    bar->setValue(201);
    EXPECT_TRUE(gallery->bigCreateButtonMinimized);
    EXPECT_EQ(button->text(), "");
    EXPECT_TRUE(gallery->isCreateButtonAnimating());
    // Halfway through, the width is checked only to lie between both ends, so the test does not
    // depend on the easing curve.
    clock().advance(0.25);
    EXPECT_LT(button->width(), full.width());
    EXPECT_GT(button->width(), square.width());
    // Brings the total to 0.55 s, just past the half second that the animation takes.
    clock().advance(0.3);
    EXPECT_FALSE(gallery->isCreateButtonAnimating());
    EXPECT_EQ(button->geometry(), square);
    // The blur follows the button.
    int blurs = 0;
    // The blur view is found by its class name through Qt's meta-object. Only direct children are
    // looked at, so a view nested deeper is not counted.
    for (QWidget* child : button->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->inherits("feedback_detail::VisualEffectView")) {
            ++blurs;
            EXPECT_EQ(child->geometry(), button->rect());
        }
    }
    EXPECT_EQ(blurs, 1);

    // The button is already small, so scrolling on must not start a second animation. The same is
    // checked for the large state at 50 below.
    bar->setValue(500);
    EXPECT_FALSE(gallery->isCreateButtonAnimating());
    EXPECT_EQ(button->geometry(), square);

    // Returning to exactly 200 is enough to grow the button again, so both directions share one
    // limit.
    bar->setValue(200);
    EXPECT_FALSE(gallery->bigCreateButtonMinimized);
    EXPECT_EQ(button->text(), "  CREATE");
    EXPECT_TRUE(gallery->isCreateButtonAnimating());
    // Half a second, give or take the last animation frame.
    clock().advance(ImageGalleryView::createButtonAnimation + 1.0 / 60);
    EXPECT_EQ(button->geometry(), full);
    EXPECT_EQ(button->x() + button->width() / 2, 1500 / 2);
    bar->setValue(50);
    EXPECT_FALSE(gallery->isCreateButtonAnimating());
    EXPECT_EQ(button->geometry(), full);
}

TEST_F(ImageGalleryViewTest, CreateAndVideoGoToTheOwner)
{
    ImageGalleryView* gallery = presentGallery(&owner);
    // The old prompt is a marker: an empty prompt after the click can only come from the owner
    // having been called with one. The image set before the video click serves the same end.
    owner.prompt = QStringLiteral("stale");
    QTest::mouseClick(gallery->createButton, Qt::LeftButton);
    EXPECT_EQ(owner.calls, QStringList{"createImage"});
    EXPECT_EQ(owner.prompt, "");
    owner.prompt = QStringLiteral("stale");
    QTest::mouseClick(gallery->bigCreateButton, Qt::LeftButton);
    EXPECT_EQ(owner.prompt, "");
    owner.image = QImage(2, 2, QImage::Format_RGB32);
    QTest::mouseClick(gallery->videoButton, Qt::LeftButton);
    EXPECT_EQ(owner.calls, (QStringList{"createImage", "createImage", "createVideo"}));
    EXPECT_TRUE(owner.image.isNull());
    EXPECT_TRUE(recorder->presentations.isEmpty());
}

TEST_F(ImageGalleryViewTest, FeatureScreensOpenAsPopupSheetsOwnedByTheGalleryButPortrait)
{
    // One row per button. nextTurn says that the screen appears when the clock next runs its
    // pending work, not within the click itself; owned says that the opened tool reports back to
    // the gallery.
    struct Row {
        // A pointer to member names the button without a gallery at hand, so one table serves both
        // galleries built in the loop below.
        QPushButton* ImageGalleryView::*button;
        const char* className;
        bool nextTurn;
        bool owned;
    };
    const Row rows[] = {
        {&ImageGalleryView::remixButton, "KestruneRemix", true, true},
        {&ImageGalleryView::remixHeaderButton, "KestruneRemix", true, true},
        {&ImageGalleryView::audioButton, "KestruneAudio", false, true},
        {&ImageGalleryView::expandButton, "KestruneExpander", false, true},
        {&ImageGalleryView::analyzeButton, "KestruneAnalyze", true, true},
        {&ImageGalleryView::portraitButton, "KestrunePortrait", true, false},
        {&ImageGalleryView::upscaleButton, "KestruneUpscale", true, true},
        {&ImageGalleryView::editButton, "KestrunePicker", false, true},
    };
    // The whole table runs with and without an owner, since opening a tool must not depend on
    // having one. The casts give both entries the same type, which the braced list requires.
    for (KestruneDelegate* galleryOwner : {static_cast<KestruneDelegate*>(&owner), static_cast<KestruneDelegate*>(nullptr)}) {
        ImageGalleryView* gallery = presentGallery(galleryOwner);
        for (const Row& row : rows) {
            SCOPED_TRACE(row.className);
            recorder->presentations.clear();
            QTest::mouseClick(gallery->*row.button, Qt::LeftButton);
            // Read before the clock runs, this tells the two kinds of button apart: 0 for one that
            // waits a turn, 1 for one that opens at once.
            EXPECT_EQ(recorder->presentations.size(), row.nextTurn ? 0 : 1);
            clock().runPending();
            ASSERT_EQ(recorder->presentations.size(), 1);
            // This refers into the recorder's list, so it may be used only until the next row
            // clears that list.
            const platform::ui::PresentationRecord& shown = recorder->presentations.first();
            EXPECT_EQ(shown.className, row.className);
            EXPECT_EQ(shown.style, PresentationStyle::formSheet);
            EXPECT_EQ(shown.preferredContentSize, QSize(1500, 1200));
            EXPECT_FALSE(shown.animated);
            EXPECT_EQ(shown.presenter, gallery);
            // Picker and prompt screens keep their delegate in different members, hence the two
            // branches. The last branch reports a failure, as an unexpected type would otherwise
            // pass with its delegate unchecked.
            if (auto* picker = qobject_cast<KestrunePicker*>(shown.screen.data())) {
                EXPECT_FALSE(picker->showCamera);
                EXPECT_EQ(picker->photoDelegate, static_cast<KestrunePickerDelegate*>(gallery));
            } else if (auto* tool = qobject_cast<KestrunePromptScreen*>(shown.screen.data())) {
                EXPECT_EQ(tool->delegate, row.owned ? static_cast<KestruneDelegate*>(gallery) : nullptr);
            } else {
                ADD_FAILURE() << "no tool screen";
            }
            // Closing the tool and running the clock leaves the gallery in front again, ready for
            // the next row's click.
            Presenter::dismiss(shown.screen, false);
            clock().runPending();
        }
        recorder->presentations.clear();
        // Settings differs from the tools: it opens within the click, in its own size and with
        // animation.
        QTest::mouseClick(gallery->settingsButton, Qt::LeftButton);
        ASSERT_EQ(recorder->presentations.size(), 1);
        EXPECT_EQ(recorder->presentations.first().className, "SettingsViewController");
        EXPECT_EQ(recorder->presentations.first().preferredContentSize, QSize(700, 890));
        EXPECT_TRUE(recorder->presentations.first().animated);
        Presenter::dismiss(gallery, false);
        clock().runPending();
    }
    EXPECT_TRUE(owner.calls.isEmpty());
}

TEST_F(ImageGalleryViewTest, WhatTheOpenedScreensHandBackGoesOnToTheOwner)
{
    ImageGalleryView* gallery = presentGallery(&owner);
    // These calls are made directly on the gallery, the way an opened tool makes them through its
    // delegate.
    gallery->createImage(QStringLiteral("a lighthouse in fog"));
    EXPECT_EQ(owner.calls, QStringList{"createImage"});
    EXPECT_EQ(owner.prompt, "a lighthouse in fog");
    QImage frame(4, 4, QImage::Format_RGB32);
    frame.fill(Qt::red);
    gallery->createVideo(frame);
    EXPECT_EQ(owner.image, frame);
    // Neither this call nor the size question reaches the owner, as the list of two names below
    // proves. The scripted answer happens to be the same 1500 by 1200, so the size alone could not
    // show that.
    gallery->openProject(nullptr);
    EXPECT_EQ(gallery->toggleWindowSize(), QSize(1500, 1200));
    EXPECT_EQ(owner.calls, (QStringList{"createImage", "createVideo"}));

    // An image for the editor: the tool screen closes now, the owner hears on the next turn.
    QTest::mouseClick(gallery->audioButton, Qt::LeftButton);
    ASSERT_EQ(recorder->presentations.size(), 1);
    // A QPointer turns null if the screen is deleted while closing, so the later check is never
    // handed a dangling pointer.
    QPointer<QWidget> tool = recorder->presentations.first().screen;
    // Starts from the other mode, so that editMode below must have been set by useImage.
    KestruneManager::shared().menuState = MenuState::popupMode;
    gallery->useImage(frame, QStringLiteral("red"));
    // Still the two earlier calls: by now the mode is changed and the tool dismissed, but the
    // owner hears nothing until the clock runs.
    EXPECT_EQ(owner.calls.size(), 2);
    EXPECT_EQ(KestruneManager::shared().menuState, MenuState::editMode);
    ASSERT_EQ(recorder->dismissals.size(), 1);
    EXPECT_EQ(recorder->dismissals.first().className, "KestruneAudio");
    EXPECT_FALSE(recorder->dismissals.first().animated);
    clock().runPending();
    EXPECT_EQ(owner.calls.last(), "useImage");
    EXPECT_EQ(owner.prompt, "red");
    EXPECT_FALSE(Presenter::isPresented(tool));
    EXPECT_TRUE(Presenter::isPresented(gallery));
}

TEST_F(ImageGalleryViewTest, APickedImageReachesTheOwnerWithNoPromptInEditMode)
{
    ImageGalleryView* gallery = presentGallery(&owner);
    QTest::mouseClick(gallery->editButton, Qt::LeftButton);
    ASSERT_EQ(recorder->presentations.size(), 1);
    QPointer<QWidget> picker = recorder->presentations.first().screen;
    KestruneManager::shared().menuState = MenuState::popupMode;
    QImage picked(5, 3, QImage::Format_RGB32);
    picked.fill(Qt::blue);
    // The picture is handed over from another thread. Joining at once guarantees that the call has
    // ended, and the empty call list afterwards shows that the owner was not called from that
    // thread but waits for the clock on the test's own.
    std::thread background([&] { gallery->importPhoto(picked); });
    background.join();
    EXPECT_TRUE(owner.calls.isEmpty());
    clock().runPending();
    EXPECT_EQ(owner.calls, QStringList{"useImage"});
    EXPECT_EQ(owner.image, picked);
    EXPECT_EQ(owner.prompt, "");
    // The value seen during the call, as opposed to the one on the next line, proves that the mode
    // was switched before the owner was told.
    EXPECT_EQ(owner.menuStateAtUse, MenuState::editMode);
    EXPECT_EQ(KestruneManager::shared().menuState, MenuState::editMode);
    EXPECT_FALSE(Presenter::isPresented(picker));
    EXPECT_TRUE(Presenter::isPresented(gallery));
}

// Replaces the real dismissal with a record of the animation flags, so the length of the list
// gives the number of dismissals and the entries say how each was asked for.
class RecordingPicker : public ImagePickerController {
public:
    QList<bool> dismissals;
    void dismiss(bool animated) override { dismissals.append(animated); }
};

TEST_F(ImageGalleryViewTest, ThePlatformPickerDeliversOnlyAnUneditedImage)
{
    ImageGalleryView* gallery = presentGallery(&owner);
    RecordingPicker picker;
    // Two results that must be ignored: an image under a different key, and the right key holding
    // a string instead of an image. In both cases the picker is not dismissed and the owner hears
    // nothing.
    gallery->imagePickerController(picker, {{QStringLiteral("editedImage"), QImage(3, 3, QImage::Format_RGB32)}});
    gallery->imagePickerController(picker, {{ImagePickerController::originalImageKey, QStringLiteral("a path")}});
    clock().runPending();
    EXPECT_TRUE(picker.dismissals.isEmpty());
    EXPECT_TRUE(owner.calls.isEmpty());

    QImage picked(6, 6, QImage::Format_RGB32);
    picked.fill(Qt::yellow);
    gallery->imagePickerController(picker, {{ImagePickerController::originalImageKey, picked}});
    // The picker is dismissed within the call, while the owner gets the image only after the clock
    // has run.
    EXPECT_EQ(picker.dismissals, QList<bool>{false});
    clock().runPending();
    EXPECT_EQ(owner.calls, QStringList{"useImage"});
    EXPECT_EQ(owner.image, picked);

    KestruneManager::shared().menuState = MenuState::popupMode;
    // Cancelling also dismisses without animation and switches to editMode, though there is no
    // image to deliver.
    gallery->imagePickerControllerDidCancel(picker);
    EXPECT_EQ(picker.dismissals, (QList<bool>{false, false}));
    EXPECT_EQ(KestruneManager::shared().menuState, MenuState::editMode);
}

TEST_F(ImageGalleryViewTest, AClickOpensThePagerOverTheWholeList)
{
    CloudManager::shared().galleryImages = pictures(6);
    ImageGalleryView* gallery = presentGallery(&owner);
    // value() yields null when item 4 has no visible cell, and the assertion after it then stops
    // the test before the click.
    ProfileCell* cell = cells(gallery).value(4);
    ASSERT_NE(cell, nullptr);
    QTest::mouseClick(cell, Qt::LeftButton);
    ASSERT_EQ(recorder->presentations.size(), 1);
    const platform::ui::PresentationRecord& shown = recorder->presentations.first();
    EXPECT_EQ(shown.style, PresentationStyle::formSheet);
    EXPECT_EQ(shown.preferredContentSize, QSize(1500, 1200));
    EXPECT_FALSE(shown.animated);
    auto* pager = qobject_cast<ImageViewHost*>(shown.screen.data());
    ASSERT_NE(pager, nullptr);
    // The pager is given all six pictures and the index of the clicked one, not just that picture,
    // so paging can go both ways from it.
    EXPECT_EQ(pager->currentIndex, 4);
    EXPECT_EQ(pager->currentImage->prompt, "prompt 4");
    EXPECT_EQ(pager->images->size(), 6);
    EXPECT_EQ(pager->delegate, static_cast<DemoImageDelegate*>(gallery));

    // "Try this" in the pager: it closes, then the owner generates from the prompt.
    ASSERT_NE(pager->view(), nullptr);
    QTest::mouseClick(pager->view()->tryThisButton(), Qt::LeftButton);
    clock().runPending();
    EXPECT_FALSE(Presenter::isPresented(pager));
    EXPECT_EQ(owner.calls, QStringList{"createImage"});
    EXPECT_EQ(owner.prompt, "prompt 4");
    // These two delegate calls have no effect on the owner: the call list still holds just the
    // earlier createImage.
    gallery->demoImageEdit(QImage(1, 1, QImage::Format_RGB32), QStringLiteral("x"));
    gallery->demoImageOpenEntry(nullptr);
    EXPECT_EQ(owner.calls, QStringList{"createImage"});
}

TEST_F(ImageGalleryViewTest, TheWindowSizeButtonRecordsTheAnswerAndRelaysOutTheWaterfallLater)
{
    struct Row {
        const char* name;
        QSize answer;
        bool maximized;
    };
    // One dimension above 1500 by 1200 is enough to count as maximized, and the popup size itself
    // is not: 1501 by 1200 is, 1500 by 1200 is not.
    const Row rows[] = {
        {"wider than the popup", {1501, 1200}, true},
        {"taller than the popup", {1500, 1201}, true},
        {"the popup size itself", {1500, 1200}, false},
        {"smaller than the popup", {1200, 800}, false},
    };
    CloudManager::shared().galleryImages = pictures(2);
    ImageGalleryView* gallery = presentGallery(&owner);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        owner.calls.clear();
        owner.answer = row.answer;
        // Starts from the opposite of the expected value, so a click that left the flag alone
        // would fail the row.
        gallery->windowMaximized = !row.maximized;
        // A picture added behind the gallery's back shows once it reloads.
        gallery->images.append(picture(int(gallery->images.size()), 300, 300));
        const int before = gallery->collectionView->numberOfItemsInSection(0);
        QTest::mouseClick(gallery->expandWindowButton, Qt::LeftButton);
        EXPECT_EQ(owner.calls, QStringList{"toggleWindowSize"});
        EXPECT_EQ(gallery->windowMaximized, row.maximized);
        // The flag changes at once but the reload waits 0.3 s: at 0.29 the old count still stands,
        // and at 0.31 the added picture is in.
        clock().advance(0.29);
        EXPECT_EQ(gallery->collectionView->numberOfItemsInSection(0), before);
        clock().advance(0.02);
        EXPECT_EQ(gallery->collectionView->numberOfItemsInSection(0), gallery->images.size());
    }

    // An owner that resizes the sheet: 0.3 s later the waterfall has the new width's columns.
    owner.calls.clear();
    owner.answer = QSize(1800, 1300);
    owner.onToggle = [&] { window->resize(1800, 1300); };
    QTest::mouseClick(gallery->expandWindowButton, Qt::LeftButton);
    clock().advance(ImageGalleryView::relayoutDelay);
    const auto shown = cells(gallery);
    ASSERT_FALSE(shown.isEmpty());
    // Four columns of 450 less 12 give 438; cells still laid out for the old width of 1500 would
    // be 375 - 12 = 363.
    EXPECT_EQ(shown.first()->width(), 1800 / 4 - 12);
    owner.onToggle = nullptr;

    // Without an owner the button does nothing.
    gallery->delegate = nullptr;
    gallery->windowMaximized = true;
    // This picture would raise the item count if a reload took place, so an unchanged count a
    // second later proves that none did.
    gallery->images.append(picture(99, 300, 300));
    const int before = gallery->collectionView->numberOfItemsInSection(0);
    QTest::mouseClick(gallery->expandWindowButton, Qt::LeftButton);
    clock().advance(1);
    EXPECT_TRUE(gallery->windowMaximized);
    EXPECT_EQ(gallery->collectionView->numberOfItemsInSection(0), before);
    EXPECT_EQ(owner.calls, QStringList{"toggleWindowSize"});
}

TEST_F(ImageGalleryViewTest, TheCloseButtonClosesTheGalleryAndStopsObserving)
{
    ImageGalleryView* gallery = presentGallery(&owner);
    QTest::mouseClick(gallery->closeButton, Qt::LeftButton);
    EXPECT_FALSE(Presenter::isPresented(gallery));
    ASSERT_EQ(recorder->dismissals.size(), 1);
    EXPECT_EQ(recorder->dismissals.first().className, "ImageGalleryView");
    EXPECT_TRUE(recorder->dismissals.first().animated);
    // Checked without running the clock, so the observer has to be gone as soon as the click
    // returns, not at some later clean-up.
    EXPECT_EQ(platform::NotificationCenter::shared().observerCount("IMAGE_GALLERY_UPDATED"), 0);
}

// The real screen through the real services: a pull at the top of an empty
// gallery asks the fake backend for the news and the published pictures; the
// spinner stops when the pictures' fetch reports, after which the gallery
// shows them. A failed fetch stops the spinner too and keeps the gallery.
TEST_F(ImageGalleryViewTest, PullToRefreshFetchesTheGalleryAndTheSpinnerStopsGoodOrFailed)
{
    fake_backend::FakeBackend backend;
    ASSERT_TRUE(backend.start());
    ASSERT_TRUE(fake_backend::demo_records::add(backend));
    // The settings lead the services to the fake backend, so they are written after it has started
    // and before the gallery can send a request.
    for (const auto& [key, value] : backend.settings())
        services().settings().set(key, value);

    ImageGalleryView* gallery = presentGallery(&owner);
    EXPECT_TRUE(gallery->images.isEmpty());
    // A single notch is not enough to refresh; the second one, making 240 in all, sets it off.
    wheel(gallery, 120);
    EXPECT_FALSE(gallery->refreshControl->isRefreshing());
    wheel(gallery, 120);
    ASSERT_TRUE(gallery->refreshControl->isRefreshing());
    const int expected = fake_backend::demo_records::galleryCount;
    // Real requests are under way here, so the clock is pumped until the spinner stops. If it does
    // not stop within the limit the assertion fails instead of hanging.
    ASSERT_TRUE(remote_test::pump(clock(), [&] { return !gallery->refreshControl->isRefreshing(); }, 15000));
    EXPECT_GE(backend.requestCount("query"), 2) << "the news and the gallery";
    ASSERT_EQ(gallery->images.size(), expected);
    EXPECT_EQ(promptsOf(gallery->images), fake_backend::demo_records::galleryPrompts());
    EXPECT_EQ(gallery->collectionView->numberOfItemsInSection(0), expected);
    const auto shown = cells(gallery);
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_FALSE(shown.first()->profileImageView->image().isNull());
    EXPECT_EQ(shown.first()->prompt, fake_backend::demo_records::galleryPrompts().first());

    // F5 with the gallery focused; the fetch fails this time.
    backend.failName("query");
    // The count is taken before the key press, so that a higher one afterwards proves that the
    // failed fetch did reach the backend.
    const int queries = backend.requestCount("query");
    gallery->collectionView->setFocus();
    QTest::keyClick(gallery->collectionView, Qt::Key_F5);
    ASSERT_TRUE(gallery->refreshControl->isRefreshing());
    ASSERT_TRUE(remote_test::pump(clock(), [&] { return !gallery->refreshControl->isRefreshing(); }, 15000));
    EXPECT_GT(backend.requestCount("query"), queries);
    // A failed fetch must not empty the gallery: both the list and the shown items keep the size
    // from the good fetch.
    EXPECT_EQ(gallery->images.size(), expected);
    EXPECT_EQ(gallery->collectionView->numberOfItemsInSection(0), expected);
}

} // namespace
