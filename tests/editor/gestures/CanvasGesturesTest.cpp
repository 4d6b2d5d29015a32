// The canvas gestures on the real editor: the handlers driven directly with
// phases, points and scales, and the same gestures made of synthetic mouse,
// wheel and trackpad events sent to the canvas host's viewport, as the
// running program receives them. Covers the taps per state and group, the
// pinch on an element and on the canvas with the zoom limits, the pans of
// an element, of the canvas, of the lens-blur mask and of the water line,
// and the steps those drags record.
#include "editor/selection/SelectionFixture.h"

#include "canvas/view/CanvasGestureRouter.h"
#include "editor/ViewStateConfiguration.h"
#include "model/OEImageProperties.h"
#include "model/SessionManager.h"
#include "render/RenderContext.h"
#include "render/kernels/ReflectionFilter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QWheelEvent>

#include <cmath>

using selection_test::SelectionTest;
using S = MainViewState;
using P = CanvasGesturePhase;

namespace {

// Two kinds of helper drive the editor from here. mouse, wheel and native send Qt events to the
// viewport, so the gesture must first be recognised from them; pinch and pan skip that and hand
// the phases to the editor's handlers. The tests then read the result from the editor, the image
// properties and the shared undo stack.
class CanvasGesturesTest : public SelectionTest {
protected:
    // The base fixture has to be set up first, since toZoomOne uses the editor it provides.
    void SetUp() override
    {
        SelectionTest::SetUp();
        toZoomOne();
    }

    // The canvas at zoom 1 with its top left at the container's, so canvas
    // points are viewport points. A state that places the photo anew (its
    // bars take other room) fits it again, so tests switch first.
    void toZoomOne()
    {
        // The transform goes back to identity before the centre is set: half the size as centre
        // puts the top left at (0, 0) only when nothing is scaled. With bounds of 400 × 300 the
        // centre becomes (200, 150).
        editor->imageView->setTransform(QTransform());
        const QSizeF size = editor->imageView->bounds().size();
        editor->imageView->setCenter(QPointF(size.width() / 2, size.height() / 2));
        clock().runAll();
    }

    // The clock runs between the two steps so that a fit the new state has scheduled is over
    // before zoom 1 is set; otherwise it would replace that zoom later, in the middle of the test.
    void switchTo(MainViewState state)
    {
        editor->setViewState(state);
        clock().runAll();
        toZoomOne();
    }

    // The horizontal scale factor. It equals the zoom as long as the transform has no rotation,
    // which the trackpad test checks separately.
    double zoom() const { return editor->imageView->transform().m11(); }

    // A point of the canvas in the container's (viewport's) coordinates.
    QPointF onScreen(const QPointF& canvasPoint) const
    {
        return editor->imageView->convertPointTo(canvasPoint, nullptr);
    }

    QWidget* viewport() const { return editor->imageContainerView->viewport(); }

    // `button` is the button that changed and `buttons` those held once the event has happened, so
    // a move passes NoButton with the held one. sendEvent delivers synchronously: what the
    // handlers do directly is visible on return, while delayed work still needs the clock.
    void mouse(QEvent::Type type, const QPointF& at, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers = {})
    {
        QMouseEvent event(type, at, viewport()->mapToGlobal(at), button, buttons, modifiers);
        QApplication::sendEvent(viewport(), &event);
    }

    // A press, moves in steps of 2 points along the way, and a release.
    void dragWith(Qt::MouseButton button, const QPointF& from, const QPointF& by)
    {
        mouse(QEvent::MouseButtonPress, from, button, button);
        // A drag by (30, -40) is 50 points long, so it makes 25 moves of (1.2, -1.6). The last
        // move already lands on the end point and the release adds no distance. A zero offset
        // gives no moves at all, just a press and a release.
        const int steps = int(std::ceil(std::hypot(by.x(), by.y()) / 2.0));
        for (int i = 1; i <= steps; ++i)
            mouse(QEvent::MouseMove, from + by * (double(i) / steps), Qt::NoButton, button);
        mouse(QEvent::MouseButtonRelease, from + by, button, Qt::NoButton);
    }

