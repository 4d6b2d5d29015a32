// The element's gesture handlers, called with their phase and points as the
// handles and the canvas call them: what each changes, the delegate calls in
// order, and that a drag's state is recorded before its end is reported.
#include "ElementViewTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace element_test;

namespace {

using Phase = ElementGesturePhase;

// A 300 by 200 element centred on (400, 300), with its first state.
struct Fixture {
    // The centre is set before initElementState, so the first state in the store already has the
    // centre (400, 300) and bounds of 300 by 200. No undo step exists yet, so the undo depths in
    // these tests start at 0.
    Fixture()
        : view(makeElement(shadowType, 278, 178))
    {
        view->setCenter(QPointF(400, 300));
        view->delegate = &delegate;
        view->initElementState();
    }
    std::unique_ptr<ElementView> view;
    RecordingDelegate delegate;
};

} // namespace

TEST_F(ElementTest, rotateDragTurnsAndResizesAndRecordsBeforeReporting)
{
    Fixture f;
    const QPointF c = f.view->center();
    // The drag starts 100 from the centre, and this distance is the unit for the scales that
    // follow: a point 50 away gives 50 / 100 = 0.5, so 300 by 200 becomes 150 by 100.
    f.view->handleRotateGesture(Phase::began, c + QPointF(100, 0));
    f.view->handleRotateGesture(Phase::changed, c + QPointF(50, 0));
    EXPECT_EQ(f.view->bounds().size(), QSizeF(150, 100));
    EXPECT_DOUBLE_EQ(f.view->elementScale, 0.5);
    // The outline shows while the element is dragged.
    EXPECT_EQ(f.view->contentView->borderWidth(), 1);
    // A distance of 10 would give a scale of 0.1 and a size of 30 by 20. The scale stops at 0.165
    // instead, where the shorter side is 200 * 0.165 = 33.
    f.view->handleRotateGesture(Phase::changed, c + QPointF(10, 0));
    EXPECT_NEAR(f.view->bounds().width(), 300 * 0.165, 1e-9);
    EXPECT_NEAR(f.view->bounds().height(), 33, 1e-9);
    // A quarter turn at the starting distance: m11 is the cosine, 0, and m12 the sine, 1. The full
    // size returns because the scale is taken from the start of the drag, not from the limited
    // size before it.
    f.view->handleRotateGesture(Phase::changed, c + QPointF(0, 100));
    EXPECT_NEAR(f.view->transform().m11(), 0, 1e-6);
    EXPECT_NEAR(f.view->transform().m12(), 1, 1e-6);
    EXPECT_EQ(f.view->bounds().size(), QSizeF(300, 200));
    f.view->handleRotateGesture(Phase::ended, c + QPointF(0, 100));

    EXPECT_EQ(f.delegate.calls, QStringList({"beginRotating", "changeRotating", "changeRotating", "changeRotating",
                                             "endRotating", "tap"}));
    // One undo depth is noted per delegate call. The 1 beside endRotating shows that the step was
    // already on the stack when the end was reported; the closing tap comes from the same handler
    // call.
    EXPECT_EQ(f.delegate.undoDepth, QList<qsizetype>({0, 0, 0, 0, 1, 1}));
    // An assertion, because last() on an empty list is not allowed.
    ASSERT_EQ(store().undoStack.size(), 1);
    const ElementStore::Step& step = store().undoStack.last();
    EXPECT_EQ(step.stateChangeType, StateChangeType::elementData);
    // The old value is the state from before the whole drag, not the one after the latest change,
    // so a single undo step spans the gesture.
    EXPECT_EQ(step.oldValue->bounds, QRectF(0, 0, 300, 200));
    EXPECT_NEAR(step.newValue->transform.m12(), 1, 1e-6);
}

