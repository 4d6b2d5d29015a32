// The zoom-and-pan modifier: the limit applied when a gesture ends, the double
// tap, and the wrapper driven offscreen with real input events on the virtual
// clock — a drag unzoomed goes to the enclosing view, zoomed it pans, Ctrl+wheel
// and a trackpad pinch zoom about the pointer, and the springs settle.
#include "widgets/controls/ZoomableModifier.h"

#include "support/TestEnvironment.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPointingDevice>
#include <QTest>
#include <QWheelEvent>

#include <cmath>

namespace {

using T = QTransform;

// Compares the six affine entries, so a mismatch in scale, shear or offset is reported by its own
// entry; the checks are non-fatal and one call can list several. The projective column is not
// compared.
void expectTransform(const QTransform& actual, const QTransform& expected)
{
    EXPECT_NEAR(actual.m11(), expected.m11(), 1e-9);
    EXPECT_NEAR(actual.m12(), expected.m12(), 1e-9);
    EXPECT_NEAR(actual.m21(), expected.m21(), 1e-9);
    EXPECT_NEAR(actual.m22(), expected.m22(), 1e-9);
    EXPECT_NEAR(actual.dx(), expected.dx(), 1e-9);
    EXPECT_NEAR(actual.dy(), expected.dy(), 1e-9);
}

// Calls the static limit directly, without a widget, so each row shows the rule that the gesture
// tests below rely on when a gesture ends.
TEST(ZoomableLimit, KeepsTheContentOverItsFrame)
{
    struct Row {
        const char* name;
        QTransform in;
        QSizeF content;
        QTransform out;
    };
    // The offset on each axis must lie between size * (1 - scale) and 0, or an edge of the content
    // would come inside the frame. At x2 a width of 300 allows -300 to 0, so -500 becomes -300
    // while -20 on the height of 200 stays. At x3 the ranges are -600 to 0 and -400 to 0, so that
    // row passes unchanged. An empty size or a scale of one leaves only offset 0. One axis below
    // the minimum resets both axes and the offset.
    const Row rows[] = {
        {"pinch ended below the minimum", T(0.8, 0, 0, 0.8, -10, -5), {300, 200}, T()},
        {"one axis below the minimum", T(2, 0, 0, 0.9, -10, -5), {300, 200}, T()},
        {"dragged 500 left at x2", T(2, 0, 0, 2, -500, -20), {300, 200}, T(2, 0, 0, 2, -300, -20)},
        {"dragged right at x2", T(2, 0, 0, 2, 500, 30), {300, 200}, T(2, 0, 0, 2, 0, 0)},
        {"inside the range", T(3, 0, 0, 3, -120, -350), {300, 200}, T(3, 0, 0, 3, -120, -350)},
        {"no content size yet", T(2, 0, 0, 2, -40, -30), {0, 0}, T(2, 0, 0, 2, 0, 0)},
        {"scale one stays put", T(1, 0, 0, 1, -40, 30), {300, 200}, T(1, 0, 0, 1, 0, 0)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        expectTransform(ZoomableModifier::limitTransform(row.in, 1.0, row.content), row.out);
    }
}

class ZoomableTest : public testing_support::ServicesTest {};

// A view that records the mouse events that reach it, as a pager would take a drag.
class Recorder : public QWidget {
public:
    int presses = 0;
    int moves = 0;

protected:
    // Accepting the event ends its way up the parent chain. The count rises only when neither the
    // content nor the wrapper has kept the press.
    void mousePressEvent(QMouseEvent* event) override
    {
        ++presses;
        event->accept();
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        ++moves;
        event->accept();
    }
};

// Content of 300 x 200: red left half, blue right half.
class Halves : public QWidget {
protected:
    // No mouse handler is overridden here, so QWidget's default ignores the events and they go on
    // to the parent. The fill uses fixed coordinates: at a width of 150 or less the widget shows
    // red alone.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(0, 0, 150, 200, Qt::red);
        p.fillRect(150, 0, 150, 200, Qt::blue);
    }
};

// The pager is a plain member and owns the wrapper and content through Qt's parent chain; the two
// pointers are borrowed and end with it.
struct Screen {
    Recorder pager;
    ZoomableModifier* zoom = nullptr;
    QWidget* content = nullptr;

