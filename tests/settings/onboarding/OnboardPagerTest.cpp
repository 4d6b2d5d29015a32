// The onboarding pager over a scripted data source and delegate: how the
// content is built (blank slots, the overlay above the pages), what scrolling
// does (overlay page, fades, background blend, delegate and overlay updates),
// the page dots, drags, the arrow keys, taps through the overlay, and a view
// without width.
#include "settings/onboarding/OnboardDataSource.h"
#include "settings/onboarding/OnboardDelegate.h"
#include "settings/onboarding/OnboardOverlay.h"
#include "settings/onboarding/OnboardPage.h"
#include "settings/onboarding/OnboardPageControl.h"
#include "settings/onboarding/OnboardPager.h"
#include "settings/onboarding/PagingScrollView.h"
#include "support/TestEnvironment.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

// Drives a real pager through its public calls and through mouse, key and wheel events, then reads
// back offsets, alphas, colours and recorded callbacks. The scripted source supplies the content
// and logs what the pager asks for, while the recording delegate logs what the pager reports. A
// pager needs its source assigned and a layout pass before its pages and overlay exist, so the
// tests scroll only after both. Animated movement ends when the test clock is advanced, which
// keeps the results independent of real time.
class ScriptedSource : public OnboardDataSource {
public:
    int count = 3;
    std::set<int> blank;                 // slots without a page
    std::map<int, QColor> colours;       // slots without an entry have none
    bool withOverlay = true;
    bool withBackground = false;
    QList<double> overlayPositions;
    // Each request is logged, also one answered with no colour, so an empty list proves that the
    // pager did not ask at all.
    QList<int> colourRequests;

    std::optional<QColor> pageBackgroundColor(OnboardPager&, int index) override
    {
        colourRequests << index;
        auto it = colours.find(index);
        if (it == colours.end())
            return std::nullopt;
        return it->second;
    }
    int pageCount(OnboardPager&) override { return count; }
    QWidget* backgroundView(OnboardPager&) override
    {
        if (!withBackground)
            return nullptr;
        auto* view = new QWidget;
        view->setObjectName(QStringLiteral("background"));
        return view;
    }
    OnboardPage* page(OnboardPager&, int index) override
    {
        // A blank slot still counts in pageCount(). The null answer tells the pager to build
        // nothing there, not that the pages end.
        if (blank.count(index))
            return nullptr;
        auto* page = new OnboardPage;
        page->title->setText(QStringLiteral("page %1").arg(index));
        return page;
    }
    OnboardOverlay* overlay(OnboardPager&) override { return withOverlay ? new OnboardOverlay : nullptr; }
    void updateOverlay(OnboardPager&, OnboardOverlay&, double position) override { overlayPositions << position; }
};

class RecordingDelegate : public OnboardDelegate {
public:
    QList<int> ended;
    QList<double> scrolled;
    QList<int> tapped;
    void didEndScrolling(OnboardPager&, int page) override { ended << page; }
    void didScroll(OnboardPager&, double position) override { scrolled << position; }
    void didTapPage(OnboardPager&, int page) override { tapped << page; }
};

class OnboardPagerTest : public testing_support::ServicesTest {
protected:
    // A shown pager of 400 × 300 over `source`.
    OnboardPager* makePager(OnboardStyle style = OnboardStyle::light)
    {
        // The width of 400 is the distance from one page to the next, and the offsets in these
        // tests rest on it: page 1 starts at 400 and page 2 at 800.
        window.resize(400, 300);
        pager = new OnboardPager(QRect(0, 0, 400, 300), style, &window);
        pager->setDelegate(&delegate);
        pager->setDataSource(&source);
        window.show();
        // Builds the pages and the overlay right here instead of waiting for the event loop, so a
        // test can use pager->pages and pager->overlay as soon as this helper returns.
        pager->layoutIfNeeded();
        return pager;
    }
    // Sets the offset in one step, without a drag or an animation. The pager updates its fades,
    // colours and callbacks from this too, but reports no end of scrolling.
    void scrollTo(double x) { pager->containerView->setContentOffset(QPointF(x, 0)); }

    // Parent of the pager, which is deleted with it. Members are destroyed in reverse order, so
    // the source and the delegate are gone by then.
    QWidget window;
    ScriptedSource source;
    RecordingDelegate delegate;
    OnboardPager* pager = nullptr;
};

