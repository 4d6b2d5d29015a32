// The toast queue on the virtual clock: order, the pause between toasts,
// durations, dismissals and the four callbacks.
#include "widgets/feedback/toasts/Animator.h"
#include "widgets/feedback/toasts/Drop.h"
#include "widgets/feedback/toasts/Drops.h"
#include "widgets/feedback/toasts/Presenter.h"

#include "support/TestEnvironment.h"

#include <QWidget>

#include <cmath>

namespace {

// Drives the toast queue on a virtual clock and judges it by a log of its callbacks. SetUp() hooks
// the four callbacks so that each appends its name, the toast's title and the virtual time;
// names() then gives the order of events and timeOf() the moment of one of them. A toast with the
// recommended duration takes 0.75 s to show, stays 2 s and hides in 0.25 s, with a 0.5 s pause
// before the next, and the times the tests advance by are chosen around those numbers. The last
// tests need no clock and check the toast record itself.
struct Event {
    QString name;
    QString title;
    double time;
};

class DropsTest : public testing_support::ServicesTest {
protected:
    void SetUp() override
    {
        window.resize(600, 400);
        window.show();
        // The pause between toasts, in seconds, which the tests below measure.
        drops = std::make_unique<Drops>(0.5);
        // Builds one hook per callback. The inner lambda keeps the name pointer, which is fine for
        // string literals, and reads the clock when the callback runs, not when it is installed.
        auto record = [this](const char* name) {
            return [this, name](const Drop& drop) {
                events.append({QString::fromLatin1(name), drop.title, clock().now()});
            };
        };
        drops->willShowDrop = record("willShow");
        drops->didShowDrop = record("didShow");
        drops->willDismissDrop = record("willDismiss");
        drops->didDismissDrop = record("didDismiss");
    }

    // The hooks append to events, which is declared after drops and so would be destroyed before
    // it. Resetting here ends the queue while the log and the window still exist.
    void TearDown() override { drops.reset(); }

    // The log as "callback:title" entries, such as "willShow:A", so that one list comparison
    // checks both order and completeness.
    QStringList names() const
    {
        QStringList out;
        for (const Event& e : events)
            out << e.name + ":" + e.title;
        return out;
    }

    // Time of the first matching event, or -1 if there is none. Tests use a result below 0 to mean
    // "has not happened yet".
    double timeOf(const QString& name, const QString& title) const
    {
        for (const Event& e : events) {
            if (e.name == name && e.title == title)
                return e.time;
        }
        return -1;
    }