TEST_F(ElementTest, rotateHandleOnlyScalesWhenRotationIsOff)
{
    Fixture f;
    // The second point is both a quarter turn away and twice as far out. With rotation off the
    // angle is dropped, while the distance still counts: 200 / 100 doubles the size to 600 by 400.
    f.view->ep->enableRotate = false;
    const QPointF c = f.view->center();
    f.view->handleRotateGesture(Phase::began, c + QPointF(100, 0));
    f.view->handleRotateGesture(Phase::changed, c + QPointF(0, 200));
    EXPECT_EQ(f.view->transform(), QTransform());
    EXPECT_EQ(f.view->bounds().size(), QSizeF(600, 400));
}

TEST_F(ElementTest, rotateDragFromTheCentreDoesNotDivideByZero)
{
    Fixture f;
    const QPointF c = f.view->center();
    // The starting distance is 0 here, so the ratio 40 / 0 has no usable value and the size has to
    // stay as it was.
    f.view->handleRotateGesture(Phase::began, c);
    f.view->handleRotateGesture(Phase::changed, c + QPointF(40, 0));
    EXPECT_EQ(f.view->bounds().size(), QSizeF(300, 200));
}

TEST_F(ElementTest, shadowDragMovesTheWarpAndMirrorsForAFlippedElement)
{
    for (bool flipped : {false, true}) {
        // Each pass gets a new element and a new delegate, but the store outlives them.
        Fixture f;
        f.view->setShadow(true);
        f.view->isFlipped = flipped;
        f.view->handleShadowGesture(Phase::began, QPointF());
        // These points are increments that add up, unlike the positions a move takes: the second
        // change has x = 0 and yet the first x shift remains. From (0.5, 1.2), 30 / 300 moves x by
        // 0.1 and 20 / 200 moves y by 0.1. A flipped element subtracts the x part, giving 0.4,
        // while y is the same for both.
        f.view->handleShadowGesture(Phase::changed, QPointF(30, 0));
        f.view->handleShadowGesture(Phase::changed, QPointF(0, 20));
        f.view->handleShadowGesture(Phase::ended, QPointF());
        EXPECT_NEAR(f.view->ep->shadowWarp.x(), flipped ? 0.4 : 0.6, 1e-9);
        EXPECT_NEAR(f.view->ep->shadowWarp.y(), 1.3, 1e-9);
        EXPECT_EQ(f.delegate.calls,
                  QStringList({"beginShadow", "changeShadow", "changeShadow", "endShadow", "tap"}));
        EXPECT_EQ(f.delegate.undoDepth, QList<qsizetype>({0, 0, 0, 1, 1}));
        EXPECT_NEAR(store().undoStack.last().newValue->ep.shadowWarp.x(), flipped ? 0.4 : 0.6, 1e-9);
        // Without this the flipped pass would start at an undo depth of 1, and the expected depths
        // would not match.
        store().undoStack.clear();
    }
}

TEST_F(ElementTest, shadowDragWithoutAShadowIsIgnored)
{
    // No setShadow call is made, so each phase must return early: even the end sends no tap, and
    // the warp keeps its default.
    Fixture f;
    f.view->handleShadowGesture(Phase::began, QPointF());
    f.view->handleShadowGesture(Phase::changed, QPointF(30, 0));
    f.view->handleShadowGesture(Phase::ended, QPointF());
    EXPECT_TRUE(f.delegate.calls.isEmpty());
    EXPECT_EQ(f.view->ep->shadowWarp, QPointF(0.5, 1.2));
    EXPECT_TRUE(store().undoStack.isEmpty());
}

TEST_F(ElementTest, moveDragFollowsTheTouch)
{
    Fixture f;
    f.view->handleMoveGesture(Phase::began, QPointF(10, 10));
    // The move is the difference from the starting point: (40, 30) - (10, 10) shifts the centre by
    // (30, 20).
    f.view->handleMoveGesture(Phase::changed, QPointF(40, 30));
    EXPECT_EQ(f.view->center(), QPointF(430, 320));
    // The end point is applied too, before the state is recorded: (50, 60) - (10, 10) puts the
    // centre at (440, 350), which is what the step holds.
    f.view->handleMoveGesture(Phase::ended, QPointF(50, 60));
    EXPECT_EQ(f.view->center(), QPointF(440, 350));
    EXPECT_EQ(f.delegate.calls, QStringList({"beginMoving", "changeMoving", "endMoving"}));
    EXPECT_EQ(f.delegate.undoDepth, QList<qsizetype>({0, 0, 1}));
    EXPECT_EQ(store().undoStack.last().newValue->center, QPointF(440, 350));
}