    // Two calls in a row stay two single presses, as sendEvent does not turn them into a double
    // click; a test that wants one sends MouseButtonDblClick itself.
    void click(const QPointF& at)
    {
        mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    }

    void wheel(const QPointF& at, QPoint angle, QPoint pixels = {}, Qt::KeyboardModifiers modifiers = {})
    {
        // The constructor takes the pixel delta before the angle delta, the reverse of this
        // helper's parameters. Angles are in eighths of a degree, 120 for one notch of a common
        // wheel. With NoScrollPhase the event does not say when scrolling begins or ends.
        QWheelEvent event(at, viewport()->mapToGlobal(at), pixels, angle, Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport(), &event);
    }

    void native(Qt::NativeGestureType type, const QPointF& at, double value)
    {
        // Two fingers, with the local point also used as the scene point. `value` depends on the
        // type: for a zoom it is the change since the previous event, not the total scale.
        QNativeGestureEvent event(type, QPointingDevice::primaryPointingDevice(), 2, at, at,
                                  viewport()->mapToGlobal(at), value, QPointF());
        QApplication::sendEvent(viewport(), &event);
    }

    void pinch(double scale, const QPointF& at)
    {
        // The touch has to begin first, because a pinch without one is ignored. It is ended last,
        // after the ended phase has been handled.
        editor->touchesBegan(at, false);
        CanvasPinch p{P::began, at, 1};
        editor->handlePinchWithGesture(p);
        p.phase = P::changed;
        p.scale = scale;
        editor->handlePinchWithGesture(p);
        // The ended phase adds no scaling of its own: one call with scale 2 doubles the zoom once,
        // and two calls give 4.
        p.phase = P::ended;
        editor->handlePinchWithGesture(p);
        editor->touchesEnded();
    }

    void pan(const QPointF& at, const QPointF& by)
    {
        // The same object goes through all three phases because the handler writes to it: it sets
        // the translation back to zero once it has applied it, so the ended phase does not move
        // anything a second time.
        CanvasPan p{P::began, at, {}, 1};
        editor->handlePanWithGesture(p);
        p.phase = P::changed;
        p.translation = by;
        editor->handlePanWithGesture(p);
        p.phase = P::ended;
        editor->handlePanWithGesture(p);
    }

    // Sets the selection directly and shows the handles itself instead of going through
    // selectElement. A sky takes the reserved sky id, anything else id 1, so a test that places
    // several elements in turn removes the earlier one first.
    ElementView* selected(qint64 groupID, bool sky = false)
    {
        ElementView* element = place(sky ? view_states::IMPORT_SKY_ID : 1, groupID, sky);
        editor->setSelectedElement(element);
        element->setShowEditingHandlers(true);
        return element;
    }

    // Looked up at each call, so a test that sets a new photo reads the properties of the image
    // the core holds by then.
    OEImageProperties& ip() { return *KestruneCore::shared().image()->ip; }

