// The progress HUD on the virtual clock: grace time, minimum show time, show
// during the hide animation, removal on hide; indicators by mode; the bezel's
// layout and the gaps of its stack.
#include "widgets/feedback/helpers/ActivityIndicatorView.h"
#include "widgets/feedback/hud/BarProgressView.h"
#include "widgets/feedback/hud/PDLProgressHUD.h"
#include "widgets/feedback/hud/PDLProgressHUDDelegate.h"
#include "widgets/feedback/hud/ProgressHUDBackgroundView.h"
#include "widgets/feedback/hud/ProgressHUDMessages.h"
#include "widgets/feedback/hud/ProgressHUDRoundedButton.h"
#include "widgets/feedback/hud/RoundProgressView.h"

#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>

namespace {

// Runs PDLProgressHUD through its life on the virtual clock and checks its alphas, timers,
// indicators and bezel geometry at chosen moments. The fixture's makeHud puts a HUD on a shared
// 800 x 600 screen and wires its completion block and delegate to counters, so a test can tell
// that a hide ended once, late or not at all. Removal is checked through removed, which flushes
// deferred deletes first. Tests that read a HUD after its hide create it with removeOnHide false.
// Some tests also cover finding the topmost HUD, polling a progress object and the button's size.
class CountingDelegate : public PDLProgressHUDDelegate {
public:
    void hudDidHide(PDLProgressHUD* hud) override
    {
        ++calls;
        last = hud;
    }
    int calls = 0;
    // Meant for comparing addresses, since a HUD that removes itself may be gone soon after the
    // callback.
    PDLProgressHUD* last = nullptr;
};

class HudTest : public testing_support::ServicesTest {
protected:
    HudTest()
    {
        screen.resize(800, 600);
        screen.show();
    }

    // HUDs made here in one test share the same counters, so a test with two HUDs must reckon with
    // counts left by the first. The parent, screen, deletes those that are still in place at the
    // end.
    PDLProgressHUD* makeHud(bool removeOnHide = true)
    {
        auto* hud = new PDLProgressHUD(screen.rect(), &screen);
        hud->removeFromSuperViewOnHide = removeOnHide;
        hud->completionBlock = [this] { ++completions; };
        hud->delegate = delegate;
        return hud;
    }
    static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    // A HUD counts as removed when it has been deleted or merely detached from screen. The flush
    // comes first so that a deletion already posted takes effect before the pointer is read.
    bool removed(const QPointer<PDLProgressHUD>& hud)
    {
        flushDeletes();
        return !hud || hud->parentWidget() != &screen;
    }

