// The gallery pager, presented through its host as the gallery presents it
// and driven by clicks: the index table of the arrows (ends, an empty list,
// a list that became shorter while open), the first picture taken from the
// current image, the prompt box (hidden when empty, one line or twenty, Copy
// from its menu), "Try this" reaching the delegate only after the sheet has
// gone, close, and the sizes of the tablet and the other idioms.
#include "ai/image/KestruneUser.h"
#include "ai/image/DemoImageDelegate.h"
#include "browse/explore/ImageView.h"
#include "browse/explore/ImageViewHost.h"
#include "platform/ui/DeviceIdiom.h"
#include "platform/ui/FontSubstitution.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/Presenter.h"
#include "support/TestEnvironment.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using platform::ui::Presenter;

namespace {

// Builds pictures of one flat colour, presents an ImageViewHost over a window through Presenter,
// clicks the buttons of its view and compares index, prompt and image with the list handed in. The
// fixture holds the window, the recorder of dismissals and a guarded pointer to the host.
// Presentations and dismissals finish on the test clock, so a test must run the clock before it
// looks at their outcome. Owner plays the delegate and notes, at the moment a prompt reaches it,
// whether the host was still presented.
QImage solid(QColor colour)
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// The prompt doubles as the ID, so two records need different prompts to be told apart. QImage
// compares by content, so a test may build the same colour again and compare it with the icon.
GalleryImage picture(const QString& prompt, QColor colour)
{
    GalleryImage record;
    record.ID = prompt;
    record.prompt = prompt;
    record.icon = solid(colour);
    return record;
}

QList<GalleryImage> threePictures()
{
    return {picture(QStringLiteral("a red barn"), Qt::red), picture(QStringLiteral("a green hill"), Qt::green),
            picture(QStringLiteral("a blue lake"), Qt::blue)};
}

// Both lists grow by one entry per call, so entries at the same index belong together. The other
// two callbacks fail the running test as soon as they are reached.
class Owner : public DemoImageDelegate {
public:
    QStringList prompts;
    QList<bool> hostGoneWhenTold;
    // Becomes null by itself when the host is destroyed, so the check in demoImageUsePrompt covers
    // a host that is deleted as well as one that is only dismissed.
    QPointer<QWidget> host;

    void demoImageUsePrompt(const QString& prompt) override
    {
        prompts << prompt;
        // Judged inside the callback, because a look afterwards could not tell whether the host
        // left before or after the call.
        hostGoneWhenTold << (!host || !Presenter::isPresented(host));
    }
    void demoImageEdit(const QImage&, const QString&) override { ADD_FAILURE() << "the pager never edits"; }
    void demoImageOpenEntry(const std::shared_ptr<PDLEntry>&) override { ADD_FAILURE() << "the pager opens no entry"; }
};

class ImagePagerTest : public testing_support::ServicesTest {
protected:
    void SetUp() override
    {
        // The shared user and the general pasteboard outlive a single test, so both are set afresh
        // here and put back in TearDown; a prompt stored by one test would otherwise show up in
        // the next.
        KestruneUser::resetShared();
        platform::ui::Pasteboard::setGeneralBackend(platform::ui::makeInMemoryPasteboardBackend());
        window = std::make_unique<QWidget>();
        // Larger than the 1500 by 1200 sheet that present() asks for, so the sheet fits inside the
        // window.
        window->resize(1600, 1300);
        window->show();
    }
    void TearDown() override
    {
        // The window goes first, so that work its destruction leaves on the clock is run, and
        // widgets waiting for deletion are destroyed, before the shared state is replaced.
        window.reset();
        clock().runAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        platform::ui::Pasteboard::setGeneralBackend(nullptr);
        KestruneUser::resetShared();
    }

    // Presents a host as the gallery does: a form sheet of the popup size,
    // without animation.
    ImageView* present(int index, std::optional<GalleryImage> current, std::optional<QList<GalleryImage>> list,
                       DemoImageDelegate* delegate = nullptr)
    {
        // The fields must be filled before Presenter::present, since the view gets its first
        // index, picture and prompt from them. Nothing is deleted here: the dismissal disposes of
        // the host, and the guarded member then reads null.
        host = new ImageViewHost;
        host->currentIndex = index;
        host->currentImage = std::move(current);
        host->images = std::move(list);
        host->delegate = delegate;
        platform::ui::PresentationOptions options;
        options.preferredContentSize = QSize(1500, 1200);
        options.animated = false;
        Presenter::present(host, window.get(), options);
        // Runs what the presentation put on the clock, then delivers posted layout events, so that
        // geometry can be read and clicks land on buttons already in place.
        clock().runAll();
        settle();
        // A failed EXPECT does not leave the function, so callers still check the returned pointer
        // with ASSERT_NE before they use it.
        EXPECT_TRUE(host->isViewLoaded());
        return host->view();
    }