    // Counts the whole shared stack, including steps left by the set-up. Tests that expect an
    // exact number clear the stack just before the gesture.
    size_t undoSteps() const { return ElementStore::shared().undoStack.size(); }
};

// Taps ------------------------------------------------------------------------------------------

struct TapCase {
    const char* name;
    S state;
    qint64 groupID;
    bool sky;
    // False puts the tap 150 canvas points below the element's centre instead of on it.
    bool onElement;
    bool staysSelected;
};

TEST_F(CanvasGesturesTest, TapKeepsOrDropsTheSelectionByStateAndGroup)
{
    // The sky stays selected wherever the tap falls. For the others both place and group count: in
    // overlaysMode a tap right on a group 1 element drops it, while a group 2 element stays.
    const TapCase cases[] = {
        {"sky, tap beside it", S::skyMode, 0, true, false, true},
        {"sky in elementsMode, tap beside it", S::elementsMode, 0, true, false, true},
        {"text group on it in elementsMode", S::elementsMode, 3, false, true, true},
        {"text group on it in textMode", S::textMode, 3, false, true, true},
        {"element on it in elementsMode", S::elementsMode, 1, false, true, true},
        {"element beside it", S::elementsMode, 1, false, false, false},
        {"element on it in overlaysMode", S::overlaysMode, 1, false, true, false},
        {"overlay on it in overlaysMode", S::overlaysMode, 2, false, true, true},
    };
    for (const TapCase& c : cases) {
        SCOPED_TRACE(c.name);
        editor->setViewState(c.state);
        clock().runAll();
        ElementView* element = selected(c.groupID, c.sky);
        // The offset is added in canvas points and converted afterwards, so the case does not
        // depend on the zoom the state has fitted the photo to. That is why setViewState is enough
        // here and switchTo is not needed.
        const QPointF at = c.onElement ? element->center() : element->center() + QPointF(0, 150);
        editor->handleTapWithGesture(onScreen(at));
        EXPECT_EQ(editor->selectedElement() == element, c.staysSelected);
        // The next case places its own element, and one left over could catch its tap.
        editor->removeAllElements();
    }
}

TEST_F(CanvasGesturesTest, ClicksOnTheViewportTapAndDoubleTap)
{
    editor->setViewState(S::elementsMode);
    clock().runAll();
    ElementView* element = selected(1);
    click(onScreen(element->center()));
    EXPECT_EQ(editor->selectedElement(), element) << "a click on the selected element keeps it";
    click(onScreen(element->center() + QPointF(0, 150)));
    EXPECT_EQ(editor->selectedElement(), nullptr) << "a click beside it drops it";

    // A click on an unselected element's body is that element's tap: it selects it.
    click(onScreen(element->center()));
    EXPECT_EQ(editor->selectedElement(), element);

    // The second click of a double click is the double tap: the selection goes.
    const QPointF at = onScreen(element->center());
    // Qt reports a double click as press, release, double click, release. The first pair is this
    // click, which keeps the selection; the double-click event below takes the place of the second
    // press.
    click(at);
    ASSERT_EQ(editor->selectedElement(), element);
    mouse(QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(editor->selectedElement(), nullptr);
    EXPECT_FALSE(editor->isDragging) << "the release ends the touch";
}

// Pinch ---------------------------------------------------------------------------------------------

TEST_F(CanvasGesturesTest, PinchOnASkyInElementsModeNeitherScalesNorZooms)
{
    // switchTo is needed because the test compares the zoom with exactly 1 at the end.
    switchTo(S::elementsMode);
    ElementView* sky = selected(0, true);
    const QRectF bounds = sky->bounds();
    pinch(2, onScreen(sky->center()));
    EXPECT_EQ(sky->bounds(), bounds);
    EXPECT_DOUBLE_EQ(zoom(), 1.0);
}

TEST_F(CanvasGesturesTest, CanvasPinchesMultiplyAndStayWithinTheLimits)
{
    // Starts from the zoom 1 that SetUp has left, which adjustMode keeps; the 4.0 expected below
    // depends on it.
    editor->setViewState(S::adjustMode);
    clock().runAll();
    const QPointF at = onScreen(QPointF(100, 100));
    pinch(2, at);
    pinch(2, at);
    EXPECT_DOUBLE_EQ(zoom(), 4.0);

    // From zoom 4 this asks for 4000 and is held at the maximum. The scale of 0 that follows would
    // flatten the canvas to nothing, with a transform that cannot be inverted, and is held at the
    // minimum instead.
    pinch(1000, at);
    EXPECT_DOUBLE_EQ(zoom(), MainViewController::maximumCanvasZoom);
    pinch(0, at);
    EXPECT_DOUBLE_EQ(zoom(), MainViewController::minimumCanvasZoom);

    // Without a touch down (isDragging clear) the pinch does nothing.
    CanvasPinch ignored{P::changed, at, 3};
    // The earlier pinches have ended their touch, so this change arrives with none down. Had it
    // been applied, the zoom would now be three times the minimum.
    editor->handlePinchWithGesture(ignored);
    EXPECT_DOUBLE_EQ(zoom(), MainViewController::minimumCanvasZoom);
}

TEST_F(CanvasGesturesTest, AnElementMovedAtTheSmallestZoomGetsAFiniteCentre)
{
    editor->setViewState(S::elementsMode);
    clock().runAll();
    ElementView* element = selected(1);
    pinch(0, onScreen(QPointF(5, 5))); // outside: the element's pinch runs, the canvas stays
    editor->deselectElements();
    pinch(0, onScreen(QPointF(5, 5))); // no selection: the canvas zooms to its smallest
    ASSERT_DOUBLE_EQ(zoom(), MainViewController::minimumCanvasZoom);
    editor->setSelectedElement(element);
    const QPointF before = element->center();
    pan(onScreen(element->center()), QPointF(1, 1));
    EXPECT_TRUE(std::isfinite(element->center().x()) && std::isfinite(element->center().y()));
    // The pan is given in viewport points and the centre is in canvas points, so the movement is
    // divided by the zoom: at zoom 0.5, 1 point on screen would be 2 on the canvas. The minimum
    // must therefore stay above zero, or the centre would become infinite.
    EXPECT_NEAR(element->center().x() - before.x(), 1 / MainViewController::minimumCanvasZoom, 1e-6);
}

TEST_F(CanvasGesturesTest, ZoomButtonsStepByATenthWithinTheLimits)
{
    editor->zoomInButton->click();
    EXPECT_NEAR(zoom(), 1.1, 1e-12);
    editor->zoomOutButton->click();
    // The buttons multiply by 1.1 and by 0.9, so one step in and one out gives 1.1 × 0.9 = 0.99
    // and not 1 again.
    EXPECT_NEAR(zoom(), 0.99, 1e-12);
    // Far more clicks than needed: 1.1 to the power of 100 is above 13,000, and 200 steps of 0.9
    // shrink by a factor of more than a billion, so both loops surely run into their limit.
    for (int i = 0; i < 100; ++i)
        editor->zoomInButton->click();
    EXPECT_DOUBLE_EQ(zoom(), MainViewController::maximumCanvasZoom);
    for (int i = 0; i < 200; ++i)
        editor->zoomOutButton->click();
    EXPECT_DOUBLE_EQ(zoom(), MainViewController::minimumCanvasZoom);
    editor->zoomOneButton->click();
    EXPECT_GT(zoom(), MainViewController::minimumCanvasZoom);
    // The button also moves the canvas back to the middle of the photo area, besides changing the
    // zoom.
    EXPECT_EQ(editor->imageView->center(), QRectF(editor->photoArea()).center());
}

// Every resize by a pinch is kept, in every group state, not only over a sky.
TEST_F(CanvasGesturesTest, APinchThatResizesAnElementRecordsOneStep)
{
    const S states[] = {S::elementsMode, S::overlaysMode, S::skyMode};
    for (S state : states) {
        SCOPED_TRACE(int(state));
        switchTo(state);
        // Each state gets an element of the group it works with: group 0 placed as a sky for
        // skyMode, 2 for overlaysMode and 1 for elementsMode.
        ElementView* element = selected(state == S::skyMode ? 0 : state == S::overlaysMode ? 2 : 1,
                                        state == S::skyMode);
        // Cleared after the element is placed and selected, so that the count below holds nothing
        // but the pinch.
        ElementStore::shared().undoStack.clear();
        const double width = element->bounds().width();
        // The pointer ends beside the element: the step is recorded all the same.
        pinch(1.5, onScreen(QPointF(5, 5)));
        EXPECT_NEAR(element->bounds().width(), width * 1.5, 0.5);
        // The pinch sends three phases but leaves a single step, and that step holds the bounds
        // after the resize.
        ASSERT_EQ(undoSteps(), 1u);
        const auto& step = ElementStore::shared().undoStack.back();
        ASSERT_TRUE(step.newValue.has_value());
        EXPECT_EQ(step.stateChangeType, StateChangeType::elementData);
        EXPECT_NEAR(step.newValue->bounds.width(), width * 1.5, 0.5);
        editor->removeAllElements();
    }
}

TEST_F(CanvasGesturesTest, CtrlWheelPinchesAndEndsWhenTheWheelStops)
{
    editor->setViewState(S::adjustMode);
    clock().runAll();
    const QPointF at = onScreen(QPointF(50, 50));
    wheel(at, QPoint(0, 120), {}, Qt::ControlModifier);
    wheel(at, QPoint(0, 240), {}, Qt::ControlModifier);
    // The angles add up to 360, three notches of 120, and each notch multiplies by 1.1: 1.1 to the
    // power of 3 is 1.331.
    EXPECT_NEAR(zoom(), std::pow(1.1, 3), 1e-9);
    EXPECT_TRUE(editor->isDragging) << "the burst counts as a touch while it lasts";
    clock().advance(0.2);
    EXPECT_TRUE(editor->isDragging);
    wheel(at, QPoint(0, -120), {}, Qt::ControlModifier);
    // By now 0.49 has passed since the second event but just 0.29 since the latest one, so the
    // pinch still runs. The next advance makes that 0.31 and ends it. The pause that ends a burst
    // therefore lies between these two values.
    clock().advance(0.29);
    EXPECT_TRUE(editor->isDragging) << "each event moves the end";
    clock().advance(0.02);
    EXPECT_FALSE(editor->isDragging);
    // A notch back divides by 1.1, so 1.331 becomes 1.21. The zoom-out button differs: it
    // multiplies by 0.9.
    EXPECT_NEAR(zoom(), 1.1 * 1.1, 1e-9);
}

TEST_F(CanvasGesturesTest, TrackpadPinchScalesFromItsStart)
{
    editor->setViewState(S::adjustMode);
    clock().runAll();
    const QPointF at = onScreen(QPointF(50, 50));
    native(Qt::BeginNativeGesture, at, 0);
    native(Qt::ZoomNativeGesture, at, 0.5);
    native(Qt::RotateNativeGesture, at, 30); // rotation does nothing
    // Each value is a change relative to the scale so far, so they multiply: 1 × (1 + 0.5) × (1 +
    // 1/3) = 2. Adding them up would give about 1.83.
    native(Qt::ZoomNativeGesture, at, 1.0 / 3.0);
    EXPECT_TRUE(editor->isDragging);
    // The trackpad reports its own end, so the touch is over at once, without the pause a
    // Ctrl-wheel pinch waits for.
    native(Qt::EndNativeGesture, at, 0);
    EXPECT_FALSE(editor->isDragging);
    EXPECT_NEAR(zoom(), 2.0, 1e-9);
    EXPECT_TRUE(editor->imageView->transform().isScaling() && !editor->imageView->transform().isRotating());
}

// Pan ---------------------------------------------------------------------------------------------

struct CanvasPanCase {
    const char* name;
    Qt::MouseButton button;
    // True holds the Space key down for the whole drag.
    bool space;
    S state;
    bool moves;
};

TEST_F(CanvasGesturesTest, DragsPanTheCanvasByState)
{
    // In maskMode a plain left drag must leave the canvas where it is, since it belongs to the
    // brush. The middle button, or Space with the left one, pans there all the same.
    const CanvasPanCase cases[] = {
        {"left drag in adjustMode", Qt::LeftButton, false, S::adjustMode, true},
        {"middle drag in adjustMode", Qt::MiddleButton, false, S::adjustMode, true},
        {"left drag in maskMode", Qt::LeftButton, false, S::maskMode, false},
        {"middle drag in maskMode", Qt::MiddleButton, false, S::maskMode, true},
        {"Space and left drag in maskMode", Qt::LeftButton, true, S::maskMode, true},
        {"right drag", Qt::RightButton, false, S::adjustMode, false},
    };
    for (const CanvasPanCase& c : cases) {
        SCOPED_TRACE(c.name);
        editor->setViewState(c.state);
        clock().runAll();
        if (c.space) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
            // Key events go to the editor itself, while the drag goes to the viewport.
            QApplication::sendEvent(editor.get(), &press);
        }
        // Read after the state has settled, so a canvas placed anew by the switch does not count
        // as a pan.
        const QPointF before = editor->imageView->center();
        dragWith(c.button, QPointF(20, 20), QPointF(30, -40));
        if (c.space) {
            // Without the release Space would still count as held in the cases that follow.
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
            QApplication::sendEvent(editor.get(), &release);
        }
        // The canvas centre is in its parent's coordinates, so the pan equals the drag at any
        // zoom, without the division an element's movement needs. QPointF compares approximately,
        // so rounding over the 25 moves does no harm.
        EXPECT_EQ(editor->imageView->center(), c.moves ? before + QPointF(30, -40) : before);
        EXPECT_FALSE(editor->isDragging);
    }
}

TEST_F(CanvasGesturesTest, WheelScrollsPanTheCanvas)
{
    editor->setViewState(S::adjustMode);
    clock().runAll();
    const QPointF before = editor->imageView->center();
    wheel(QPointF(40, 40), QPoint(0, -120), QPoint(3, -12)); // pixel delta wins
    wheel(QPointF(40, 40), QPoint(0, -120), QPoint(3, -12));
    // Twice the pixel delta of (3, -12). The angle of -120 sent with it is not used when there is
    // a pixel delta.
    EXPECT_EQ(editor->imageView->center(), before + QPointF(6, -24));
    clock().advance(1.0); // long after the burst
    EXPECT_FALSE(editor->isDragging);
}

TEST_F(CanvasGesturesTest, TwoFingerPansMoveTheCanvasInMaskModeWithASelection)
{
    editor->setViewState(S::elementsMode);
    clock().runAll();
    ElementView* element = selected(1);
    editor->setViewState(S::maskMode);
    clock().runAll();
    const QPointF canvas = editor->imageView->center();
    const QPointF centre = element->center();
    // The pan starts on the selected element, so this also shows that in maskMode the canvas moves
    // and not what lies under the pointer. The element's centre is in canvas points and must not
    // change when the canvas does.
    dragWith(Qt::MiddleButton, onScreen(element->center()), QPointF(25, 10));
    EXPECT_EQ(editor->imageView->center(), canvas + QPointF(25, 10));
    EXPECT_EQ(element->center(), centre);
}

TEST_F(CanvasGesturesTest, LeftDragMovesTheSelectedElementButNotALockedOne)
{
    // At zoom 1 a viewport point is a canvas point, so the element must move by exactly the drag's
    // (20, 16).
    switchTo(S::elementsMode);
    ElementView* element = selected(1);
    editor->setViewState(S::elementsMode); // handles shown again by the selection below
    clock().runAll();
    editor->selectElement(element);
    ElementStore::shared().undoStack.clear();
    const QPointF start = element->center();
    dragWith(Qt::LeftButton, onScreen(start), QPointF(20, 16));
    EXPECT_EQ(element->center(), start + QPointF(20, 16));
    EXPECT_EQ(undoSteps(), 1u) << "the end records the move";

    // The expected centre is still the one from the first drag; a second move would bring it to
    // start + (40, 32).
    element->isLocked = true;
    dragWith(Qt::LeftButton, onScreen(element->center()), QPointF(20, 16));
    EXPECT_EQ(element->center(), start + QPointF(20, 16));
}

TEST_F(CanvasGesturesTest, LensBlurMaskMovesByMaskTypeAndRendersDraftsThenOneFinal)
{
    // Set before the photo and the effect, since the test looks at pictures that are really
    // rendered.
    KestruneCore::shared().context = std::make_shared<RenderContext>();
    QImage photo(2400, 1800, QImage::Format_RGB32);
    photo.fill(qRgb(90, 140, 220));
    editor->setBaseImage(photo, false, false, false);
    clock().runAll(); // a new photo ends in adjustMode
    editor->setViewState(S::lensBlurMode);
    editor->onZoomToFit(); // drafts are made for the size the canvas shows
    clock().runAll();

    ip().blurMaskTypeID = 8; // the depth mask does not move
    ElementStore::shared().undoStack.clear();
    pan(onScreen(QPointF(10, 10)), QPointF(40, 0));
    EXPECT_EQ(ip().blurMaskOffset, QPointF(0, 0));

    ip().blurMaskTypeID = 2;
    ElementStore::shared().undoStack.clear();
    const QSizeF size = editor->imageView->bounds().size();
    CanvasPan p{P::began, onScreen(QPointF(10, 10)), {}, 1};
    editor->handlePanWithGesture(p);
    for (int i = 0; i < 3; ++i) {
        p.phase = P::changed;
        // The translation has to be set again for each change because the handler clears it. Three
        // changes of a tenth of the width each add 0.1 × 0.75, which makes an offset of 0.225.
        p.translation = QPointF(size.width() / 10, 0);
        editor->handlePanWithGesture(p);
        EXPECT_EQ(p.translation, QPointF()) << "each change applies only the movement since the last";
        EXPECT_TRUE(KestruneCore::shared().maskVisible);
        // The picture is rendered later, not inside the handler, so the clock must run before its
        // width can be checked.
        clock().runAll();
        EXPECT_LT(editor->imageView->image().width(), 2400) << "a draft of a reduced photograph";
    }
    EXPECT_NEAR(ip().blurMaskOffset.x(), 3 * 0.1 * 0.75, 1e-9);
    EXPECT_EQ(undoSteps(), 0u);
    // The translation is zero by now, so the end adds no movement. It hides the mask at once,
    // records the step and asks for the picture at full size, which arrives when the clock runs.
    p.phase = P::ended;
    editor->handlePanWithGesture(p);
    EXPECT_FALSE(KestruneCore::shared().maskVisible);
    clock().runAll();
    EXPECT_EQ(editor->imageView->image().width(), 2400) << "the final picture";
    ASSERT_EQ(undoSteps(), 1u) << "the drag's end is one image step";
    const auto& step = ElementStore::shared().undoStack.back();
    EXPECT_EQ(step.stateChangeType, StateChangeType::imageData);
    ASSERT_TRUE(step.newValue.has_value());
    EXPECT_NEAR(step.newValue->ip.blurMaskOffset.x(), 3 * 0.1 * 0.75, 1e-9);
}

TEST_F(CanvasGesturesTest, WaterLineDragIsOneStepKeptInTheSessionAndRendered)
{
    KestruneCore::shared().context = std::make_shared<RenderContext>();
    editor->setViewState(S::reflectionMode);
    clock().runAll();
    // With an element selected, the pan could go to that element instead of the water line.
    editor->deselectElements();
    ip().reflectionHorizon = 0.5f;
    // Emptied so that a picture found here at the end must have been drawn by this drag.
    editor->imageView3->setImage(QImage());
    ElementStore::shared().undoStack.clear();

    // Dragging down by 100 points lowers the line by 0.1, in two pieces: a
    // change and what remains at the end.
    CanvasPan p{P::began, onScreen(QPointF(10, 10)), {}, 1};
    editor->handlePanWithGesture(p);
    p.phase = P::changed;
    p.translation = QPointF(0, 60);
    editor->handlePanWithGesture(p);
    EXPECT_EQ(undoSteps(), 0u);
    p.phase = P::ended;
    // Unlike in the pan helper, the end carries movement of its own and it must count. 60 + 40
    // points at 0.001 each lower the horizon from 0.5 to 0.4; without the last piece it would stop
    // at 0.44.
    p.translation = QPointF(0, 40);
    editor->handlePanWithGesture(p);
    EXPECT_NEAR(ip().reflectionHorizon, 0.4f, 1e-6);

    ASSERT_EQ(undoSteps(), 1u);
    const auto& step = ElementStore::shared().undoStack.back();
    EXPECT_EQ(step.stateChangeType, StateChangeType::imageData);
    ASSERT_TRUE(step.newValue.has_value());
    EXPECT_NEAR(step.newValue->ip.reflectionHorizon, 0.4f, 1e-6);
    // The session holds its own properties, so the new value has to reach them as well as the
    // image and the step.
    EXPECT_NEAR(SessionManager::shared().imageProperties->reflectionHorizon, 0.4f, 1e-6);
    clock().runAll();
    EXPECT_FALSE(editor->imageView3->image().isNull()) << "the water layer is drawn for the new line";
}

TEST_F(CanvasGesturesTest, OnlyALongPressIsNotRecognisedTogether)
{
    using K = CanvasGestureKind;
    EXPECT_TRUE(MainViewController::gestureRecognizerShouldRecognizeSimultaneously(K::pan, K::pinch));
    EXPECT_TRUE(MainViewController::gestureRecognizerShouldRecognizeSimultaneously(K::tap, K::tap));
    // The long press is tried once in each position, as the rule must hold whichever gesture asks.
    EXPECT_FALSE(MainViewController::gestureRecognizerShouldRecognizeSimultaneously(K::longPress, K::pan));
    EXPECT_FALSE(MainViewController::gestureRecognizerShouldRecognizeSimultaneously(K::pinch, K::longPress));
}

} // namespace