    QWidget screen;
    int completions = 0;
    std::shared_ptr<CountingDelegate> delegate = std::make_shared<CountingDelegate>();
};

TEST_F(HudTest, GraceTimeDelaysTheShow)
{
    QPointer<PDLProgressHUD> hud = makeHud();
    hud->graceTime = 1.0;
    hud->show(true);
    EXPECT_DOUBLE_EQ(hud->alpha(), 0);
    EXPECT_FALSE(hud->isFinished);
    clock().advance(0.9);
    EXPECT_DOUBLE_EQ(hud->alpha(), 0);
    clock().advance(0.1);
    // The HUD's own alpha jumps to 1 when the grace time ends. The fade is in the bezel, which
    // needs another 0.3 s.
    EXPECT_DOUBLE_EQ(hud->alpha(), 1);
    ASSERT_TRUE(hud->showStarted.has_value());
    // The start is the moment the HUD appeared, 1.0, and not the call to show at 0, so the grace
    // time does not use up the minimum show time.
    EXPECT_DOUBLE_EQ(*hud->showStarted, 1.0);
    clock().advance(0.3);
    EXPECT_DOUBLE_EQ(hud->bezelAlpha(), 1);
}

TEST_F(HudTest, HideDuringGraceTimeNeverShowsAndFinishesAtOnce)
{
    QPointer<PDLProgressHUD> hud = makeHud();
    hud->graceTime = 1.0;
    hud->show(true);
    clock().advance(0.5);
    hud->hide(true);
    // Nothing was visible, so even an animated hide reports its end within the call, without a
    // step of the clock.
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(delegate->calls, 1);
    EXPECT_TRUE(removed(hud));
    clock().advance(2.0); // the grace timer would have fired here
    EXPECT_EQ(completions, 1);
}

TEST_F(HudTest, GraceTimerAfterAHideDoesNothing)
{
    // The HUD is kept after the hide so that its state can still be read once the grace time has
    // passed.
    QPointer<PDLProgressHUD> hud = makeHud(false);
    hud->graceTime = 1.0;
    hud->show(false);
    hud->hide(false);
    clock().advance(1.5);
    EXPECT_DOUBLE_EQ(hud->alpha(), 0);
    EXPECT_FALSE(hud->showStarted.has_value());
}

TEST_F(HudTest, MinimumShowTimeHoldsAHideAndAShowCancelsIt)
{
    QPointer<PDLProgressHUD> hud = makeHud();
    hud->minShowTime = 2.0;
    hud->show(true);
    clock().advance(1.0);
    hud->hide(true);
    EXPECT_TRUE(hud->isMinShowPending());
    // hide sets isFinished straight away, although the HUD stays visible until the minimum time is
    // over. The flag means that a hide was requested, not that the HUD has gone.
    EXPECT_TRUE(hud->isFinished);
    clock().advance(0.99);
    EXPECT_DOUBLE_EQ(hud->alpha(), 1);
    EXPECT_EQ(completions, 0);
    // Shown at 0 and hidden at 1.0, the HUD starts to fade at exactly 2.0, and the completion
    // comes with the end of the fade at 2.3.
    clock().advance(0.01);
    EXPECT_TRUE(hud->isAnimatingOut());
    clock().advance(0.3);
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(removed(hud));

    QPointer<PDLProgressHUD> again = makeHud();
    again->minShowTime = 2.0;
    again->show(true);
    clock().advance(1.0);
    again->hide(true);
    clock().advance(0.5);
    // Showing again during the hold drops the pending hide. Without that, the timer would take the
    // HUD away 0.5 s later.
    again->show(true);
    EXPECT_FALSE(again->isMinShowPending());
    clock().advance(5.0);
    EXPECT_DOUBLE_EQ(again->alpha(), 1);
    // This one completion belongs to the first HUD; the cancelled hide of the second reports
    // nothing.
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(removed(again));
}

TEST_F(HudTest, HideAfterTheMinimumShowTimeIsImmediate)
{
    QPointer<PDLProgressHUD> hud = makeHud();
    hud->minShowTime = 2.0;
    hud->show(true);
    clock().advance(2.5);
    hud->hide(false);
    EXPECT_DOUBLE_EQ(hud->bezelAlpha(), 0);
    // The unanimated hide takes the bezel to 0 but the background reads 1, so backgroundAlpha does
    // not tell whether a HUD is hidden.
    EXPECT_DOUBLE_EQ(hud->backgroundAlpha(), 1);
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(removed(hud));
}

TEST_F(HudTest, ShowDuringTheHideAnimationKeepsTheHud)
{
    QPointer<PDLProgressHUD> hud = makeHud();
    hud->show(true);
    clock().advance(0.3);
    hud->hide(true);
    clock().advance(0.1);
    EXPECT_TRUE(hud->isAnimatingOut());
    hud->show(true);
    // The interrupted hide reports its end without hiding or removing.
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(delegate->calls, 1);
    EXPECT_DOUBLE_EQ(hud->alpha(), 1);
    clock().advance(1.0);
    // removeFromSuperViewOnHide is true here, so a completed hide would have removed the HUD. The
    // old animation must not finish later on top of the new show.
    EXPECT_FALSE(removed(hud));
    EXPECT_DOUBLE_EQ(hud->bezelAlpha(), 1);
    EXPECT_EQ(completions, 1);
}

TEST_F(HudTest, HideOfANeverShownHudFinishesAndRemoves)
{
    QPointer<PDLProgressHUD> hud = makeHud();
    hud->hide(true);
    // A hide without a show still runs the whole ending: the completion, the delegate and the
    // removal, each once.
    EXPECT_DOUBLE_EQ(hud->alpha(), 0);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(delegate->calls, 1);
    EXPECT_EQ(delegate->last, hud.data());
    EXPECT_TRUE(removed(hud));
}

TEST_F(HudTest, ZoomAnimationsStartSmallAndLeaveLarge)
{
    PDLProgressHUD* hud = makeHud(false);
    hud->animationType = HudAnimation::zoom;
    hud->show(true);
    // zoom grows the bezel from half size to full size in 0.3 s, and the hide shrinks it back to
    // half while the HUD fades out.
    EXPECT_DOUBLE_EQ(hud->bezelScale(), 0.5);
    clock().advance(0.3);
    EXPECT_DOUBLE_EQ(hud->bezelScale(), 1.0);
    hud->hide(true);
    clock().advance(0.3);
    EXPECT_DOUBLE_EQ(hud->bezelScale(), 0.5); // zoom leaves as zoomOut
    EXPECT_DOUBLE_EQ(hud->alpha(), 0);
}

TEST_F(HudTest, IndicatorFollowsTheMode)
{
    PDLProgressHUD* hud = makeHud(false);
    EXPECT_NE(qobject_cast<feedback_detail::ActivityIndicatorView*>(hud->indicator()), nullptr);
    // Set while the spinner is showing, which has no progress to display. The HUD keeps the value
    // and hands it to the round view it creates next.
    hud->setProgress(0.5f);
    hud->setMode(HudMode::determinate);
    auto* round = qobject_cast<RoundProgressView*>(hud->indicator());
    ASSERT_NE(round, nullptr);
    EXPECT_FLOAT_EQ(round->progress(), 0.5f);
    // A round view made on its own is red with a faint background, so these colours come from the
    // HUD.
    EXPECT_EQ(round->progressTintColor(), QColor(Qt::white));
    EXPECT_EQ(round->backgroundTintColor().alpha(), 0);
    hud->updateIndicators();
    // Unlike the bar below, a round view that already fits the mode is reused.
    EXPECT_EQ(hud->indicator(), round);

    hud->setMode(HudMode::determinateHorizontalBar);
    QWidget* bar = hud->indicator();
    EXPECT_NE(qobject_cast<BarProgressView*>(bar), nullptr);
    hud->updateIndicators();
    EXPECT_NE(hud->indicator(), bar); // the bar is made anew every time

    hud->setMode(HudMode::customView); // no custom view yet: the bar stays
    EXPECT_NE(qobject_cast<BarProgressView*>(hud->indicator()), nullptr);
    auto* custom = new QWidget;
    custom->resize(30, 30);
    hud->setCustomView(custom);
    // The mode was already customView, so supplying the view is enough to swap out the bar, with
    // no second setMode.
    EXPECT_EQ(hud->indicator(), custom);

    hud->setMode(HudMode::text);
    EXPECT_EQ(hud->indicator(), nullptr);

    hud->setContentColor(Qt::green);
    EXPECT_EQ(hud->label->palette().color(QPalette::WindowText), QColor(Qt::green));
    EXPECT_EQ(hud->button->titleColor(), QColor(Qt::green));
}

TEST_F(HudTest, ShowStatusWithAPictureReplacesTheSpinner)
{
    PDLProgressHUD* hud = PDLProgressHUD::present(&screen, true, ProgressHUDMessages::saving);
    EXPECT_TRUE(hud->removeFromSuperViewOnHide);
    hud->showStatus(QStringLiteral("Other"));
    // Text alone changes the label and leaves the mode as it was; a picture is what switches to
    // customView.
    EXPECT_NE(qobject_cast<feedback_detail::ActivityIndicatorView*>(hud->indicator()), nullptr);
    QImage check(48, 48, QImage::Format_ARGB32);
    hud->showStatus(ProgressHUDMessages::videoSaved, check);
    EXPECT_EQ(hud->mode(), HudMode::customView);
    ASSERT_NE(hud->indicator(), nullptr);
    // The picture is 48 x 48, but the indicator has a fixed size of 30 x 30.
    EXPECT_EQ(hud->indicator()->size(), QSize(30, 30));
    EXPECT_EQ(hud->label->text(), QStringLiteral("Video Saved"));
    EXPECT_DOUBLE_EQ(hud->alpha(), 1);
}

TEST_F(HudTest, GapsAppearOnlyBetweenVisibleNeighbours)
{
    PDLProgressHUD* hud = makeHud(false);
    hud->label->setText(QStringLiteral("Saving..."));
    // Entry i is the gap between views i and i + 1, so six views give five entries. The 4 lies
    // between spinner and label; the empty details and the button without an action get none.
    hud->updateConstraints();
    // topSpacer, spinner, label, details, button, bottomSpacer
    EXPECT_EQ(hud->paddingConstants(), (QList<double>{0, 4, 0, 0, 0}));

    hud->setMode(HudMode::text);
    hud->detailsLabel->setText(QStringLiteral("details"));
    hud->updateConstraints();
    // Text mode has no indicator, which leaves five views and four gaps. The 4 now lies between
    // label and details.
    EXPECT_EQ(hud->paddingConstants(), (QList<double>{0, 4, 0, 0}));

    hud->label->setText(QString());
    hud->updateConstraints();
    // With the label empty, the details have no visible neighbour, and no gap is left.
    EXPECT_EQ(hud->paddingConstants(), (QList<double>{0, 0, 0, 0}));
}

TEST_F(HudTest, BezelLayoutKeepsMarginsMinimumSizeAndOffset)
{
    PDLProgressHUD* hud = makeHud(false);
    hud->label->setText(QStringLiteral("Saving..."));
    hud->updateConstraints();
    const QRect centred = hud->bezelView->geometry();
    EXPECT_GE(centred.width(), 130);
    EXPECT_GE(centred.height(), 130);
    // Whole pixel geometry can put the centre off by one, hence the tolerance.
    EXPECT_NEAR(centred.center().x(), 400, 1);
    EXPECT_NEAR(centred.center().y(), 300, 1);
    // The stack is centred vertically between equal spacers.
    EXPECT_NEAR(hud->topSpacer->height(), hud->bottomSpacer->height(), 1);
    EXPECT_GE(hud->topSpacer->height(), 20);

    hud->offset = QPointF(0, PDLProgressHUD::maximumOffset);
    hud->updateConstraints();
    // QRect::bottom() is top + height - 1, so 1 is added to get the real edge. maximumOffset is
    // cut back to the 20 margin, which gives 580.
    EXPECT_EQ(hud->bezelView->geometry().bottom() + 1, 600 - 20);
    EXPECT_NEAR(hud->bezelView->geometry().center().x(), 400, 1);

    hud->offset = QPointF();
    hud->isSquare = true;
    hud->label->setText(QStringLiteral("A much longer status text than before"));
    hud->updateConstraints();
    EXPECT_EQ(hud->bezelView->width(), hud->bezelView->height());

    PDLProgressHUD small(QRect(0, 0, 150, 150));
    small.updateConstraints();
    // The margins win over the minimum size of 130: 150 - 2 x 20 leaves 110.
    EXPECT_EQ(small.bezelView->geometry(), QRect(20, 20, 110, 110));
}

TEST_F(HudTest, TopmostHudIsFoundAndDismissed)
{
    EXPECT_FALSE(PDLProgressHUD::dismiss(&screen, true));
    QPointer<PDLProgressHUD> first = makeHud(false);
    QPointer<PDLProgressHUD> second = makeHud(false);
    first->show(false);
    second->show(false);
    second->hide(false); // finished but kept
    // The search goes by the order of adding and does not skip a finished HUD that is still on the
    // screen.
    EXPECT_EQ(PDLProgressHUD::hudForView(&screen), second.data());
    EXPECT_TRUE(PDLProgressHUD::dismiss(&screen, false));
    // dismiss removes the HUD even though it was made with removeOnHide false.
    EXPECT_TRUE(removed(second));
    EXPECT_EQ(PDLProgressHUD::hudForView(&screen), first.data());
    PDLProgressHUD::dismiss(&screen);
    EXPECT_TRUE(removed(first));
    EXPECT_EQ(PDLProgressHUD::hudForView(&screen), nullptr);
}

TEST_F(HudTest, FollowsItsViewsSizeAndPollsItsProgressObject)
{
    PDLProgressHUD* hud = makeHud(false);
    screen.resize(640, 480);
    EXPECT_EQ(hud->geometry(), QRect(0, 0, 640, 480));

    // A plain value with no change signal, so the HUD can learn of a new fraction only by asking
    // for it.
    struct Fraction : HudProgressObject {
        double value = 0.25;
        double fractionCompleted() const override { return value; }
    };
    auto fraction = std::make_shared<Fraction>();
    hud->setMode(HudMode::annularDeterminate);
    hud->show(false);
    hud->setProgressObject(fraction);
    // Setting the object does not have to update the HUD at once; the polling needs some time on
    // the clock to read it.
    clock().advance(0.1);
    EXPECT_FLOAT_EQ(hud->progress(), 0.25f);
    fraction->value = 0.75;
    clock().advance(0.1);
    EXPECT_FLOAT_EQ(hud->progress(), 0.75f);
    hud->hide(false);
    fraction->value = 1.0;
    clock().advance(0.1);
    EXPECT_FLOAT_EQ(hud->progress(), 0.75f); // the display link stopped with the hide
}

TEST_F(HudTest, RoundedButtonHasNoSizeUntilItHasAnAction)
{
    PDLProgressHUD* hud = makeHud(false);
    hud->button->setText(QStringLiteral("Cancel"));
    EXPECT_EQ(hud->button->sizeHint(), QSize(0, 0));
    // An empty slot is enough: a connection to clicked counts as an action and gives the button
    // its size, the text width plus more than 19.
    QObject::connect(hud->button, &QAbstractButton::clicked, hud, [] {});
    EXPECT_GT(hud->button->sizeHint().width(), QFontMetrics(hud->button->font()).horizontalAdvance("Cancel") + 19);
}

} // namespace