TEST_F(ElementTest, cancelledDragsKeepTheLastChangeAndRecordNothing)
{
    Fixture f;
    f.view->setShadow(true);
    const QPointF c = f.view->center();
    f.view->handleMoveGesture(Phase::began, QPointF(0, 0));
    f.view->handleMoveGesture(Phase::changed, QPointF(20, 0));
    // The point passed with a cancel is ignored, so the centre stays at the last change instead of
    // going on to (90, 90).
    f.view->handleMoveGesture(Phase::cancelled, QPointF(90, 90));
    EXPECT_EQ(f.view->center(), c + QPointF(20, 0));

    // The centre is read again because the cancelled move was not taken back; distances for the
    // rotation must be measured from where the element is now.
    const QPointF moved = f.view->center();
    f.view->handleRotateGesture(Phase::began, moved + QPointF(100, 0));
    f.view->handleRotateGesture(Phase::changed, moved + QPointF(200, 0));
    // Applying this point would give a scale of 3 and a size of 900 by 600; the change before it
    // gave 200 / 100 = 2.
    f.view->handleRotateGesture(Phase::cancelled, moved + QPointF(300, 0));
    EXPECT_EQ(f.view->bounds().size(), QSizeF(600, 400));

    f.view->handleShadowGesture(Phase::began, QPointF());
    f.view->handleShadowGesture(Phase::changed, QPointF(60, 0));
    f.view->handleShadowGesture(Phase::cancelled, QPointF());

    EXPECT_TRUE(store().undoStack.isEmpty());
    // A cancelled drag sends neither its end call nor the tap that follows a completed rotate or
    // shadow drag.
    EXPECT_EQ(f.delegate.calls, QStringList({"beginMoving", "changeMoving", "beginRotating", "changeRotating",
                                             "beginShadow", "changeShadow"}));
    // The store still holds the first state.
    EXPECT_EQ(store().state.value(f.view->elementState->id).bounds, QRectF(0, 0, 300, 200));
    EXPECT_EQ(store().state.value(f.view->elementState->id).center, QPointF(400, 300));
}

TEST_F(ElementTest, flipMirrorsPictureShadowAndReflectionAndRecords)
{
    Fixture f;
    f.view->setShadow(true);
    f.view->setReflection(true);
    // Both transforms are read before the flip, since the mirror is multiplied onto what each view
    // already has and does not replace it.
    const QTransform shadow = f.view->shadowView->transform();
    const QTransform reflection = f.view->reflectionView->transform();
    f.view->handleFlipGesture();
    EXPECT_TRUE(f.view->isFlipped);
    EXPECT_EQ(f.view->contentView->transform(), QTransform::fromScale(-1, 1));
    EXPECT_EQ(f.view->shadowView->transform(), shadow * QTransform::fromScale(-1, 1));
    EXPECT_EQ(f.view->reflectionView->transform(), reflection * QTransform::fromScale(-1, 1));
    // The mirror goes to the inner views; the transform of the element itself is left alone.
    EXPECT_EQ(f.view->transform(), QTransform());
    EXPECT_EQ(f.delegate.calls, QStringList({"tap"}));
    EXPECT_EQ(f.delegate.undoDepth, QList<qsizetype>({1}));
    EXPECT_TRUE(store().undoStack.last().newValue->isFlipped);
    EXPECT_EQ(store().undoStack.last().newValue->contentTransform, QTransform::fromScale(-1, 1));

    // Mirroring twice cancels out, so the inner transforms return exactly to their earlier values.
    f.view->handleFlipGesture();
    EXPECT_FALSE(f.view->isFlipped);
    EXPECT_EQ(f.view->contentView->transform(), QTransform());
    EXPECT_EQ(f.view->shadowView->transform(), shadow);
    EXPECT_EQ(f.view->reflectionView->transform(), reflection);
}