    Screen()
    {
        // With this size and zero margins, content, wrapper and pager coordinates coincide while
        // unzoomed, so the tests can use the same numbers for all three.
        pager.resize(300, 200);
        auto* layout = new QHBoxLayout(&pager);
        layout->setContentsMargins(0, 0, 0, 0);
        content = new Halves;
        layout->addWidget(content);
        // The content must already be in the layout, since the wrapper takes over its place there.
        // The scale may run from 1 to 3.
        zoom = zoomable(content, 1.0, 3.0);
        pager.show();
    }

    // Grabs the wrapper rather than the content, so the pixel is the one seen after the shown
    // transform; x and y are wrapper coordinates.
    QColor pixel(int x, int y) { return zoom->grab().toImage().pixelColor(x, y); }
};

TEST_F(ZoomableTest, WrapperTakesTheViewsPlaceAndSize)
{
    Screen s;
    EXPECT_EQ(s.content->parentWidget(), s.zoom);
    EXPECT_EQ(s.zoom->parentWidget(), &s.pager);
    EXPECT_EQ(s.zoom->geometry(), QRect(0, 0, 300, 200));
    EXPECT_EQ(s.content->geometry(), QRect(0, 0, 300, 200));
    EXPECT_EQ(s.zoom->contentSize(), QSizeF(300, 200));
    EXPECT_TRUE(s.zoom->transform().isIdentity());
}

TEST_F(ZoomableTest, DoubleTapZoomsAboutThePointAndBackOut)
{
    Screen s;
    QTest::mouseDClick(s.content, Qt::LeftButton, {}, QPoint(100, 50));
    // A point p stays fixed under scale s when the offset is p * (1 - s): 100 * -2 = -200 and 50 *
    // -2 = -100.
    expectTransform(s.zoom->transform(), T(3, 0, 0, 3, -200, -100));
    // The target and the committed transform change at once; only shownTransform() lags behind
    // while the animation runs.
    expectTransform(s.zoom->lastTransform(), s.zoom->transform());
    // Linear over 0.15 s: half-way the shown scale is half-way.
    clock().advance(0.075);
    // The wide tolerance leaves room for the last animation tick to fall a little before the
    // half-way time.
    EXPECT_NEAR(ZoomableModifier::scaleX(s.zoom->shownTransform()), 2.0, 0.2);
    clock().advance(0.2);
    EXPECT_FALSE(s.zoom->isAnimating());
    expectTransform(s.zoom->shownTransform(), s.zoom->transform());
    // Content point (100, 50) stays under the pointer; (150, 50), the red/blue
    // border, is now at 250 on screen.
    EXPECT_EQ(s.pixel(240, 50), QColor(Qt::red));
    // Screen x = 260 shows content x = (260 + 200) / 3, about 153, just past the border at 150;
    // 240 shows about 147, still red.
    EXPECT_EQ(s.pixel(260, 50), QColor(Qt::blue));

    // A double tap while zoomed resets the whole transform, so the point tapped has no influence
    // this time.
    QTest::mouseDClick(s.content, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(s.zoom->transform().isIdentity());
    clock().advance(0.2);
    EXPECT_EQ(s.pixel(240, 50), QColor(Qt::blue));
}

TEST_F(ZoomableTest, DragUnzoomedReachesTheEnclosingView)
{
    Screen s;
    QTest::mousePress(s.content, Qt::LeftButton, {}, QPoint(200, 100));
    EXPECT_EQ(s.pager.presses, 1);
    // A wrapper holding the mouse grab would keep the later moves from the enclosing view.
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    // The moves add up to 100 points, far beyond the 10-point pan threshold, so it is the unzoomed
    // state and not a short distance that prevents a pan.
    for (int x = 190; x >= 100; x -= 30)
        QTest::mouseMove(s.content, QPoint(x, 100));
    QTest::mouseRelease(s.content, Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_GT(s.pager.moves, 0);
    EXPECT_TRUE(s.zoom->transform().isIdentity());
    EXPECT_FALSE(s.zoom->isAnimating());
}

TEST_F(ZoomableTest, DragZoomedPansAndStaysOverTheFrame)
{
    Screen s;
    QTest::mouseDClick(s.content, Qt::LeftButton, {}, QPoint(150, 100)); // x3, offset (-300, -200)
    clock().advance(0.2);
    // The double click began unzoomed, when presses pass through to the pager, so later checks
    // compare with this count instead of zero.
    const int pagerPresses = s.pager.presses;

    QTest::mousePress(s.content, Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseMove(s.content, QPoint(104, 102)); // under 10 points: no pan yet
    expectTransform(s.zoom->transform(), T(3, 0, 0, 3, -300, -200));
    QTest::mouseMove(s.content, QPoint(160, 130));
    // The pan is measured from the press point, not from where the threshold was crossed: (60, 30)
    // added to (-300, -200) gives (-240, -170).
    expectTransform(s.zoom->transform(), T(3, 0, 0, 3, -240, -170));
    QTest::mouseRelease(s.content, Qt::LeftButton, {}, QPoint(160, 130));
    EXPECT_EQ(s.pager.presses, pagerPresses);
    expectTransform(s.zoom->lastTransform(), T(3, 0, 0, 3, -240, -170));

    // Dragged far right, the release springs back to the left edge.
    QTest::mousePress(s.content, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(s.content, QPoint(290, 190));
    // The limit is not applied during the drag: -240 + 280 = 40 leaves a gap at the left edge
    // until the release.
    EXPECT_GT(s.zoom->transform().dx(), 0);
    QTest::mouseRelease(s.content, Qt::LeftButton, {}, QPoint(290, 190));
    expectTransform(s.zoom->transform(), T(3, 0, 0, 3, 0, 0));
    EXPECT_TRUE(s.zoom->isAnimating());
    // Read before the clock moves, at the very start of the spring, where the shown offset must
    // already be a finite number.
    const QTransform during = s.zoom->shownTransform();
    EXPECT_TRUE(std::isfinite(during.dx()));
    clock().advance(0.5);
    EXPECT_FALSE(s.zoom->isAnimating());
    expectTransform(s.zoom->shownTransform(), T(3, 0, 0, 3, 0, 0));
    EXPECT_EQ(s.pixel(299, 199), QColor(Qt::red)); // content x = 100 at the right edge
}

void sendWheel(QWidget* target, QPointF at, int delta, Qt::KeyboardModifiers modifiers)
{
    // The pixel delta is left empty, so the angle delta alone carries the movement, 120 for each
    // notch of an ordinary wheel.
    QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &wheel);
}

TEST_F(ZoomableTest, CtrlWheelZoomsAboutThePointerAndSpringsBack)
{
    Screen s;
    sendWheel(s.content, QPointF(100, 50), 120, Qt::NoModifier);
    EXPECT_TRUE(s.zoom->transform().isIdentity()); // a plain wheel is left to the enclosing view

    sendWheel(s.content, QPointF(100, 50), 240, Qt::ControlModifier);
    // A delta of 240 is two notches, each multiplying the scale by 1.25.
    const double scale = 1.25 * 1.25;
    EXPECT_NEAR(ZoomableModifier::scaleX(s.zoom->transform()), scale, 1e-9);
    // Checks the anchor by mapping it: the content point under the pointer must land on itself
    // whatever the offset is.
    const QPointF fixed = s.zoom->transform().map(QPointF(100, 50));
    EXPECT_NEAR(fixed.x(), 100, 1e-9);
    EXPECT_NEAR(fixed.y(), 50, 1e-9);
    expectTransform(s.zoom->lastTransform(), s.zoom->transform());

    // Zooming out past the minimum snaps back to the unzoomed state; the spring settles.
    sendWheel(s.content, QPointF(20, 20), -480, Qt::ControlModifier);
    // Four notches out give 1.5625 / 1.25^4 = 0.64, below the minimum of 1, so the limit drops
    // scale and offset together.
    EXPECT_TRUE(s.zoom->transform().isIdentity());
    EXPECT_TRUE(s.zoom->isAnimating());
    clock().advance(0.5);
    EXPECT_FALSE(s.zoom->isAnimating());
    EXPECT_TRUE(s.zoom->shownTransform().isIdentity());
}

void sendGesture(QWidget* target, Qt::NativeGestureType type, QPointF at, double value)
{
    // The same point serves as local and window position, which holds because the wrapper fills
    // its window from (0, 0).
    QNativeGestureEvent event(type, QPointingDevice::primaryPointingDevice(), 2, at, at, target->mapToGlobal(at), value, QPointF());
    QApplication::sendEvent(target, &event);
}

TEST_F(ZoomableTest, TrackpadPinchZoomsAboutItsStartPoint)
{
    Screen s;
    sendGesture(s.zoom, Qt::BeginNativeGesture, QPointF(60, 40), 0);
    sendGesture(s.zoom, Qt::ZoomNativeGesture, QPointF(64, 42), 0.5); // about where it began
    sendGesture(s.zoom, Qt::ZoomNativeGesture, QPointF(70, 45), 1.0 / 3.0); // 1.5 * 4/3 = 2
    // Each zoom value is an increment that multiplies the scale by 1 + value. The offset is (60,
    // 40) * (1 - 2), from the begin event's point; the later positions do not shift it.
    expectTransform(s.zoom->transform(), T(2, 0, 0, 2, -60, -40));
    EXPECT_TRUE(s.zoom->lastTransform().isIdentity()); // still pinching
    sendGesture(s.zoom, Qt::EndNativeGesture, QPointF(70, 45), 0);
    expectTransform(s.zoom->lastTransform(), T(2, 0, 0, 2, -60, -40));

    // A pinch that ends at 0.8 of the unzoomed size springs back to it.
    Screen t;
    sendGesture(t.zoom, Qt::BeginNativeGesture, QPointF(150, 100), 0);
    sendGesture(t.zoom, Qt::ZoomNativeGesture, QPointF(150, 100), -0.2);
    // During the pinch the scale may go under the minimum; the limit comes with the end event.
    EXPECT_NEAR(ZoomableModifier::scaleX(t.zoom->transform()), 0.8, 1e-9);
    sendGesture(t.zoom, Qt::EndNativeGesture, QPointF(150, 100), 0);
    EXPECT_TRUE(t.zoom->transform().isIdentity());
    clock().advance(0.5);
    EXPECT_TRUE(t.zoom->shownTransform().isIdentity());
}

} // namespace

namespace {

TEST_F(ZoomableTest, TouchscreenPinchZoomsAboutWhereItBegan)
{
    Screen s;
    QPointingDevice* screen = QTest::createTouchDevice(QInputDevice::DeviceType::TouchScreen);
    QWidget* target = s.content;
    // Two fingers about (60, 40): the pinch begins when they first move
    // (60 points apart) and spreads to 120 apart, a zoom by 2 about there.
    QTest::touchEvent(target, screen).press(0, QPoint(40, 40)).press(1, QPoint(80, 40));
    // Each statement sends one touch frame with both fingers when its temporary sequence is
    // destroyed, so the fingers move together. Here they are at 30 and 90, which sets the
    // reference distance of 60.
    QTest::touchEvent(target, screen).move(0, QPoint(30, 40)).move(1, QPoint(90, 40));
    QTest::touchEvent(target, screen).move(0, QPoint(15, 40)).move(1, QPoint(105, 40));
    QTest::touchEvent(target, screen).move(0, QPoint(0, 40)).move(1, QPoint(120, 40));
    // The distance goes from 60 through 90 to 120 with the midpoint kept at (60, 40), so the scale
    // is 120 / 60 = 2 and the offset (-60, -40).
    expectTransform(s.zoom->transform(), T(2, 0, 0, 2, -60, -40));
    EXPECT_TRUE(s.zoom->lastTransform().isIdentity()) << "still pinching";
    QTest::touchEvent(target, screen).release(0, QPoint(0, 40)).release(1, QPoint(120, 40));
    expectTransform(s.zoom->lastTransform(), T(2, 0, 0, 2, -60, -40));

    // One finger still drags the enclosing view while unzoomed.
    Screen t;
    QTest::touchEvent(t.content, screen).press(0, QPoint(100, 100));
    QTest::touchEvent(t.content, screen).move(0, QPoint(160, 100));
    QTest::touchEvent(t.content, screen).release(0, QPoint(160, 100));
    // The pager counts only mouse events, so this also shows that the unhandled touch reaches it
    // as mouse input.
    EXPECT_GT(t.pager.presses, 0);
    EXPECT_GT(t.pager.moves, 0);
    EXPECT_TRUE(t.zoom->transform().isIdentity());
}

} // namespace

namespace {

TEST_F(ZoomableTest, TheColouredFormCentresTheZoomableViewOnItsGround)
{
    QWidget page;
    page.resize(300, 200);
    auto* layout = new QHBoxLayout(&page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* content = new Halves;
    // The fixed size keeps the content smaller than the page, so there is ground to see on every
    // side.
    content->setFixedSize(120, 80);
    layout->addWidget(content);
    // With a colour the call returns the backdrop, which takes the layout place; the wrapper is
    // reached through zoom().
    ZoomableBackdrop* ground = zoomable(content, 1.0, 3.0, QColor(0, 128, 0));
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));

    EXPECT_EQ(ground->parentWidget(), &page);
    EXPECT_EQ(ground->geometry(), QRect(0, 0, 300, 200)) << "the ground takes all the room";
    ZoomableModifier* zoom = ground->zoom();
    EXPECT_EQ(content->parentWidget(), zoom);
    // Centred means (300 - 120) / 2 = 90 across and (200 - 80) / 2 = 60 down.
    EXPECT_EQ(zoom->geometry(), QRect(90, 60, 120, 80)) << "the view, centred at its size";
    EXPECT_EQ(zoom->contentSize(), QSizeF(120, 80));
    const QImage shot = ground->grab().toImage();
    EXPECT_EQ(shot.pixelColor(5, 5), QColor(0, 128, 0));
    EXPECT_EQ(shot.pixelColor(295, 195), QColor(0, 128, 0));
    // Ground point (100, 100) is content point (10, 40), inside the red half.
    EXPECT_EQ(shot.pixelColor(100, 100), QColor(Qt::red));

    // The view in front zooms as the plain form does.
    QTest::mouseDClick(content, Qt::LeftButton, {}, QPoint(100, 50));
    expectTransform(zoom->transform(), T(3, 0, 0, 3, -200, -100));

    // A growing ground keeps the view centred.
    page.resize(400, 300);
    // Lets pending layout events run before the geometry is read.
    QApplication::processEvents();
    // (400 - 120) / 2 = 140 and (300 - 80) / 2 = 110. The size stays 120 x 80 although the view is
    // zoomed, because zooming changes the transform and not the wrapper's geometry.
    EXPECT_EQ(zoom->geometry(), QRect(140, 110, 120, 80));
}

} // namespace
