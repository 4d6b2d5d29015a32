// The activity HUD on the virtual clock: its box layout, grace and minimum
// show times, tasks, indicators and the category's teardown with its host.
#include "widgets/feedback/activity/PDLRNActivityView.h"
#include "widgets/feedback/activity/PDLRNActivityViewDelegate.h"
#include "widgets/feedback/activity/RNActivityView.h"
#include "widgets/feedback/activity/RNBarProgressView.h"
#include "widgets/feedback/activity/RNRoundProgressView.h"

#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <cmath>

namespace {

using Hud = PDLRNActivityView;

// Drives Hud, the PDLRNActivityView alias, first as plain layout arithmetic and then as live
// widgets whose fades and timers move when a test advances the virtual clock. The layout tests
// fill a LayoutInput and check the frames that come back, with no widget involved. The fixture
// tests show HUDs over a host widget, either directly or through RNActivityView, which keeps a HUD
// per view. Removed HUDs go through Qt's deferred delete, so a test must call flushDeletes, which
// delivers those events, before it expects a QPointer to be null.
void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

TEST(ActivityHudLayoutTest, SquareBoxWhenItFits)
{
    Hud::LayoutInput in;
    in.bounds = QSizeF(320, 480);
    in.indicator = QSizeF(110, 60); // a total of 150 x 100 with the margins
    in.square = true;
    // The longer side, 150, fits the 320 x 480 bounds, so square raises the height from 100 to
    // 150. Without square the two sides stay independent.
    EXPECT_EQ(Hud::layout(in).size, QSizeF(150, 150));
    in.square = false;
    EXPECT_EQ(Hud::layout(in).size, QSizeF(150, 100));
}

TEST(ActivityHudLayoutTest, StacksIndicatorLabelAndDetailsWithFourPointGaps)
{
    Hud::LayoutInput in;
    in.bounds = QSizeF(320, 480);
    in.indicator = QSizeF(37, 37);
    in.label = QSizeF(1000, 19); // wider than 320 - 4 x 20
    double askedWidth = 0, askedHeight = 0;
    // The details are measured through a callback, because the room left for them depends on the
    // indicator and label above. Here that is 480 - 60 - 4 - 80 = 336 high and 240 wide.
    in.details = [&](double maxWidth, double maxHeight) {
        askedWidth = maxWidth;
        askedHeight = maxHeight;
        return QSizeF(100, 30);
    };
    const Hud::LayoutResult r = Hud::layout(in);
    EXPECT_DOUBLE_EQ(askedWidth, 240);
    EXPECT_DOUBLE_EQ(askedHeight, 480 - (37 + 4 + 19) - 4 - 80);
    EXPECT_DOUBLE_EQ(r.labelFrame.width(), 240);
    // The box is 240 + 2 x 20 = 280 wide, so it starts at (320 - 280) / 2 = 20, and the 20 margin
    // puts the label at 40.
    EXPECT_DOUBLE_EQ(r.labelFrame.left(), 40);
    EXPECT_DOUBLE_EQ(r.labelFrame.top(), r.indicatorFrame.bottom() + 4);
    EXPECT_DOUBLE_EQ(r.detailsFrame.top(), r.labelFrame.bottom() + 4);
    EXPECT_EQ(r.size, QSizeF(240 + 40, 37 + 4 + 19 + 4 + 30 + 40));
    // The frames are in the coordinates of the bounds, not of the box: the height is 134, the box
    // top is 173, and the indicator starts at 193.
    EXPECT_DOUBLE_EQ(r.indicatorFrame.top(), std::round((480 - r.size.height()) / 2) + 20);
}

TEST(ActivityHudLayoutTest, MinSizeAndOffsets)
{
    Hud::LayoutInput in;
    in.bounds = QSizeF(320, 480);
    in.indicator = QSizeF(37, 37);
    in.minSize = QSizeF(200, 50);
    in.xOffset = 10;
    in.yOffset = -5;
    const Hud::LayoutResult r = Hud::layout(in);
    // The minimum applies to the two axes separately: the natural 77 x 77 is widened to 200, while
    // its height already exceeds 50.
    EXPECT_EQ(r.size, QSizeF(200, 77));
    // 141.5 rounds up to 142 and the offset is added after rounding, giving 152. The widened box
    // does not move the indicator off the centre line.
    EXPECT_DOUBLE_EQ(r.indicatorFrame.left(), std::round((320 - 37) / 2.0) + 10);
}

TEST(ActivityHudLayoutTest, OrientationAngles)
{
    bool swap = false;
    EXPECT_DOUBLE_EQ(Hud::orientationAngle(3, &swap), M_PI / 2);
    EXPECT_TRUE(swap);
    EXPECT_DOUBLE_EQ(Hud::orientationAngle(4, &swap), -M_PI / 2);
    EXPECT_TRUE(swap);
    // swap is still true from the call before, so this shows that the function writes false for a
    // half turn and does not just leave the flag alone.
    EXPECT_DOUBLE_EQ(Hud::orientationAngle(2, &swap), M_PI);
    EXPECT_FALSE(swap);
    EXPECT_DOUBLE_EQ(Hud::orientationAngle(1, &swap), 0);
}

class ActivityHudTest : public testing_support::ServicesTest {
protected:
    void SetUp() override
    {
        // The expected box positions in the tests below are worked out from this size.
        host.resize(320, 480);
        host.show();
    }
    QWidget host;
};

TEST_F(ActivityHudTest, ShowFadesInOverThreeTenthsAndBoxIsCentred)
{
    Hud* hud = Hud::showHUDAddedTo(&host, true);
    EXPECT_EQ(hud->geometry(), host.rect());
    EXPECT_LT(hud->alpha(), 1.0);
    // Half of the 0.3 s fade. The next step brings the total to 0.35 s, past its end.
    clock().advance(0.15);
    EXPECT_GT(hud->alpha(), 0.0);
    EXPECT_LT(hud->alpha(), 1.0);
    clock().advance(0.2);
    EXPECT_DOUBLE_EQ(hud->alpha(), 1.0);
    // Spinner 37 x 37 plus margins, centred.
    EXPECT_EQ(hud->size, QSizeF(77, 77));
    // Halves round away from zero: 121.5 becomes 122 and 201.5 becomes 202.
    EXPECT_EQ(hud->boxRect(), QRectF(std::round((320 - 77) / 2.0), std::round((480 - 77) / 2.0), 77, 77));
    // The box is drawn in black at 0.8.
    const QImage grab = hud->grab().toImage();
    // The spinner reaches 18.5 below the centre and the box 38.5, so a point 30 below it hits the
    // bare box colour. An alpha of 0.8 is 0.8 x 255 = 204.
    const QColor middle = grab.pixelColor(hud->boxRect().center().toPoint() + QPoint(0, 30));
    EXPECT_EQ(middle.alpha(), 204);
}

TEST_F(ActivityHudTest, PlainShowWithGraceTimeAppearsAfterTheGraceTime)
{
    Hud* hud = Hud::showHUDAddedTo(&host, false);
    // showHUDAddedTo has already shown the HUD with no grace time set, so it is hidden and shown
    // again to make the new grace time count.
    hud->hide(false);
    hud->graceTime = 1;
    hud->show(false);
    clock().advance(0.99);
    EXPECT_DOUBLE_EQ(hud->alpha(), 0.0);
    EXPECT_TRUE(hud->isGraceTimerPending());
    clock().advance(0.02);
    EXPECT_DOUBLE_EQ(hud->alpha(), 1.0);
}

TEST_F(ActivityHudTest, HideBeforeTheGraceTimeKeepsTheHudHidden)
{
    Hud hud(host.rect(), &host);
    hud.graceTime = 1;
    hud.show(true);
    clock().advance(0.5);
    hud.hide(true);
    // The hide was asked to animate, yet it finishes at once, since nothing is visible to fade.
    EXPECT_TRUE(hud.isFinished);
    // Goes well past the moment the grace time would have ended, to prove that the HUD does not
    // appear late.
    clock().advance(2.0);
    EXPECT_DOUBLE_EQ(hud.alpha(), 0.0);
}

TEST_F(ActivityHudTest, TaskEndingBeforeTheGraceTimeNeverShowsTheHud)
{
    Hud hud(host.rect(), &host);
    hud.graceTime = 1;
    bool ran = false;
    int completions = 0;
    hud.showAnimated(true, [&] { ran = true; }, nullptr, [&] { ++completions; });
    // The flag is still set when showAnimated returns. runPending then carries the task to its end
    // with no advance of the clock, so the one second of grace never runs out.
    EXPECT_TRUE(hud.taskInProgress);
    clock().runPending();
    EXPECT_TRUE(ran);
    EXPECT_FALSE(hud.taskInProgress);
    EXPECT_TRUE(hud.isFinished);
    EXPECT_EQ(completions, 1);
    clock().advance(2.0);
    EXPECT_DOUBLE_EQ(hud.alpha(), 0.0);
}

TEST_F(ActivityHudTest, MinimumShowTimeHoldsTheHudBeforeItFades)
{
    Hud hud(host.rect(), &host);
    hud.minShowTime = 2;
    hud.show(false);
    clock().advance(1.0);
    hud.hide(true);
    // Shown at 0 and hidden at 1.0, the HUD is held until 2.0. It is still opaque at 1.99, fading
    // at 2.09 and gone by 2.39.
    EXPECT_TRUE(hud.isMinShowTimerPending());
    clock().advance(0.99);
    EXPECT_DOUBLE_EQ(hud.alpha(), 1.0);
    clock().advance(0.1);
    EXPECT_LT(hud.alpha(), 1.0);
    // isFinished stays false through the hold and the fade, and turns true when the fade ends.
    EXPECT_FALSE(hud.isFinished);
    clock().advance(0.3);
    EXPECT_TRUE(hud.isFinished);
    EXPECT_DOUBLE_EQ(hud.alpha(), 0.0);
}

// Being a QObject as well as the delegate interface, one instance can be passed for both arguments
// of setDelegate.
class CountingDelegate : public QObject, public PDLRNActivityViewDelegate {
public:
    void hudWasHidden(PDLRNActivityView*) override { ++hidden; }
    int hidden = 0;
};

TEST_F(ActivityHudTest, HideOfANeverShownHudCompletesAtOnce)
{
    Hud hud(host.rect(), &host);
    CountingDelegate delegate;
    hud.setDelegate(&delegate, &delegate);
    int completions = 0;
    hud.completionBlock = [&] { ++completions; };
    hud.hide(true);
    EXPECT_TRUE(hud.isFinished);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(delegate.hidden, 1);
    // The block is emptied once it has run, so a second hide cannot call it again.
    EXPECT_FALSE(hud.completionBlock);
}

TEST_F(ActivityHudTest, IndicatorsFollowTheMode)
{
    Hud hud(host.rect(), &host);
    EXPECT_NE(hud.indicator(), nullptr); // the spinner
    hud.setMode(3);
    auto* ring = dynamic_cast<RNRoundProgressView*>(hud.indicator());
    ASSERT_TRUE(ring);
    EXPECT_TRUE(ring->isAnnular());
    hud.setMode(1);
    EXPECT_EQ(hud.indicator(), ring); // the ring look stays
    EXPECT_TRUE(ring->isAnnular());
    hud.setProgress(0.4f);
    EXPECT_FLOAT_EQ(ring->progress(), 0.4f);

    hud.setMode(2);
    QWidget* firstBar = hud.indicator();
    ASSERT_TRUE(dynamic_cast<RNBarProgressView*>(firstBar));
    hud.setMode(2);
    // firstBar serves as an address to compare and must not be dereferenced here: setting the same
    // mode again has replaced the bar.
    EXPECT_NE(hud.indicator(), firstBar);

    auto* custom = new QLabel(QStringLiteral("custom"));
    custom->resize(50, 20);
    hud.setCustomView(custom);
    hud.setMode(4);
    EXPECT_EQ(hud.indicator(), custom);
    hud.setMode(5);
    EXPECT_EQ(hud.indicator(), nullptr);
    hud.setLabelText(QStringLiteral("Loading"));
    // With no indicator there is no 4 point gap either, so the height is one line of text plus the
    // two 20 margins.
    EXPECT_EQ(hud.size.height(), std::ceil(QFontMetricsF(hud.labelFont()).height()) + 40);
    // The test frees the custom view itself, at a point where mode 5 no longer uses it as the
    // indicator.
    delete custom;
}

TEST_F(ActivityHudTest, HudForViewFindsTheLastAddedAndHideAllHidesEach)
{
    Hud* first = Hud::showHUDAddedTo(&host, false);
    Hud* second = Hud::showHUDAddedTo(&host, false);
    EXPECT_EQ(Hud::HUDForView(&host), second);
    EXPECT_EQ(Hud::allHUDsForView(&host), (QList<Hud*>{first, second}));
    QPointer<Hud> a(first), b(second);
    EXPECT_EQ(Hud::hideAllHUDsForView(&host, false), 2);
    flushDeletes();
    EXPECT_TRUE(a.isNull());
    EXPECT_TRUE(b.isNull());
    EXPECT_FALSE(Hud::hideHUDForView(&host, false));
}

TEST_F(ActivityHudTest, CategoryShowsAndHidesAndBuildsANewHudNextTime)
{
    RNActivityView::showActivityViewWithLabel(&host, QStringLiteral("Loading"), QStringLiteral("photos"));
    QPointer<Hud> hud = RNActivityView::rn_activityView(&host);
    ASSERT_TRUE(hud);
    EXPECT_FALSE(hud->dimBackground);
    EXPECT_EQ(hud->labelText(), "Loading");
    clock().advance(0.4);
    EXPECT_DOUBLE_EQ(hud->alpha(), 1.0);
    RNActivityView::hideActivityView(&host);
    clock().advance(0.4);
    flushDeletes();
    EXPECT_TRUE(hud.isNull());
    EXPECT_EQ(RNActivityView::rn_activityView(&host), nullptr);

    RNActivityView::showActivityViewWithMode(&host, 2, QStringLiteral("Working"), QString(), [] {}, true);
    // The new HUD does not take over the state of the previous one, whose dimBackground was false.
    EXPECT_TRUE(RNActivityView::rn_activityView(&host)->dimBackground);
}

TEST_F(ActivityHudTest, TeardownRemovesTheHudWithItsHostWhateverTheNumberOfInstallations)
{
    for (int installations : {1, 2, 3, 4}) {
        SCOPED_TRACE(installations);
        QWidget parent;
        auto* child = new QWidget(&parent);
        child->resize(200, 200);
        parent.show();
        // Runs installations - 1 complete show and hide rounds first, so for 3 the HUD under test
        // is the third one on this child.
        for (int i = 1; i < installations; ++i) {
            RNActivityView::showActivityView(child);
            clock().advance(0.4);
            RNActivityView::hideActivityView(child);
            clock().advance(0.4);
            flushDeletes();
        }
        RNActivityView::showActivityView(child);
        QPointer<Hud> hud = RNActivityView::rn_activityView(child);
        ASSERT_TRUE(hud);
        // Taking the child out of its parent is the teardown. The child itself lives on, but its
        // HUD must go.
        child->setParent(nullptr);
        flushDeletes();
        EXPECT_TRUE(hud.isNull());
        EXPECT_EQ(RNActivityView::rn_activityView(child), nullptr);
        // A pending delayed hide aimed at the old HUD is harmless.
        clock().advance(1.0);
        // After setParent(nullptr) no parent owns the child, so it has to be deleted by hand.
        delete child;
    }
}

TEST_F(ActivityHudTest, HudGoesWithItsHost)
{
    auto* child = new QWidget(&host);
    RNActivityView::showActivityView(child);
    RNActivityView::hideActivityViewWithAfterDelay(child, 1.0);
    QPointer<Hud> hud = RNActivityView::rn_activityView(child);
    ASSERT_TRUE(hud);
    delete child;
    // No flushDeletes is needed here, as the HUD is destroyed together with its host and not by a
    // deferred delete.
    EXPECT_TRUE(hud.isNull());
    clock().advance(2.0); // the delayed hide finds nothing
}

TEST_F(ActivityHudTest, DestroyActivityViewCancelsPendingHides)
{
    RNActivityView::showActivityView(&host);
    QPointer<Hud> hud = RNActivityView::rn_activityView(&host);
    RNActivityView::hideActivityViewWithAfterDelay(&host, 1.0);
    RNActivityView::destroyActivityView(&host);
    // The view forgets its HUD at once, while the object itself may live until the deferred
    // deletes are flushed.
    EXPECT_EQ(RNActivityView::rn_activityView(&host), nullptr);
    clock().advance(2.0);
    flushDeletes();
    EXPECT_TRUE(hud.isNull());
    // The next show builds a fresh HUD.
    RNActivityView::showActivityView(&host);
    EXPECT_NE(RNActivityView::rn_activityView(&host), nullptr);
}

} // namespace