    // Lays the screens out as the event loop would.
    static void settle() { QCoreApplication::sendPostedEvents(); }

    platform::ui::PresentationRecorder recorder{true};
    std::unique_ptr<QWidget> window;
    QPointer<ImageViewHost> host;
};

// From index 1 a click right leads to 2, the blue lake, and two clicks left lead to 0, the red
// barn. The orange picture is in no list, so it can only have come from the host's current image.
TEST_F(ImagePagerTest, TheFirstPictureIsTheCurrentImageWhateverTheListHoldsThere)
{
    const QList<GalleryImage> list = threePictures();
    // The current image is not the list's picture at index 1.
    ImageView* view = present(1, picture(QStringLiteral("an orange sunset"), QColor(255, 128, 0)), list);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->imageIndex, 1);
    EXPECT_EQ(view->prompt, QStringLiteral("an orange sunset"));
    EXPECT_EQ(view->image, solid(QColor(255, 128, 0)));
    EXPECT_EQ(view->promptBox()->text(), QStringLiteral("an orange sunset"));

    // The arrows then page through the list from that index.
    QTest::mouseClick(view->rightArrow(), Qt::LeftButton);
    EXPECT_EQ(view->imageIndex, 2);
    EXPECT_EQ(view->prompt, QStringLiteral("a blue lake"));
    EXPECT_EQ(view->image, solid(Qt::blue));
    QTest::mouseClick(view->leftArrow(), Qt::LeftButton);
    QTest::mouseClick(view->leftArrow(), Qt::LeftButton);
    EXPECT_EQ(view->imageIndex, 0);
    EXPECT_EQ(view->prompt, QStringLiteral("a red barn"));
    EXPECT_EQ(view->image, solid(Qt::red));
}

// Each row starts at one end and clicks the arrow that points outwards. Index, prompt and image
// are all compared, since a fixed index with a changed picture would be just as wrong.
TEST_F(ImagePagerTest, AtEitherEndAnArrowChangesNothing)
{
    const QList<GalleryImage> list = threePictures();
    struct Row {
        const char* name;
        int start;
        bool next;
    };
    for (const Row& row : {Row{"left on the first", 0, false}, Row{"right on the last", 2, true}}) {
        SCOPED_TRACE(row.name);
        ImageView* view = present(row.start, list[row.start], list);
        ASSERT_NE(view, nullptr);
        QTest::mouseClick(row.next ? view->rightArrow() : view->leftArrow(), Qt::LeftButton);
        EXPECT_EQ(view->imageIndex, row.start);
        EXPECT_EQ(view->prompt, list[row.start].prompt);
        EXPECT_EQ(view->image, *list[row.start].icon);
        // The next pass presents a new host over the same window, so this one is taken down first,
        // with the clock run to finish its dismissal.
        Presenter::dismiss(host, false);
        clock().runAll();
    }
}

// The pager is open at index 2 when its list is cut to one picture. A click right asks for 3,
// which is clamped to 0, the last valid index; as a clamped step counts as no move, the old prompt
// stays on show.
TEST_F(ImagePagerTest, AListThatShrankWhileOpenIsNeverReadPastItsEnd)
{
    ImageView* view = present(2, threePictures()[2], threePictures());
    ASSERT_NE(view, nullptr);
    view->images = threePictures().mid(0, 1);
    QTest::mouseClick(view->rightArrow(), Qt::LeftButton);
    EXPECT_EQ(view->imageIndex, 0);
    EXPECT_EQ(view->prompt, QStringLiteral("a blue lake")) << "a clamp shows nothing new";
    QTest::mouseClick(view->leftArrow(), Qt::LeftButton);
    EXPECT_EQ(view->imageIndex, 0);

    // An empty list has no last index to clamp to: count - 1 would be -1. Both arrows must
    // therefore leave the index at 0.
    view->images.clear();
    for (QToolButton* arrow : {view->rightArrow(), view->leftArrow()})
        QTest::mouseClick(arrow, Qt::LeftButton);
    EXPECT_EQ(view->imageIndex, 0);
    EXPECT_EQ(view->prompt, QStringLiteral("a blue lake"));
}