TEST_F(OnboardPagerTest, AssigningTheSourceTakesTheFirstColourAndBuildsAtTheNextLayout)
{
    source.colours = {{0, QColor(10, 20, 30)}};
    auto* p = new OnboardPager(QRect(0, 0, 400, 300), OnboardStyle::dark, &window);
    p->setDataSource(&source);
    // The colour is there before any layout, while the page list is still empty. dataSourceSet
    // marks the build as pending until layoutIfNeeded() clears it.
    EXPECT_EQ(p->backgroundColor(), QColor(10, 20, 30));
    EXPECT_TRUE(p->dataSourceSet);
    EXPECT_TRUE(p->pages.isEmpty());
    p->layoutIfNeeded();
    EXPECT_FALSE(p->dataSourceSet);
    EXPECT_EQ(p->pages.size(), 3);
    // The dark style draws black text.
    EXPECT_EQ(p->pages[0]->title->palette().color(QPalette::WindowText), QColor(Qt::black));

    // A second assignment rebuilds in place of the old content.
    p->setDataSource(&source);
    p->layoutIfNeeded();
    EXPECT_EQ(p->pages.size(), 3);
    // This search goes through the whole subtree, so old pages that were merely hidden or still
    // waiting for deletion would be counted too and give 6 instead of 3.
    EXPECT_EQ(p->containerView->contentView()->findChildren<OnboardPage*>().size(), 3);
    EXPECT_EQ(p->findChildren<OnboardOverlay*>().size(), 1);
}

TEST_F(OnboardPagerTest, TheBackgroundViewLiesBehindThePagesAndTheOverlayAboveThem)
{
    source.withBackground = true;
    makePager();
    // Qt keeps child widgets in stacking order, the lowest first, so positions in this list stand
    // for what covers what.
    const QList<QWidget*> stack = pager->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_EQ(stack.size(), 3);
    EXPECT_EQ(stack.first()->objectName(), "background");
    EXPECT_EQ(stack.first()->geometry(), QRect(0, 0, 400, 300));
    EXPECT_EQ(stack.at(1), pager->containerView);
    EXPECT_EQ(stack.last(), pager->overlay.data());
    // Built again, the old background goes.
    pager->setDataSource(&source);
    pager->layoutIfNeeded();
    EXPECT_EQ(pager->findChildren<QWidget*>(QStringLiteral("background"), Qt::FindDirectChildrenOnly).size(), 1);
}

TEST_F(OnboardPagerTest, ABlankSlotKeepsItsWidth)
{
    source.count = 4;
    source.blank = {1};
    makePager();
    ASSERT_EQ(pager->pageCount, 4);
    // The list holds built pages only, so its index is not the slot number. With slot 1 blank,
    // pages[1] belongs to slot 2 and starts at 2 × 400 = 800, and the content is still 4 × 400 =
    // 1600 wide.
    ASSERT_EQ(pager->pages.size(), 3);
    EXPECT_EQ(pager->pages[0]->geometry(), QRect(0, 0, 400, 300));
    EXPECT_EQ(pager->pages[1]->geometry(), QRect(800, 0, 400, 300));
    EXPECT_EQ(pager->pages[2]->geometry(), QRect(1200, 0, 400, 300));
    EXPECT_EQ(pager->containerView->contentSize(), QSizeF(1600, 300));
    // White text in the light style.
    EXPECT_EQ(pager->pages[1]->title->palette().color(QPalette::WindowText), QColor(Qt::white));
    // The page after the blank slot fades by its own slot.
    scrollTo(800);
    // Slot 2 starts at 800, so its page is fully opaque here. Fading by list index would place it
    // at 400 and give 0. The page of slot 0 is two widths away: 1 − 800/400 = −1.
    EXPECT_DOUBLE_EQ(pager->pages[1]->alpha(), 1.0);
    EXPECT_DOUBLE_EQ(pager->pages[0]->alpha(), -1.0);
}