TEST_F(ElementTest, closeHidesReportsThenRecordsTheRemoval)
{
    Fixture f;
    // A copy, so that the id can still be compared after the element has been closed.
    const ElementState first = *f.view->elementState;
    f.view->handleCloseGesture();
    EXPECT_TRUE(f.view->isHidden());
    EXPECT_TRUE(f.view->isDeleted);
    EXPECT_EQ(f.delegate.calls, QStringList({"close"}));
    // The order is the reverse of the drags: the delegate hears of the close while the undo stack
    // is still empty.
    EXPECT_EQ(f.delegate.undoDepth, QList<qsizetype>({0}));
    ASSERT_EQ(store().undoStack.size(), 1);
    EXPECT_EQ(store().undoStack.last().stateChangeType, StateChangeType::elementDelete);
    EXPECT_EQ(store().undoStack.last().oldValue->id, first.id);
    // A removal step has an old value but no new one, so code that reads newValue must check for
    // it first.
    EXPECT_FALSE(store().undoStack.last().newValue.has_value());
    EXPECT_FALSE(store().state.contains(first.id));
}

TEST_F(ElementTest, gesturesOfALockedElementDoNothing)
{
    Fixture f;
    // With a shadow present, the shadow gesture below can be refused on account of the lock alone.
    f.view->setShadow(true);
    f.view->isLocked = true;
    const QPointF c = f.view->center();
    f.view->handleMoveGesture(Phase::began, QPointF());
    f.view->handleMoveGesture(Phase::ended, QPointF(50, 50));
    f.view->handleRotateGesture(Phase::began, c + QPointF(10, 0));
    f.view->handleRotateGesture(Phase::ended, c + QPointF(50, 0));
    f.view->handleShadowGesture(Phase::changed, QPointF(40, 0));
    f.view->handleFlipGesture();
    f.view->handleCloseGesture();
    f.view->handleTapGesture();
    EXPECT_TRUE(f.delegate.calls.isEmpty());
    EXPECT_EQ(f.view->center(), c);
    EXPECT_FALSE(f.view->isFlipped);
    EXPECT_FALSE(f.view->isHidden());
    EXPECT_TRUE(store().undoStack.isEmpty());
}

TEST_F(ElementTest, elementWithoutDelegateStillChanges)
{
    std::unique_ptr<ElementView> view(makeElement(shadowType));
    // A first state is needed, because a capture without one records nothing.
    view->initElementState();
    view->handleFlipGesture();
    view->handleMoveGesture(Phase::began, QPointF());
    view->handleMoveGesture(Phase::ended, QPointF(5, 0));
    view->handleCloseGesture();
    EXPECT_TRUE(view->isFlipped);
    EXPECT_TRUE(view->isDeleted);
    // One step each for the flip, the move and the close.
    EXPECT_EQ(store().undoStack.size(), 3);
}

TEST_F(ElementTest, pinchEndReportsTheChange)
{
    Fixture f;
    f.view->setScale(0, 1);
    // The scale is relative to the start of the pinch: 1.5 followed by 2.0 ends at 300 * 2 = 600,
    // not at 900. Of these calls, the one with 3 as its first argument reports to the delegate.
    f.view->setScale(1, 1.5f);
    EXPECT_TRUE(f.delegate.calls.isEmpty());
    f.view->setScale(3, 2.0f);
    EXPECT_EQ(f.delegate.calls, QStringList({"changeRotating"}));
    EXPECT_EQ(f.view->bounds().size(), QSizeF(600, 400));
    EXPECT_DOUBLE_EQ(f.view->absoluteScale, 600.0 / 300);
}