    QWidget window;
    std::unique_ptr<Drops> drops;
    QList<Event> events;
};

// Frame-stepped animations end on the first frame at or after their length.
constexpr double kFrameSlack = 0.02;

TEST_F(DropsTest, ShowsToastsOneAfterAnotherInRequestOrderWithTheSharedPause)
{
    drops->presentDrop("A");
    drops->presentDrop("B");
    drops->presentDrop("C");
    // Three toasts of about 3 s and two pauses of 0.5 s end near 10 s, so 20 s leaves room for
    // events that should not come.
    clock().advance(20.0);

    // B's willShow after A's didDismiss also proves that two toasts are never on screen together
    // here.
    EXPECT_EQ(names(), (QStringList{"willShow:A", "didShow:A", "willDismiss:A", "didDismiss:A",
                                    "willShow:B", "didShow:B", "willDismiss:B", "didDismiss:B",
                                    "willShow:C", "didShow:C", "willDismiss:C", "didDismiss:C"}));
    // Shown 0.5 s after the previous one has left the screen.
    EXPECT_NEAR(timeOf("willShow", "B") - timeOf("didDismiss", "A"), 0.5, 1e-9);
    // The pause is a plain wait on the virtual clock, so it is checked to rounding error; the
    // animations below end on a frame and need the slack.
    EXPECT_NEAR(timeOf("willShow", "C") - timeOf("didDismiss", "B"), 0.5, 1e-9);
    // Show animation 0.75 s, hide animation 0.25 s.
    EXPECT_NEAR(timeOf("didShow", "A") - timeOf("willShow", "A"), 0.75, kFrameSlack);
    EXPECT_NEAR(timeOf("didDismiss", "A") - timeOf("willDismiss", "A"), 0.25, kFrameSlack);
    EXPECT_EQ(drops->current(), nullptr);
    EXPECT_TRUE(drops->queue().isEmpty());
}

TEST_F(DropsTest, DurationCountsFromTheEndOfTheShowAnimation)
{
    // expected is the number of seconds from didShow to willDismiss.
    struct Case {
        const char* name;
        Drop::Duration duration;
        double expected;
    };
    // The recommended duration is 2 s, a negative one counts by its absolute value, zero starts
    // the dismissal as soon as the show animation ends, and a bare number converts to seconds.
    const Case cases[] = {
        {"recommended", Drop::Duration::recommended(), 2.0},
        {"minus three seconds", Drop::Duration::seconds(-3), 3.0},
        {"zero", 0.0, 0.0},
        {"plain number", 1.25, 1.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        const QString title = QString::fromLatin1(c.name);
        drops->presentDrop(Drop(title, 1, std::nullopt, 1, std::nullopt, std::nullopt, Drop::Position::top,
                                c.duration));
        // The longest case needs about 0.75 + 3 + 0.25 + 0.5 = 4.5 s, so each case starts with an
        // idle queue.
        clock().advance(10.0);
        EXPECT_NEAR(timeOf("willDismiss", title) - timeOf("didShow", title), c.expected, 1e-9);
    }
}

TEST_F(DropsTest, ToastRequestedDuringThePauseIsShownAtOnce)
{
    drops->presentDrop(Drop("A", 1, std::nullopt, 1, std::nullopt, std::nullopt, Drop::Position::top, 0.0));
    clock().advance(1.05); // shown, dismissed at once, left the screen: now in the pause
    // Together with the check on the elapsed time below, this makes sure the test really is inside
    // the pause. A is gone at about 1.0 s and the pause lasts until about 1.5 s.
    ASSERT_GE(timeOf("didDismiss", "A"), 0);
    const double dismissedAt = timeOf("didDismiss", "A");
    ASSERT_LT(clock().now() - dismissedAt, 0.5);
    drops->presentDrop("B");
    clock().runPending();
    // B carries the current time instead of waiting for dismissedAt + 0.5.
    EXPECT_DOUBLE_EQ(timeOf("willShow", "B"), clock().now());
    clock().advance(10.0);
    // Running on past the end of the pause must not show B a second time.
    EXPECT_EQ(names().count("willShow:B"), 1);
}

TEST_F(DropsTest, DismissCurrentTwiceDismissesOnceAndWithNothingOnScreenDoesNothing)
{
    drops->dismissCurrent();
    clock().advance(1.0);
    EXPECT_TRUE(events.isEmpty());

    // With 100 s to stay, the toast cannot time out during the test, so its dismissal comes from
    // the calls below.
    drops->presentDrop(Drop("A", 1, std::nullopt, 1, std::nullopt, std::nullopt, Drop::Position::top, 100.0));
    clock().advance(1.0);
    drops->dismissCurrent();
    // Arrives while the 0.25 s hide animation is still running, and must not start a second
    // dismissal.
    drops->dismissCurrent();
    clock().advance(1.0);
    // By now the toast has left the screen, so this call finds nothing to dismiss.
    drops->dismissCurrent();
    clock().advance(1.0);
    EXPECT_EQ(names(), (QStringList{"willShow:A", "didShow:A", "willDismiss:A", "didDismiss:A"}));
}

TEST_F(DropsTest, DismissAllForgetsWaitingToastsWithoutCallbacks)
{
    drops->presentDrop("A");
    drops->presentDrop("B");
    drops->presentDrop("C");
    clock().advance(1.0);
    // queue() holds the waiting toasts, B and C; A is on screen and is reached through current().
    ASSERT_EQ(drops->queue().size(), 2);
    drops->dismissAll();
    clock().advance(10.0);
    // A still leaves with both of its dismissal callbacks, while B and C produce no event at all.
    EXPECT_EQ(names(), (QStringList{"willShow:A", "didShow:A", "willDismiss:A", "didDismiss:A"}));
    EXPECT_EQ(drops->current(), nullptr);
}

TEST_F(DropsTest, DragVoidsTheTimerAndItsEndStartsTheFullDurationAgain)
{
    drops->presentDrop("A");
    clock().advance(1.0);
    // Holding a shared pointer keeps the presenter, and with it the animator used below, alive
    // even if the queue lets go of it.
    std::shared_ptr<Presenter> presenter = drops->current();
    ASSERT_TRUE(presenter);
    drops->animatorDragBegan(presenter->animator());
    // The token goes as soon as the drag begins, before any time has passed.
    EXPECT_EQ(drops->autohideToken(), nullptr);
    clock().advance(5.0); // the original 2 s timer fired and did nothing
    EXPECT_LT(timeOf("willDismiss", "A"), 0);
    drops->animatorDragEnded(presenter->animator());
    const double endedAt = clock().now();
    clock().advance(5.0);
    // The wait is the full 2 s, not what was left of it: the drag began at 1.0 s, when the first
    // timer, due at about 2.75 s, had 1.75 s to go.
    EXPECT_NEAR(timeOf("willDismiss", "A") - endedAt, 2.0, 1e-9);
}

TEST_F(DropsTest, DragDuringTheShowAnimationLeavesTheDismissalToTheEndOfTheDrag)
{
    drops->presentDrop("A");
    // 0.3 s falls inside the 0.75 s show animation.
    clock().advance(0.3);
    std::shared_ptr<Presenter> presenter = drops->current();
    ASSERT_TRUE(presenter);
    Animator* animator = presenter->animator();
    // The pan goes through the animator here, so its own handling of the gesture is tested too,
    // not just the queue's drag methods.
    animator->handlePanWithGestureRecognizer({Animator::PanEvent::State::changed, -2, 0});
    clock().advance(5.0);
    EXPECT_GE(timeOf("didShow", "A"), 0.0); // the show animation still finished
    // Undisturbed, the dismissal would have come at about 2.75 s; the clock is now at 5.3 s and
    // the drag still holds it back.
    EXPECT_LT(timeOf("willDismiss", "A"), 0.0);
    animator->handlePanWithGestureRecognizer({Animator::PanEvent::State::ended, -2, 0});
    const double releasedAt = clock().now();
    clock().advance(5.0);
    // Springs back (0.75 s), then the full duration again.
    EXPECT_NEAR(timeOf("willDismiss", "A") - releasedAt, 2.75, 0.02);
}

TEST_F(DropsTest, DismissalRequestedByTheAnimatorOfAWaitingToastRemovesIt)
{
    drops->presentDrop("A");
    drops->presentDrop("B");
    clock().runPending();
    // A has gone on screen, which leaves B as the one waiting toast.
    ASSERT_EQ(drops->queue().size(), 1);
    // The queue is told which toast is meant by its animator, so a request can also concern a
    // toast that is not the current one.
    drops->animatorRequestsDismissal(drops->queue().first()->animator());
    EXPECT_TRUE(drops->queue().isEmpty());
    // A is gone after about 3 s and the pause ends at 3.5 s, so B would have been shown well
    // within this time.
    clock().advance(10.0);
    EXPECT_FALSE(names().contains("willShow:B"));
}

TEST_F(DropsTest, CallbacksRunOnTheMainThread)
{
    bool allOnMain = true;
    int calls = 0;
    // The hook refers to locals of this test, so its toast must be finished before the test
    // returns; A is gone after about 3 of the 5 s advanced below.
    auto check = [&](const Drop&) {
        ++calls;
        allOnMain = allOnMain && platform::Dispatch::isMainThread();
    };
    drops->willShowDrop = drops->didShowDrop = drops->willDismissDrop = drops->didDismissDrop = check;
    drops->presentDrop("A");
    clock().advance(5.0);
    // The flag starts out true, so the count is needed to prove that the hooks ran at all.
    EXPECT_EQ(calls, 4);
    EXPECT_TRUE(allOnMain);
}

TEST(DropRecordTest, FullFormTrimsAndBuildsTheAnnouncementFromTheValuesAsPassed)
{
    // The full form trims both texts, and a subtitle that is blank after trimming counts as no
    // subtitle.
    const Drop drop(" \n Title \t", 2, QStringLiteral("   "), 3);
    EXPECT_EQ(drop.title, "Title");
    EXPECT_FALSE(drop.subtitle.has_value());
    // The announcement joins the untrimmed texts with a comma and a space: one space from the
    // separator and three from the blank subtitle make the four after the comma.
    EXPECT_EQ(drop.accessibility.message, " \n Title \t,    ");
    EXPECT_EQ(drop.titleNumberOfLines, 2);
    EXPECT_EQ(drop.subtitleNumberOfLines, 3);

    const Drop withSubtitle("T", 1, QStringLiteral(" sub "), 1, std::nullopt, std::nullopt, Drop::Position::bottom,
                            Drop::Duration::recommended(), Drop::Accessibility("custom"));
    EXPECT_EQ(withSubtitle.subtitle, QStringLiteral("sub"));
    // An announcement passed by the caller replaces the one built from title and subtitle.
    EXPECT_EQ(withSubtitle.accessibility.message, "custom");
    EXPECT_EQ(withSubtitle.position, Drop::Position::bottom);
}

TEST(DropRecordTest, LiteralFormKeepsTheTextAsWritten)
{
    // This form needs an implicit conversion from a string literal, which calls such as
    // presentDrop("A") rely on too. Unlike the full form, it does not trim.
    const Drop drop = " Saved ";
    EXPECT_EQ(drop.title, " Saved ");
    EXPECT_EQ(drop.accessibility.message, " Saved ");
    EXPECT_EQ(drop.titleNumberOfLines, 1);
    EXPECT_FALSE(drop.subtitle.has_value());
    EXPECT_FALSE(drop.icon.has_value());
    EXPECT_FALSE(drop.action.has_value());
    EXPECT_EQ(drop.position, Drop::Position::top);
    EXPECT_TRUE(drop.duration.isRecommended());
}

TEST(DropRecordTest, DurationsCompareByCaseAndValue)
{
    EXPECT_EQ(Drop::Duration::recommended(), Drop::Duration::recommended());
    EXPECT_EQ(Drop::Duration(2.0), Drop::Duration::seconds(2.0));
    // Both last 2 s, yet they differ: the case counts in a comparison, not just the resulting
    // length.
    EXPECT_FALSE(Drop::Duration::seconds(2.0) == Drop::Duration::recommended());
    EXPECT_DOUBLE_EQ(Drop::Duration::recommended().value(), 2.0);
    EXPECT_DOUBLE_EQ(Drop::Duration::seconds(-3).value(), 3.0);
}

} // namespace