TEST_F(OnboardPagerTest, ScrollingUpdatesOverlayFadesDelegateAndBackground)
{
    source.colours = {{0, QColor(0, 0, 0)}, {1, QColor(200, 100, 0)}, {2, QColor(0, 0, 200)}};
    makePager();
    ASSERT_TRUE(pager->overlay);
    EXPECT_EQ(pager->overlay->pageControl->numberOfPages(), 3);
    EXPECT_EQ(pager->overlay->parentWidget(), pager);

    scrollTo(100);  // a quarter of the way to page 2
    EXPECT_EQ(pager->overlay->pageControl->currentPage(), 0);
    // Alpha is 1 minus the distance to the page's start in widths: 1 − 100/400 = 0.75, 1 − 300/400
    // = 0.25 and 1 − 700/400 = −0.75. Values below zero are kept, not cut off.
    EXPECT_DOUBLE_EQ(pager->pages[0]->alpha(), 0.75);
    EXPECT_DOUBLE_EQ(pager->pages[1]->alpha(), 0.25);
    EXPECT_DOUBLE_EQ(pager->pages[2]->alpha(), -0.75);
    EXPECT_EQ(delegate.scrolled.last(), 0.25);
    EXPECT_EQ(source.overlayPositions.last(), 0.25);
    // A quarter of the way from (0, 0, 0) to (200, 100, 0).
    EXPECT_EQ(pager->backgroundColor(), QColor(50, 25, 0));

    scrollTo(600);  // exactly half way between pages 2 and 3: the higher one
    EXPECT_EQ(pager->overlay->pageControl->currentPage(), 2);
    // Position 1.5 mixes the colours of pages 1 and 2 in equal parts. Comparing rgb() looks at 8
    // bits per channel, while comparing QColor objects also sees their finer stored components.
    EXPECT_EQ(pager->backgroundColor().rgb(), QColor(100, 50, 100).rgb());

    // On the last page the last blend stays and nothing beyond it is asked.
    source.colourRequests.clear();
    // There is no page 3 to blend with, so the colour from offset 600 stays, although page 2 has
    // the colour (0, 0, 200). Clearing the log first shows that this step asks for nothing.
    scrollTo(800);
    EXPECT_EQ(pager->backgroundColor().rgb(), QColor(100, 50, 100).rgb());
    EXPECT_TRUE(source.colourRequests.isEmpty());
    EXPECT_EQ(pager->currentPage(), 2);
    EXPECT_TRUE(delegate.ended.isEmpty()) << "a change of the offset in code is no deceleration";
}

TEST_F(OnboardPagerTest, APageWithoutAColourKeepsTheBackground)
{
    source.colours = {{0, QColor(0, 0, 0)}, {2, QColor(0, 0, 200)}};
    makePager();
    // Position 0.5 needs the colours of pages 0 and 1. Page 1 has none, so no blend takes place
    // and the colour taken from page 0 at assignment remains.
    scrollTo(200);
    EXPECT_EQ(pager->backgroundColor(), QColor(0, 0, 0));
}

TEST_F(OnboardPagerTest, WithoutFadingEveryPageStaysOpaque)
{
    window.resize(400, 300);
    pager = new OnboardPager(QRect(0, 0, 400, 300), OnboardStyle::light, &window);
    // Set before the source is assigned, so the pages are already built without fading. The
    // missing graphics effect checked below shows that opacity is not merely held at 1.
    pager->fadePages = false;
    pager->setDataSource(&source);
    pager->layoutIfNeeded();
    scrollTo(200);
    for (OnboardPage* page : pager->pages) {
        EXPECT_DOUBLE_EQ(page->alpha(), 1.0);
        EXPECT_EQ(page->graphicsEffect(), nullptr);
    }
}

TEST_F(OnboardPagerTest, PageDotsGoToPagesAndGoToPageStopsAtTheEnd)
{
    makePager();
    OnboardPageControl* dots = pager->overlay->pageControl;
    QTest::mouseClick(dots, Qt::LeftButton, {}, dots->dotCentre(2).toPoint());
    // A click on a dot starts an animated scroll, so the target offset can be checked only after
    // the clock has moved on.
    EXPECT_TRUE(pager->containerView->isAnimating());
    clock().advance(1.0);
    EXPECT_EQ(pager->containerView->contentOffset(), QPointF(800, 0));
    EXPECT_EQ(dots->currentPage(), 2);
    // A click beside the row steps one page back.
    QTest::mouseClick(dots, Qt::LeftButton, {}, QPoint(2, dots->height() / 2));
    // The click at x = 2 lies left of the dots, so the target is relative to the current page:
    // from page 2 back to page 1, offset 400.
    clock().advance(1.0);
    EXPECT_EQ(pager->containerView->contentOffset(), QPointF(400, 0));

    // Valid pages are 0 to 2. An index past the end is ignored rather than moved to the last page,
    // which would have given 800.
    pager->goToPage(3, false);
    EXPECT_EQ(pager->containerView->contentOffset(), QPointF(400, 0));
    pager->goToPage(2, false);
    EXPECT_EQ(pager->containerView->contentOffset(), QPointF(800, 0));
}

