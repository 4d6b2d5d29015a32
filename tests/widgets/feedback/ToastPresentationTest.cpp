// Putting a toast on screen: the drag thresholds, the spring back, and the
// overlay that lets clicks outside the toast reach the window below.
#include "widgets/feedback/toasts/Animator.h"
#include "widgets/feedback/toasts/AnimatorDelegate.h"
#include "widgets/feedback/toasts/DropView.h"
#include "widgets/feedback/toasts/Drops.h"
#include "widgets/feedback/toasts/PassthroughView.h"
#include "widgets/feedback/toasts/PassthroughWindow.h"
#include "widgets/feedback/toasts/Presenter.h"

#include "support/TestEnvironment.h"

#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <cmath>

namespace {

using PanState = Animator::PanState;
using Position = Drop::Position;

// Each row goes through one dragStep, and its state then goes to releaseDismisses. A toast leaves
// when any one limit is passed: 0.33 of its height less 5, 75 points, or 750 points a second. The
// comparisons are strict, so exactly 75 or 750 stays, and movement away from the toast's edge
// counts for none of them. 20 / 55 is 0.364 and passes, 18 / 55 is 0.327 and does not.
TEST(AnimatorDragTest, ReleaseThresholds)
{
    struct Case {
        const char* name;
        Position position;
        double height;
        double translationY; // raw, y downwards
        double velocityY;
        bool dismisses;
    };
    const Case cases[] = {
        // 80 / 295 is below 0.33, but 80 is beyond the 75-point distance.
        {"300 high, 80 towards the edge", Position::top, 300, -80, -10, true},
        {"300 high, exactly 75", Position::top, 300, -75, -10, false},
        // 20 / 55 is above 0.33.
        {"60 high, 20 towards the edge", Position::top, 60, -20, 0, true},
        {"60 high, 18 towards the edge", Position::top, 60, -18, 0, false},
        {"quick flick over 750 pt/s", Position::top, 300, -10, -751, true},
        {"flick at exactly 750 pt/s", Position::top, 300, -10, -750, false},
        {"bottom toast dragged down 80", Position::bottom, 300, 80, 10, true},
        {"bottom toast dragged up (away)", Position::bottom, 60, -40, -900, false},
        {"top toast dragged down (away)", Position::top, 60, 40, 900, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto step = Animator::dragStep(c.position, c.height, c.translationY, c.velocityY);
        ASSERT_TRUE(step.has_value());
        EXPECT_TRUE(step->state.closing);
        EXPECT_EQ(Animator::releaseDismisses(step->state), c.dismisses);
    }
}

// The share is taken of the height less 5, here 300 - 5 = 295. A raw move of -80 comes out as +80,
// because the step counts movement towards the toast's own edge as positive.
TEST(AnimatorDragTest, ShareOfTheHeightLeavesOutTheBounceOffset)
{
    const auto step = Animator::dragStep(Position::top, 300, -80, 0);
    ASSERT_TRUE(step);
    EXPECT_DOUBLE_EQ(step->state.closePercent, 80.0 / 295.0);
    EXPECT_DOUBLE_EQ(step->state.panTranslationY, 80.0);
    EXPECT_DOUBLE_EQ(step->offset, 80.0);
}

// Pulling a top toast 100 points down moves it only about 25, which matches 100 to the power 0.7.
// The negative sign marks the direction away from the edge.
TEST(AnimatorDragTest, DragAwayFromTheEdgeIsRubberBanded)
{
    const auto step = Animator::dragStep(Position::top, 60, 100, 0);
    ASSERT_TRUE(step);
    EXPECT_NEAR(step->offset, -25.1189, 1e-3);
    EXPECT_FALSE(Animator::releaseDismisses(step->state));
}

// With 5 taken off the height, a view 5 high would divide by zero and one 3 high by -2, so no step
// is returned and callers must check for that. A height of 6 leaves 1 and is accepted.
TEST(AnimatorDragTest, ViewsFivePointsHighOrLessIgnoreDrags)
{
    EXPECT_FALSE(Animator::dragStep(Position::top, 5, -50, -1000).has_value());
    EXPECT_FALSE(Animator::dragStep(Position::bottom, 3, 50, 1000).has_value());
    EXPECT_TRUE(Animator::dragStep(Position::top, 6, -50, -1000).has_value());
}

// The result is the first argument divided by the second with the sign kept, -500 / 50 = -10. A
// second argument of zero or below gives 0.
TEST(AnimatorDragTest, InitialSpringVelocity)
{
    EXPECT_DOUBLE_EQ(Animator::initialSpringVelocity(500, 0), 0.0);
    EXPECT_DOUBLE_EQ(Animator::initialSpringVelocity(500, -50), 0.0);
    EXPECT_DOUBLE_EQ(Animator::initialSpringVelocity(-500, 50), -10.0);
}

class RecordingDelegate : public QObject, public AnimatorDelegate {
public:
    void animatorRequestsDismissal(Animator*) override { calls << "dismiss"; }
    void animatorDragBegan(Animator*) override { calls << "began"; }
    void animatorDragEnded(Animator*) override { calls << "ended"; }
    QStringList calls;
};

class AnimatorWidgetTest : public testing_support::ServicesTest {
protected:
    void SetUp() override
    {
        container.resize(500, 400);
        container.show();
        view = new DropView(Drop("Title"));
        animator = std::make_unique<Animator>(Position::top, &delegate, &delegate);
        animator->attach(AnimationContext{view, &container});
    }
    QWidget container;
    DropView* view = nullptr;
    // Declared before the animator, which is given its address: members are destroyed in reverse
    // order, so the delegate outlives it.
    RecordingDelegate delegate;
    std::unique_ptr<Animator> animator;
};

// The widget's geometry includes the translation, while restGeometry leaves it out. Moved up by
// its full height h, the toast ends at row 5 - h + h - 1 = 4, the row just above its resting top.
TEST_F(AnimatorWidgetTest, AttachPlacesTheToastCentredOffScreenAboveItsPlace)
{
    const QRect rest = view->restGeometry();
    EXPECT_EQ(rest.top(), 5);
    EXPECT_NEAR(rest.left() + rest.width() / 2.0, container.width() / 2.0, 1.0);
    EXPECT_GE(rest.left(), 20);
    EXPECT_DOUBLE_EQ(view->translationY(), -view->height());
    EXPECT_EQ(view->geometry().bottom(), rest.top() - 1);
}

TEST_F(AnimatorWidgetTest, SpringsInThenReleasedShortDragSpringsBackAndReportsTheEnd)
{
    bool finished = false;
    animator->animateIn([&](bool f) { finished = f; });
    clock().advance(0.8);
    EXPECT_TRUE(finished);
    EXPECT_DOUBLE_EQ(view->translationY(), 0.0);
    EXPECT_DOUBLE_EQ(view->alpha(), 1.0);

    // A short, slow drag towards the edge: below every threshold for a toast this high.
    ASSERT_GT(view->height(), 40);
    // With a height of at least 41 the share is at most 10 / 36, about 0.28, and so under 0.33.
    // Two changed events yield one "began", since the first one opens the drag.
    animator->handlePanWithGestureRecognizer({Animator::PanEvent::State::changed, -5, -10});
    EXPECT_DOUBLE_EQ(view->translationY(), -5.0);
    animator->handlePanWithGestureRecognizer({Animator::PanEvent::State::changed, -10, -10});
    animator->handlePanWithGestureRecognizer({Animator::PanEvent::State::ended, -10, -10});
    // The drag state is cleared at the release itself, before the clock runs the spring back.
    EXPECT_EQ(animator->panState, PanState{});
    clock().advance(0.8);
    EXPECT_EQ(delegate.calls, (QStringList{"began", "ended"}));
    EXPECT_DOUBLE_EQ(view->translationY(), 0.0);
}

// Only the speed passes its limit here, 900 against 750. A release that dismisses sends no "ended"
// and leaves the state uncleared, unlike the spring back above.
TEST_F(AnimatorWidgetTest, FlickRequestsDismissalAndKeepsTheDragState)
{
    animator->handlePanWithGestureRecognizer({Animator::PanEvent::State::changed, -10, -900});
    animator->handlePanWithGestureRecognizer({Animator::PanEvent::State::ended, -10, -900});
    EXPECT_EQ(delegate.calls, (QStringList{"began", "dismiss"}));
    EXPECT_TRUE(animator->panState.closing);
}

class OverlayTest : public testing_support::ServicesTest {
protected:
    void SetUp() override
    {
        window.resize(600, 400);
        below = new QPushButton(QStringLiteral("below"), &window);
        below->setGeometry(window.rect());
        QObject::connect(below, &QPushButton::clicked, [this] { ++belowClicks; });
        window.show();
        ASSERT_TRUE(window.windowHandle());
        drops = std::make_unique<Drops>(0.5);
    }
    void TearDown() override { drops.reset(); }

    // Sends the click to the native window rather than to a widget, so Qt's own routing picks the
    // receiver and the overlay has a real chance to block it.
    void click(const QPoint& point) { QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, point); }

    QWidget window;
    QPushButton* below = nullptr;
    int belowClicks = 0;
    std::unique_ptr<Drops> drops;
};

TEST_F(OverlayTest, ClicksOutsideTheToastReachTheWidgetBelowAndOnItReachTheToast)
{
    int taps = 0;
    drops->presentDrop(Drop("Tap me", 1, std::nullopt, 1, std::nullopt, Drop::Action(std::nullopt, [&] { ++taps; }),
                            Position::top, 100.0));
    clock().advance(1.0);
    std::shared_ptr<Presenter> presenter = drops->current();
    ASSERT_TRUE(presenter);
    DropView* view = presenter->view();
    ASSERT_TRUE(view->isVisible());
    const QPoint onToast = view->mapTo(&window, view->rect().center());
    const QPoint outside(300, 300);
    // geometry is in the parent's coordinates, so the window point is mapped there first. Were the
    // point on the toast, the counts below would prove nothing.
    ASSERT_FALSE(view->geometry().contains(view->parentWidget()->mapFrom(&window, outside)));

    click(outside);
    EXPECT_EQ(belowClicks, 1);
    EXPECT_EQ(taps, 0);

    click(onToast);
    EXPECT_EQ(belowClicks, 1);
    EXPECT_EQ(taps, 1);

    // Beside the toast, on its own row, is outside it too.
    click(QPoint(2, onToast.y()));
    EXPECT_EQ(belowClicks, 2);

    // Once the toast has left, the overlay is gone and nothing is blocked.
    drops->dismissCurrent();
    clock().advance(1.0);
    click(onToast);
    EXPECT_EQ(belowClicks, 3);
}

// The tree is overlay, root, masking, toast, button. The button starts at 100 + 150 = 250 and 10 +
// 5 = 15 in overlay coordinates, so (270, 30) falls on it and (110, 20) on the toast alone. Points
// that meet only pass-through views, or lie outside, give null.
TEST_F(OverlayTest, HitTestYieldsOnlyTheToastAndItsSubviews)
{
    QWidget hitTestView;
    auto* root = new PassthroughView();
    PassthroughWindow overlay(root);
    overlay.resize(400, 300);
    root->setParent(&overlay);
    root->setGeometry(overlay.rect());
    auto* masking = new PassthroughView(root);
    masking->setGeometry(root->rect());
    auto* toast = new QWidget(masking);
    toast->setGeometry(100, 10, 200, 50);
    auto* button = new QWidget(toast);
    button->setGeometry(150, 5, 40, 40);
    overlay.hitTestView = root;

    EXPECT_EQ(overlay.hitTest(QPoint(10, 200)), nullptr);
    EXPECT_EQ(overlay.hitTest(QPoint(110, 20)), toast);
    EXPECT_EQ(overlay.hitTest(QPoint(270, 30)), button);
    EXPECT_EQ(overlay.hitTest(QPoint(500, 20)), nullptr);
    EXPECT_EQ(masking->hitTest(QPoint(5, 5)), nullptr);
    EXPECT_EQ(overlay.hitRegion(), QRegion(QRect(100, 10, 200, 50)));
}

} // namespace