// Index 4 survives both clicks although no list backs it, because an empty list returns the index
// as it is instead of clamping it to 0.
TEST_F(ImagePagerTest, AHostWithoutAListOrCurrentImageStartsEmptyAndItsArrowsIdle)
{
    ImageView* view = present(4, std::nullopt, std::nullopt);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->image.isNull());
    EXPECT_TRUE(view->prompt.isEmpty());
    EXPECT_FALSE(view->promptBox()->isVisible());
    QTest::mouseClick(view->rightArrow(), Qt::LeftButton);
    QTest::mouseClick(view->leftArrow(), Qt::LeftButton);
    EXPECT_EQ(view->imageIndex, 4);
    // A child counts as visible only while its ancestors are shown. This check therefore gives the
    // hidden prompt box above its meaning: the box is hidden on its own account.
    EXPECT_TRUE(view->isVisible());
}

// Index 0 has a prompt and an icon, index 1 lacks the prompt and index 2 lacks the icon. Two
// clicks right visit them in turn, so the box has to come back after it was hidden.
TEST_F(ImagePagerTest, AnEmptyPromptHidesOnlyThePromptBox)
{
    QList<GalleryImage> list = threePictures();
    list[1].prompt.clear();
    list[2].icon.reset(); // a record without a picture shows an empty one
    ImageView* view = present(0, list[0], list);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->promptBox()->isVisible());
    QTest::mouseClick(view->rightArrow(), Qt::LeftButton);
    EXPECT_FALSE(view->promptBox()->isVisible());
    EXPECT_TRUE(view->leftArrow()->isVisible());
    EXPECT_TRUE(view->rightArrow()->isVisible());
    EXPECT_TRUE(view->tryThisButton()->isVisible());
    QTest::mouseClick(view->rightArrow(), Qt::LeftButton);
    EXPECT_TRUE(view->promptBox()->isVisible());
    EXPECT_TRUE(view->image.isNull());
}

// The first click collapses the box and the second expands it. While collapsed the label holds a
// shortened text, so the full prompt has to be restored from the record and not from the label.
TEST_F(ImagePagerTest, AClickOnThePromptTogglesOneAndTwentyLines)
{
    QList<GalleryImage> list = threePictures();
    // 14 characters repeated 60 times make 840, enough to fill more than three lines and to need a
    // cut on one.
    list[0].prompt = QStringLiteral("a long prompt ").repeated(60);
    ImageView* view = present(0, list[0], list);
    ASSERT_NE(view, nullptr);
    QLabel* box = view->promptBox();
    // Heights are measured in lines of the label's own font, because font metrics differ between
    // platforms.
    const int line = QFontMetrics(box->font()).lineSpacing();
    EXPECT_TRUE(view->expandPrompt);
    EXPECT_EQ(view->promptLineLimit(), 20);
    const int expandedHeight = box->height();
    EXPECT_GT(expandedHeight, 3 * line);

    QTest::mouseClick(box, Qt::LeftButton);
    settle();
    EXPECT_FALSE(view->expandPrompt);
    EXPECT_EQ(view->promptLineLimit(), 1);
    // Allows one line plus padding: with a line spacing of 20 the limit has to stay under 2 * 20 +
    // 40 = 80.
    EXPECT_LT(box->maximumHeight(), 2 * line + 40);
    EXPECT_FALSE(box->text().contains(QLatin1Char('\n')));
    EXPECT_LT(box->text().size(), list[0].prompt.size()) << "one line shows the prompt cut";

    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_TRUE(view->expandPrompt);
    EXPECT_EQ(box->text(), list[0].prompt);
}

// Paging to the second picture first shows that Copy takes the prompt on show and not the one the
// pager was opened with.
TEST_F(ImagePagerTest, CopyPutsExactlyTheShownPromptOnThePasteboard)
{
    const QList<GalleryImage> list = threePictures();
    ImageView* view = present(0, list[0], list);
    ASSERT_NE(view, nullptr);
    QTest::mouseClick(view->rightArrow(), Qt::LeftButton);
    // The caller owns the menu. Triggering its action directly gives the effect of a choice
    // without opening the menu on screen.
    const std::unique_ptr<QMenu> menu = view->promptMenu();
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Copy"));
    menu->actions()[0]->trigger();
    EXPECT_EQ(platform::ui::Pasteboard::general().string(), QStringLiteral("a green hill"));
}