TEST_F(OnboardPagerTest, ADragThroughTheOverlaySettlesOnTheNextPage)
{
    makePager();
    // Press on the middle of the overlay, where it has no control.
    QWidget* overlay = pager->overlay;
    ASSERT_FALSE(pager->overlay->hitTest(QPoint(200, 150)));
    QTest::mousePress(overlay, Qt::LeftButton, {}, QPoint(300, 150));
    // The drag starts at this point, not at the press. The content then moves by 250 − 100 = 150,
    // and the 50 points before the start are not made up for.
    QTest::mouseMove(overlay, QPoint(250, 150));  // far enough to start a drag
    QTest::mouseMove(overlay, QPoint(100, 150));
    // The content follows the pointer from where the drag began.
    EXPECT_EQ(pager->containerView->contentOffset(), QPointF(150, 0));
    QTest::mouseRelease(overlay, Qt::LeftButton, {}, QPoint(100, 150));
    // The release only starts the settling. The end is reported when the content comes to rest,
    // here on page 1, because 150 of 400 is far enough to go on.
    EXPECT_TRUE(delegate.ended.isEmpty());
    clock().advance(1.0);
    EXPECT_EQ(pager->containerView->contentOffset(), QPointF(400, 0));
    EXPECT_EQ(delegate.ended, QList<int>{1});
    EXPECT_TRUE(delegate.tapped.isEmpty());
}

TEST_F(OnboardPagerTest, AClickThroughTheOverlayIsATapOnTheShownPage)
{
    makePager();
    scrollTo(400);
    QTest::mouseClick(pager->overlay, Qt::LeftButton, {}, QPoint(200, 150));
    EXPECT_EQ(delegate.tapped, QList<int>{1});
    // A click on a control is the control's.
    QTest::mouseClick(pager->overlay->continueButton, Qt::LeftButton);
    // Still the one tap from before, so the button did not pass its click on to the pages.
    EXPECT_EQ(delegate.tapped.size(), 1);
}

TEST_F(OnboardPagerTest, OnlyShownOpaqueEnabledControlsAreHit)
{
    makePager();
    OnboardOverlay* overlay = pager->overlay;
    // The buttons' geometry is in their parent's coordinates and is used here as overlay
    // coordinates, so this holds as long as the buttons are placed directly in the overlay.
    const QPoint onSkip = overlay->skipButton->geometry().center();
    const QPoint onContinue = overlay->continueButton->geometry().center();
    EXPECT_TRUE(overlay->hitTest(onSkip));
    EXPECT_TRUE(overlay->hitTest(onContinue));
    EXPECT_FALSE(overlay->hitTest(QPoint(200, 150)));

    overlay->skipButton->hide();
    EXPECT_FALSE(overlay->hitTest(onSkip));
    overlay->continueButton->setEnabled(false);
    EXPECT_FALSE(overlay->hitTest(onContinue));
    // Enabled again so that the next miss can come from the opacity alone.
    overlay->continueButton->setEnabled(true);
    auto* fade = new QGraphicsOpacityEffect(overlay->continueButton);
    fade->setOpacity(0.0);
    overlay->continueButton->setGraphicsEffect(fade);
    EXPECT_FALSE(overlay->hitTest(onContinue));

    // A transparent control hands the click to the pages.
    QTest::mouseClick(overlay->continueButton, Qt::LeftButton);
    // The click is sent to the button itself and still arrives as a tap on page 0, the page shown
    // since the start.
    EXPECT_EQ(delegate.tapped, QList<int>{0});
}

TEST_F(OnboardPagerTest, WithoutSwipingOnlyCodeAndTheDotsMoveThePages)
{
    window.resize(400, 300);
    pager = new OnboardPager(QRect(0, 0, 400, 300), OnboardStyle::light, &window);
    // Set before the source, so the content is built with swiping already off. The events below go
    // straight to the scroll view, so the overlay plays no part in the result.
    pager->shouldSwipe = false;
    pager->setDelegate(&delegate);
    pager->setDataSource(&source);
    window.show();
    pager->layoutIfNeeded();
    PagingScrollView* scroll = pager->containerView;
    QTest::mousePress(scroll, Qt::LeftButton, {}, QPoint(300, 150));
    QTest::mouseMove(scroll, QPoint(100, 150));
    QTest::mouseRelease(scroll, Qt::LeftButton, {}, QPoint(100, 150));
    QTest::keyClick(scroll, Qt::Key_Right);
    clock().advance(1.0);
    EXPECT_EQ(scroll->contentOffset(), QPointF(0, 0));
    EXPECT_TRUE(delegate.tapped.isEmpty()) << "a drag is no tap, also where it cannot scroll";

    pager->goToPage(2, true);
    clock().advance(1.0);
    EXPECT_EQ(scroll->contentOffset(), QPointF(800, 0));
}

