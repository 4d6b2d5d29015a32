// The three-page introduction: its pages and colours, the overlay's titles by
// scroll position (switching half way), skip, continue, the one `onDone` at
// the end, a pager without width, and the whole screen presented as a sheet
// and walked through with the mouse.
#include "settings/onboarding/OnboardingViewController.h"

#include "platform/ui/Presenter.h"
#include "settings/onboarding/OnboardImageView.h"
#include "settings/onboarding/OnboardOverlay.h"
#include "settings/onboarding/OnboardPage.h"
#include "settings/onboarding/OnboardPageControl.h"
#include "settings/onboarding/OnboardPager.h"
#include "settings/onboarding/PagingScrollView.h"
#include "support/LogLines.h"
#include "support/TestEnvironment.h"
#include "widgets/feedback/helpers/ViewHelpers.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using platform::ui::Presenter;

namespace {

// Runs the introduction screen with real clicks, drags and keys and checks where it scrolls, what
// its buttons say and when it ends. Most tests place the screen directly in a window, while the
// last two present it as a sheet to cover dismissal as well. Log lines are collected during each
// test, because some button actions are checked by the line they write. Qt takes a plain function
// as its message handler, so that function reaches the fixture's list through this pointer, which
// is null outside a test.
QStringList* capturedLines = nullptr;

void captureMessage(QtMsgType, const QMessageLogContext&, const QString& message)
{
    if (capturedLines)
        capturedLines->append(message);
}

class OnboardingTest : public testing_support::ServicesTest {
protected:
    void SetUp() override
    {
        // The pointer is set before the handler is installed, so the first message already has a
        // list to go to.
        capturedLines = &lines;
        previousHandler = qInstallMessageHandler(captureMessage);
    }
    void TearDown() override
    {
        // The earlier handler comes back before the pointer is cleared and before the list dies
        // with the fixture.
        qInstallMessageHandler(previousHandler);
        capturedLines = nullptr;
        Presenter::dismiss(&window, false);
        // Lets remaining animations and timers finish while the window still exists.
        clock().runAll();
        // Objects given to deleteLater() are deleted when this event is delivered. No event loop
        // runs here, so it is delivered by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The screen shown at 700 × 890 as a window of its own.
    OnboardingViewController* showScreen()
    {
        screen = new OnboardingViewController(&window);
        window.resize(700, 890);
        // Pages are as wide as the screen, so page 1 starts at 700 and page 2 at 1400.
        screen->resize(700, 890);
        window.show();
        return screen;
    }
    void scrollTo(double x) { screen->onboardPager->containerView->setContentOffset(QPointF(x, 0)); }
    // Valid only once the pager has built its content, since the overlay does not exist before
    // that.
    OnboardOverlay& overlay() { return *screen->onboardPager->overlay; }

    QWidget window;
    OnboardingViewController* screen = nullptr;
    QStringList lines;
    QtMessageHandler previousHandler = nullptr;
    // The program's own lines are captured too.
    testing_support::ProgramLogLines programLogLines;
};

TEST_F(OnboardingTest, ThreePagesWithTheirPicturesTextsAndColour)
{
    showScreen();
    OnboardPager* pager = screen->onboardPager;
    ASSERT_EQ(pager->pageCount, 3);
    ASSERT_EQ(pager->pages.size(), 3);
    EXPECT_EQ(pager->style, OnboardStyle::light);
    EXPECT_EQ(pager->geometry(), QRect(0, 0, 700, 890));
    const QStringList titles{"WELCOME!", "REFLECT!", "MIRROR!"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        OnboardPage* page = pager->pages[i];
        EXPECT_EQ(page->title->text(), titles[i]);
        EXPECT_EQ(page->subTitle->text(), screen->subTitleArray[i]);
        EXPECT_EQ(page->title->palette().color(QPalette::WindowText), QColor(Qt::white));
        // The generated pictures are resources of the program.
        EXPECT_FALSE(page->imageView->image().isNull()) << OnboardingViewController::pictureName(i).toStdString();
        EXPECT_EQ(page->geometry(), QRect(700 * i, 0, 700, 890));
    }
    EXPECT_EQ(OnboardingViewController::pictureName(2), "onboarding2.jpg");
    const QColor grey = QColor::fromRgbF(0.1326085f, 0.1326085f, 0.1326085f);
    EXPECT_EQ(pager->backgroundColor().rgb(), grey.rgb());
    // 1000/700 lies between pages 1 and 2, so the colour is the result of a blend. Mixing equal
    // colours must not change them.
    scrollTo(1000);
    EXPECT_EQ(pager->backgroundColor().rgb(), grey.rgb()) << "every page has the same colour";
}

TEST_F(OnboardingTest, OverlayTitlesFollowTheRoundedPosition)
{
    showScreen();
    struct Row {
        double offset;
        int dot;
        int tag;
        const char* continueTitle;
        bool skipShown;
    };
    // Dot and titles follow the rounded position, while the tag follows the page cut down to a
    // whole number. At 1050 the position is 1.5, so the dot is 2 and the tag 1. The last row goes
    // back from 1400 to 1000 to show that the skip button and the CONTINUE title return.
    const Row rows[] = {
        {0, 0, 0, "CONTINUE", true},         {349, 0, 0, "CONTINUE", true},  {350, 1, 0, "CONTINUE", true},
        {700, 1, 1, "CONTINUE", true},       {1049, 1, 1, "CONTINUE", true},
        // Half way from the second page to the third: already the third's titles.
        {1050, 2, 1, "GET STARTED!", false}, {1400, 2, 2, "GET STARTED!", false},
        {1000, 1, 1, "CONTINUE", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.offset);
        scrollTo(row.offset);
        EXPECT_EQ(overlay().pageControl->currentPage(), row.dot);
        // The page the continue button treats as current.
        EXPECT_EQ(ViewHelpers::viewTag(overlay().continueButton), row.tag);
        EXPECT_EQ(overlay().continueButton->text(), row.continueTitle);
        EXPECT_EQ(overlay().skipButton->text(), "SKIP");
        // isHidden() reports whether the button itself was hidden, so the answer does not depend
        // on the window being on screen.
        EXPECT_EQ(!overlay().skipButton->isHidden(), row.skipShown);
    }
}

TEST_F(OnboardingTest, SkipJumpsToTheLastPageWithoutEnding)
{
    showScreen();
    int done = 0;
    screen->onDone = [&] { ++done; };
    QTest::mouseClick(overlay().skipButton, Qt::LeftButton);
    // Skip scrolls with an animation. The titles checked below change through that scrolling, like
    // after a drag.
    clock().advance(1.0);
    EXPECT_EQ(screen->onboardPager->containerView->contentOffset(), QPointF(1400, 0));
    EXPECT_EQ(done, 0);
    EXPECT_TRUE(lines.contains("handleSkip"));
    EXPECT_EQ(overlay().continueButton->text(), "GET STARTED!");
    EXPECT_TRUE(overlay().skipButton->isHidden());
}

TEST_F(OnboardingTest, ContinueStepsOnAndEndsOnlyOnTheLastPage)
{
    showScreen();
    int done = 0;
    screen->onDone = [&] { ++done; };
    QTest::mouseClick(overlay().continueButton, Qt::LeftButton);
    clock().advance(1.0);
    EXPECT_EQ(screen->onboardPager->containerView->contentOffset(), QPointF(700, 0));
    EXPECT_EQ(done, 0);
    QTest::mouseClick(overlay().continueButton, Qt::LeftButton);
    clock().advance(1.0);
    EXPECT_EQ(screen->onboardPager->containerView->contentOffset(), QPointF(1400, 0));
    EXPECT_EQ(done, 0);
    // The second press reached the last page but did not end the introduction. That takes a
    // further press made while page 2 is current.
    EXPECT_FALSE(lines.contains("START APP *************"));

    QTest::mouseClick(overlay().continueButton, Qt::LeftButton);
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(lines.contains("START APP *************"));
    // Pressed again before the screen is gone: still one end.
    screen->handleContinue(overlay().continueButton);
    clock().runAll();
    EXPECT_EQ(done, 1);
}

TEST_F(OnboardingTest, ContinueDuringTheScrollToTheLastPageDoesNotEnd)
{
    showScreen();
    int done = 0;
    screen->onDone = [&] { ++done; };
    // 1200/700 is about 1.71: rounded it is page 2, which sets the title, but cut down it is page
    // 1, which the button goes by. The press therefore scrolls on to 1400 instead of ending.
    scrollTo(1200);  // on the way to the last page, titles already "GET STARTED!"
    ASSERT_EQ(overlay().continueButton->text(), "GET STARTED!");
    QTest::mouseClick(overlay().continueButton, Qt::LeftButton);
    clock().advance(1.0);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(screen->onboardPager->containerView->contentOffset(), QPointF(1400, 0));
}

TEST_F(OnboardingTest, APagerWithoutWidthOnlyScrolls)
{
    screen = new OnboardingViewController(&window);
    screen->onboardPager->setGeometry(0, 0, 0, 890);
    // Builds the pages and the overlay without showing the window, as handleContinue() is given
    // the overlay's button.
    screen->onboardPager->layoutIfNeeded();
    ASSERT_EQ(screen->onboardPager->pageCount, 3);
    int done = 0;
    screen->onDone = [&] { ++done; };
    // Four presses are more than the three pages need. Without a width the current page stays 0,
    // so the last page is not reached and onDone is not called.
    for (int i = 0; i < 4; ++i) {
        screen->handleContinue(overlay().continueButton);
        clock().advance(1.0);
    }
    EXPECT_EQ(done, 0);
    EXPECT_EQ(screen->onboardPager->currentPage(), 0);
}

TEST_F(OnboardingTest, PresentedItIsWalkedThroughAndDismissedBeforeOnDone)
{
    platform::ui::PresentationRecorder recorder(true);
    window.resize(1200, 1000);
    window.show();
    // A QPointer turns null when the screen is deleted, which is how the end of this test sees
    // that the screen is gone.
    QPointer<OnboardingViewController> shown = new OnboardingViewController;
    int done = 0;
    // Starts at −1 so that a callback that did not run differs from one that ran before any
    // dismissal, which would give 0.
    int dismissalsSeenByDone = -1;
    shown->onDone = [&] {
        ++done;
        dismissalsSeenByDone = int(recorder.dismissals.size());
    };
    platform::ui::PresentationOptions options;
    options.preferredContentSize = QSize(700, 890);
    Presenter::present(shown, &window, options);
    clock().runAll();
    ASSERT_TRUE(Presenter::isPresented(shown));
    ASSERT_EQ(shown->size(), QSize(700, 890));
    OnboardOverlay* over = shown->onboardPager->overlay;
    ASSERT_NE(over, nullptr);

    // Page 1 → 2 with a drag across the pages.
    QTest::mousePress(over, Qt::LeftButton, {}, QPoint(600, 400));
    QTest::mouseMove(over, QPoint(560, 400));
    QTest::mouseMove(over, QPoint(200, 400));
    QTest::mouseRelease(over, Qt::LeftButton, {}, QPoint(200, 400));
    clock().advance(1.0);
    EXPECT_EQ(shown->onboardPager->currentPage(), 1);
    EXPECT_EQ(over->continueButton->text(), "CONTINUE");

    // Page 2 → 3 with the arrow key, then the last page's button.
    QTest::keyClick(shown->onboardPager->containerView, Qt::Key_Right);
    clock().advance(1.0);
    EXPECT_EQ(shown->onboardPager->currentPage(), 2);
    EXPECT_EQ(over->pageControl->currentPage(), 2);
    ASSERT_EQ(over->continueButton->text(), "GET STARTED!");
    QTest::mouseClick(over->continueButton, Qt::LeftButton);
    clock().runAll();
    // The screen is deleted through a deferred delete, which needs this call after the animations
    // have run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    ASSERT_EQ(recorder.dismissals.size(), 1);
    EXPECT_EQ(recorder.dismissals[0].className, "OnboardingViewController");
    EXPECT_FALSE(recorder.dismissals[0].animated);
    EXPECT_EQ(done, 1);
    // The dismissal was already on record when onDone ran, so a callback may present something
    // else without the sheet in the way.
    EXPECT_EQ(dismissalsSeenByDone, 1);
    EXPECT_TRUE(shown.isNull());
}

} // namespace

// The arrow keys page on after the user clicked the overlay's buttons, and
// the close button in the corner ends the introduction at any page.
TEST_F(OnboardingTest, ArrowKeysPageOnAfterAClickAndTheCloseButtonEndsItAtAnyPage)
{
    window.resize(1200, 1000);
    window.show();
    QPointer<OnboardingViewController> shown = new OnboardingViewController;
    int done = 0;
    shown->onDone = [&] { ++done; };
    platform::ui::PresentationOptions options;
    options.preferredContentSize = QSize(700, 890);
    Presenter::present(shown, &window, options);
    clock().runAll();
    OnboardOverlay* over = shown->onboardPager->overlay;
    ASSERT_NE(over, nullptr);

    QTest::mouseClick(over->continueButton, Qt::LeftButton);
    clock().advance(1.0);
    ASSERT_EQ(shown->onboardPager->currentPage(), 1);
    // The key goes to whatever holds the focus after the click, as it would for a user. Sending it
    // to the scroll view would hide a button that took the focus and swallowed the arrows.
    QWidget* focus = window.focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, Qt::Key_Right);
    clock().advance(1.0);
    EXPECT_EQ(shown->onboardPager->currentPage(), 2) << "after the click the arrow key went to "
                                                     << focus->metaObject()->className() << " "
                                                     << focus->objectName().toStdString();

    ASSERT_NE(shown->closeButton, nullptr);
    EXPECT_TRUE(shown->closeButton->isVisible());
    EXPECT_EQ(shown->closeButton->accessibleName(), QStringLiteral("Close"));
    // The whole button has to lie inside the screen, not just a corner of it.
    EXPECT_TRUE(shown->rect().contains(shown->closeButton->geometry()));
    // Back to the first page, where the close button ends it as well.
    QTest::keyClick(window.focusWidget(), Qt::Key_Left);
    QTest::keyClick(window.focusWidget(), Qt::Key_Left);
    clock().advance(1.0);
    QTest::mouseClick(shown->closeButton, Qt::LeftButton);
    clock().runAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(done, 1);
    // Either outcome counts as closed: the screen is deleted and the pointer null, or it still
    // exists but is no longer presented.
    EXPECT_FALSE(shown && Presenter::isPresented(shown));
}