// Right after the click the shared user already has the prompt, while the delegate has heard
// nothing; running the clock completes the dismissal and brings the call. A call made before the
// dismissal would put false into hostGoneWhenTold.
TEST_F(ImagePagerTest, TryThisStoresThePromptAndTellsTheDelegateAfterTheSheetHasGone)
{
    Owner owner;
    const QList<GalleryImage> list = threePictures();
    ImageView* view = present(0, list[0], list, &owner);
    ASSERT_NE(view, nullptr);
    // Can only be set after present(), which creates the host. Left null, it would make the host
    // count as gone whatever happened.
    owner.host = host;
    QTest::mouseClick(view->rightArrow(), Qt::LeftButton);
    QTest::mouseClick(view->tryThisButton(), Qt::LeftButton);

    EXPECT_EQ(KestruneUser::shared().lastPrompt, QStringLiteral("a green hill"));
    EXPECT_TRUE(KestruneUser::shared().updatePrompt);
    EXPECT_TRUE(owner.prompts.isEmpty()) << "the delegate waits for the dismissal";
    clock().runAll();
    ASSERT_EQ(recorder.dismissals.size(), 1);
    EXPECT_EQ(recorder.dismissals[0].className, QStringLiteral("ImageViewHost"));
    EXPECT_FALSE(recorder.dismissals[0].animated);
    EXPECT_EQ(owner.prompts, QStringList{QStringLiteral("a green hill")});
    EXPECT_EQ(owner.hostGoneWhenTold, QList<bool>{true});
}

TEST_F(ImagePagerTest, WithoutADelegateTryThisOnlyClosesAndCloseReportsNothing)
{
    const QList<GalleryImage> list = threePictures();
    struct Row {
        const char* name;
        bool tryThis;
        bool animated;
    };
    for (const Row& row : {Row{"try this", true, false}, Row{"close", false, true}}) {
        SCOPED_TRACE(row.name);
        // Lives until the end of the pass, beyond the clock run and the deferred deletes, so the
        // host does not outlive its delegate.
        Owner owner;
        // The recorder serves both rows; without this the second one would count two dismissals.
        recorder.dismissals.clear();
        ImageView* view = present(1, list[1], list, row.tryThis ? nullptr : &owner);
        ASSERT_NE(view, nullptr);
        QTest::mouseClick(row.tryThis ? static_cast<QWidget*>(view->tryThisButton()) : view->closeButton(),
                          Qt::LeftButton);
        clock().runAll();
        // Delivers pending deferred deletes, so that the null check below proves the host
        // destroyed and not merely hidden.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(recorder.dismissals.size(), 1);
        EXPECT_EQ(recorder.dismissals[0].animated, row.animated);
        EXPECT_TRUE(host.isNull());
        EXPECT_TRUE(owner.prompts.isEmpty());
        EXPECT_EQ(Presenter::topmostPresented(window.get()), nullptr);
    }
}

TEST_F(ImagePagerTest, SizesFollowTheIdiom)
{
    struct Row {
        const char* name;
        platform::ui::DeviceIdiom idiom;
        double promptSize, tryThisSize;
        int closeTrailing, barTop;
    };
    const QList<GalleryImage> list = threePictures();
    for (const Row& row : {Row{"tablet", platform::ui::DeviceIdiom::pad, 18, 16, 50, 40},
                           Row{"phone", platform::ui::DeviceIdiom::phone, 14, 14, 16, 0}}) {
        SCOPED_TRACE(row.name);
        // Must be in force before present(), because the view chooses its sizes by the idiom while
        // it is built.
        platform::ui::ScopedIdiomOverride idiom(row.idiom);
        ImageView* view = present(0, list[0], list);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->fontSize2, row.promptSize);
        EXPECT_EQ(view->fontSize, row.tryThisSize);
        EXPECT_EQ(view->promptBox()->font(), platform::ui::fontNamed(QStringLiteral("Avenir-Light"), row.promptSize));
        EXPECT_EQ(view->tryThisButton()->font(),
                  platform::ui::fontNamed(QStringLiteral("Avenir-Light"), row.tryThisSize));
        EXPECT_EQ(view->tryThisButton()->size(), QSize(150, 40));
        QWidget* bar = view->titleBar();
        const QRect close = view->closeButton()->geometry();
        // QRect::right() is the last pixel inside the rectangle, so one more is taken off: in a
        // bar 1500 wide, a button whose right() is 1449 leaves 1500 - 1449 - 1 = 50 free.
        EXPECT_EQ(bar->width() - close.right() - 1, row.closeTrailing);
        EXPECT_EQ(close.top(), 8 + row.barTop);
        EXPECT_EQ(view->titleLabel()->text(), QStringLiteral("ORVINE ART"));
        // The centre is rounded to whole pixels, hence the tolerance of one.
        EXPECT_NEAR(view->titleLabel()->geometry().center().x(), bar->width() / 2, 1);
        EXPECT_TRUE(view->prefersStatusBarHidden());
        EXPECT_TRUE(host->prefersHomeIndicatorAutoHidden());
        Presenter::dismiss(host, false);
        clock().runAll();
    }
}

} // namespace