TEST_F(OnboardPagerTest, ArrowKeysStepOnePageAndEndLikeADrag)
{
    makePager();
    PagingScrollView* scroll = pager->containerView;
    QTest::keyClick(scroll, Qt::Key_Right);
    clock().advance(1.0);
    EXPECT_EQ(scroll->contentOffset(), QPointF(400, 0));
    QTest::keyClick(scroll, Qt::Key_Right);
    QTest::keyClick(scroll, Qt::Key_Right);  // pressed again while moving: still only one page on
    clock().advance(1.0);
    EXPECT_EQ(scroll->contentOffset(), QPointF(800, 0));
    QTest::keyClick(scroll, Qt::Key_Right);  // no page beyond the last
    clock().advance(1.0);
    EXPECT_EQ(scroll->contentOffset(), QPointF(800, 0));
    QTest::keyClick(scroll, Qt::Key_Left);
    clock().advance(1.0);
    EXPECT_EQ(scroll->contentOffset(), QPointF(400, 0));
    // Five key presses give four reports, so presses and ends do not match one to one. Page 2
    // appears twice although the view moved onto it once.
    EXPECT_EQ(delegate.ended, (QList<int>{1, 2, 2, 1}));
}

TEST_F(OnboardPagerTest, ATrackpadSwipeSettlesOnceItPauses)
{
    makePager();
    PagingScrollView* scroll = pager->containerView;
    // Each event moves the content by its pixel delta of 20, so five of them give 100. They are
    // sent to the overlay, which has to pass them on to the pages.
    for (int i = 0; i < 5; ++i) {
        QWheelEvent swipe(QPointF(200, 150), scroll->mapToGlobal(QPointF(200, 150)), QPoint(-20, 0), QPoint(-20, 0),
                          Qt::NoButton, Qt::NoModifier, Qt::ScrollUpdate, false);
        QCoreApplication::sendEvent(pager->overlay, &swipe);
    }
    EXPECT_EQ(scroll->contentOffset(), QPointF(100, 0));
    clock().advance(0.1);
    EXPECT_EQ(scroll->contentOffset(), QPointF(100, 0)) << "still within the pause";
    clock().advance(1.0);
    // 100 of 400 is a quarter of a page, enough to go on to page 1 instead of springing back.
    EXPECT_EQ(scroll->contentOffset(), QPointF(400, 0));
    EXPECT_EQ(delegate.ended, QList<int>{1});
}

TEST_F(OnboardPagerTest, AViewWithoutWidthIsOnPageZero)
{
    window.resize(400, 300);
    pager = new OnboardPager(QRect(0, 0, 0, 300), OnboardStyle::light, &window);
    pager->setDelegate(&delegate);
    pager->setDataSource(&source);
    pager->layoutIfNeeded();
    EXPECT_EQ(pager->pageCount, 3);
    // With a width of 0 the offset cannot be divided into pages, so position and page are reported
    // as 0 whatever the offset is.
    scrollTo(250);
    EXPECT_EQ(pager->currentPage(), 0);
    EXPECT_EQ(delegate.scrolled.last(), 0.0);
    EXPECT_EQ(source.overlayPositions.last(), 0.0);
}

TEST_F(OnboardPagerTest, ANewSizeLaysThePagesOutAgainOnTheSamePage)
{
    makePager();
    scrollTo(400);
    pager->resize(600, 500);
    EXPECT_EQ(pager->pages[2]->geometry(), QRect(1200, 0, 600, 500));
    // The offset is worked out again from the page, not kept: page 1 moves from 400 to 600 with
    // the new width. Keeping 400 would leave the view between two pages.
    EXPECT_EQ(pager->containerView->contentOffset(), QPointF(600, 0));
    EXPECT_EQ(pager->overlay->geometry(), QRect(0, 0, 600, 500));
    EXPECT_EQ(pager->currentPage(), 1);
}

} // namespace
