// See CanvasGestureRouter.h.
#include "canvas/view/CanvasGestureRouter.h"

#include "canvas/view/CanvasHost.h"
#include "canvas/view/CanvasView.h"
#include "platform/dispatch/Dispatch.h"

#include <QApplication>
#include <QGestureEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPinchGesture>
#include <QTabletEvent>
#include <QWheelEvent>

#include <cmath>

namespace {

// Points a wheel notch (120 units of angle) pans when the device reports no
// pixel distance.
constexpr double wheelNotchDistance = 40;

} // namespace

// Keys and focus changes can arrive at the host, pointer input at its viewport, so both are
// filtered. The viewport has to grab the pinch gesture, or Qt would send it no gesture events for
// touchscreen pinches.
CanvasGestureRouter::CanvasGestureRouter(CanvasHost* host, std::unique_ptr<CanvasGestureTarget> target)
    : QObject(host), host_(host), target_(std::move(target))
{
    host->installEventFilter(this);
    host->viewport()->installEventFilter(this);
    host->viewport()->grabGesture(Qt::PinchGesture);
}

// Asks the host for its viewport, so the router must go while the host is still a whole
// CanvasHost; ~CanvasHost deletes its routers for that reason.
CanvasGestureRouter::~CanvasGestureRouter()
{
    if (host_) {
        host_->removeEventFilter(this);
        host_->viewport()->removeEventFilter(this);
    }
}

void CanvasGestureRouter::watchKeys(QWidget* source)
{
    if (source)
        source->installEventFilter(this);
}

// Read only when a pan is about to begin, in mouseMove() and beginBurst(); a pan already running
// goes on to its end.
void CanvasGestureRouter::setPanEnabled(bool enabled)
{
    panEnabled_ = enabled;
}

bool CanvasGestureRouter::eventFilter(QObject* watched, QEvent* event)
{
    // Keys and focus losses count from every watched object, including those given to watchKeys(),
    // and are passed on. Pointer input is handled below for the viewport alone, because its
    // positions are taken as viewport coordinates.
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(event);
        // A held key can repeat as pairs of release and press, which would make `spaceHeld_`
        // flicker during a drag.
        if (key->key() == Qt::Key_Space && !key->isAutoRepeat())
            spaceHeld_ = event->type() == QEvent::KeyPress;
        return false;
    }
    // Once the focus is gone the release of Space may go to another widget; a key still counted as
    // held would turn the next left drag into a two-finger pan.
    case QEvent::FocusOut:
    case QEvent::WindowDeactivate:
        spaceHeld_ = false;
        return false;
    default:
        break;
    }
    if (!host_ || watched != host_->viewport())
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        return mousePress(static_cast<QMouseEvent*>(event));
    case QEvent::MouseMove:
        return mouseMove(static_cast<QMouseEvent*>(event));
    case QEvent::MouseButtonRelease:
        return mouseRelease(static_cast<QMouseEvent*>(event));
    case QEvent::MouseButtonDblClick:
        return mouseDoubleClick(static_cast<QMouseEvent*>(event));
    case QEvent::Wheel:
        return wheel(static_cast<QWheelEvent*>(event));
    case QEvent::NativeGesture:
        return nativeGesture(static_cast<QNativeGestureEvent*>(event));
    case QEvent::Gesture:
        return gesture(static_cast<QGestureEvent*>(event));
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
        return tablet(static_cast<QTabletEvent*>(event));
    default:
        return false;
    }
}

// ---- stylus -----------------------------------------------------------------------------

bool CanvasGestureRouter::tablet(QTabletEvent* event)
{
    const QPointF point = event->position();
    if (event->type() == QEvent::TabletPress) {
        // A further press while a view holds the stylus is swallowed; one during a mouse drag is
        // left to act as the mouse.
        if (tabletView_ || drag_ != Drag::none)
            return tabletView_ != nullptr;
        // Offers the press to the deepest view under the point and then to its ancestors, each in
        // its own coordinates, until one takes it.
        for (CanvasView* view = host_->hitTest(point); view; view = view->superview()) {
            if (view->handleTabletEvent(event, view->convertPointFrom(point, nullptr))) {
                tabletView_ = view;
                break;
            }
        }
        if (!tabletView_)
            return false; // the stylus then acts as the mouse
        event->accept();
        target_->canvasTouchesBegan(point, host_->hitTest(point));
        return true;
    }
    if (!tabletView_)
        return false;
    event->accept();
    CanvasView* view = tabletView_;
    // The view that took the press gets the whole stroke without a new hit test, even when the
    // stylus leaves its bounds.
    view->handleTabletEvent(event, view->convertPointFrom(point, nullptr));
    if (event->type() == QEvent::TabletRelease) {
        tabletView_ = nullptr;
        target_->canvasTouchesEnded();
    } else {
        target_->canvasTouchesMoved(point);
    }
    return true;
}

// Asks only the deepest view under the point; an ancestor that accepts the button does not count.
bool CanvasGestureRouter::itemTakes(const QPointF& point, Qt::MouseButton button) const
{
    const CanvasView* hit = host_->hitTest(point);
    return hit && (hit->acceptedMouseButtons() & button);
}

// ---- mouse ---------------------------------------------------------------------------

bool CanvasGestureRouter::mousePress(QMouseEvent* event)
{
    const QPointF point = event->position();
    if (drag_ != Drag::none)
        return drag_ != Drag::item; // a second button during a drag starts nothing
    // Reported before it is settled who takes the press, so the target hears of presses on items
    // too.
    target_->canvasTouchesBegan(point, host_->hitTest(point));
    dragButton_ = event->button();
    // The two-finger forms skip the item test below, so a middle drag that starts on a handle
    // still pans the canvas.
    const bool twoFingers = dragButton_ == Qt::MiddleButton || (dragButton_ == Qt::LeftButton && spaceHeld_);
    if (!twoFingers && itemTakes(point, dragButton_)) {
        drag_ = Drag::item;
        return false;
    }
    drag_ = Drag::pending;
    // Other buttons are touches that make no gesture.
    dragTouches_ = twoFingers ? 2 : (dragButton_ == Qt::LeftButton ? 1 : 0);
    pressPoint_ = lastPoint_ = point;
    panTranslation_ = QPointF();
    panRunning_ = false;
    doubleClick_ = false;
    return true;
}

bool CanvasGestureRouter::mouseDoubleClick(QMouseEvent* event)
{
    // Qt sends the double click in place of the second press, so it has to start a drag like any
    // press. The flag is set afterwards because mousePress() clears it. The target thus gets a tap
    // at the first release and a double tap at the second.
    const bool passed = !mousePress(event);
    if (drag_ == Drag::pending && dragTouches_ == 1)
        doubleClick_ = true;
    return !passed;
}

bool CanvasGestureRouter::mouseMove(QMouseEvent* event)
{
    if (drag_ == Drag::none)
        return false;
    const QPointF point = event->position();
    target_->canvasTouchesMoved(point);
    if (drag_ == Drag::item)
        return false;
    if (drag_ == Drag::pending && dragTouches_ > 0 &&
        (point - pressPoint_).manhattanLength() >= QApplication::startDragDistance()) {
        // Tested once, when the drag distance is reached. If the pan may not run then, the drag is
        // spent: it makes no pan later on and no tap at its release.
        if (panEnabled_ && dragTouches_ >= minimumTouches_ && target_->canvasPanAllowed()) {
            drag_ = Drag::pan;
            panRunning_ = true;
            panTranslation_ = point - pressPoint_;
            sendPan(CanvasGesturePhase::began, point);
            // The distance before the pan began is part of its first change.
            sendPan(CanvasGesturePhase::changed, point);
        } else {
            drag_ = Drag::spent;
        }
    } else if (drag_ == Drag::pan) {
        // Added step by step instead of measured from `pressPoint_`, since the handler may have
        // reset the translation in between.
        panTranslation_ += point - lastPoint_;
        sendPan(CanvasGesturePhase::changed, point);
    }
    lastPoint_ = point;
    return true;
}

bool CanvasGestureRouter::mouseRelease(QMouseEvent* event)
{
    // Only the button that began the drag ends it. Other releases are swallowed, except during an
    // item's drag, where they go on to the item.
    if (drag_ == Drag::none || event->button() != dragButton_)
        return drag_ != Drag::none && drag_ != Drag::item;
    const QPointF point = event->position();
    const Drag drag = drag_;
    // Cleared before the target is called, so its handlers find the router idle again.
    drag_ = Drag::none;
    if (drag == Drag::pan) {
        // The release may lie beyond the last move; that final step belongs to the pan as well.
        panTranslation_ += point - lastPoint_;
        panRunning_ = false;
        // Still pending means the pointer never reached the drag distance, so this was a click.
        // Spent drags, item drags and buttons without a gesture only end their touches.
        sendPan(CanvasGesturePhase::ended, point);
    } else if (drag == Drag::pending && dragTouches_ == 1) {
        if (doubleClick_)
            target_->canvasDoubleTap(point);
        else
            target_->canvasTap(point, host_->hitTest(point));
    }
    doubleClick_ = false;
    target_->canvasTouchesEnded();
    return drag != Drag::item;
}

void CanvasGestureRouter::sendPan(CanvasGesturePhase phase, const QPointF& location)
{
    // The handler works on this copy and its translation is read back. If 30 points have gathered
    // and the handler sets zero, a further move of 5 reports 5, not 35.
    CanvasPan pan{phase, location, panTranslation_, dragTouches_};
    target_->canvasPan(pan);
    panTranslation_ = pan.translation;
}

// ---- wheel bursts ----------------------------------------------------------------------

void CanvasGestureRouter::beginBurst(Burst kind, const QPointF& location)
{
    burst_ = kind;
    burstPoint_ = location;
    target_->canvasTouchesBegan(location, host_->hitTest(location));
    if (kind == Burst::pinch) {
        pinchScale_ = 1;
        pinchRunning_ = true;
        sendPinch(CanvasGesturePhase::began, location);
    } else {
        panTranslation_ = QPointF();
        dragTouches_ = 2;
        // Decided once for the whole burst. When refused, the wheel events are still swallowed and
        // the target hears only of the touches.
        panRunning_ = panEnabled_ && target_->canvasPanAllowed();
        if (panRunning_)
            sendPan(CanvasGesturePhase::began, location);
    }
}

void CanvasGestureRouter::endBurst()
{
    const Burst kind = burst_;
    burst_ = Burst::none;
    // Makes any end still scheduled for this burst stale, so that it cannot cut short the next
    // one.
    ++burstSerial_;
    if (kind == Burst::pinch) {
        pinchRunning_ = false;
        sendPinch(CanvasGesturePhase::ended, burstPoint_);
    } else if (kind == Burst::pan && panRunning_) {
        panRunning_ = false;
        sendPan(CanvasGesturePhase::ended, burstPoint_);
    }
    if (kind != Burst::none)
        target_->canvasTouchesEnded();
}

void CanvasGestureRouter::scheduleBurstEnd()
{
    // Each event takes a new serial, so only the last scheduled end finds its own. With events at
    // 0, 0.1 and 0.2 s, the ends due at 0.3 and 0.4 s do nothing and the one at 0.5 s closes the
    // burst. The QPointer covers a router deleted in the meantime.
    const quint64 serial = ++burstSerial_;
    QPointer<CanvasGestureRouter> self(this);
    platform::Dispatch::mainAfter(wheelBurstEnd, [self, serial] {
        if (self && self->burstSerial_ == serial && self->burst_ != Burst::none)
            self->endBurst();
    });
}

bool CanvasGestureRouter::wheel(QWheelEvent* event)
{
    // Swallowed, so that the wheel starts no second gesture during a drag or a pinch.
    if (drag_ != Drag::none || nativePinch_ || touchPinch_)
        return true;
    const QPointF point = event->position();
    const Burst kind = (event->modifiers() & Qt::ControlModifier) ? Burst::pinch : Burst::pan;
    const Qt::ScrollPhase phase = event->phase();
    if (phase == Qt::ScrollEnd) {
        if (burst_ != Burst::none)
            endBurst();
        return true;
    }
    // Pressing or releasing Ctrl in mid-scroll changes the kind; the old gesture gets its end
    // before the new one begins.
    if (burst_ != Burst::none && burst_ != kind)
        endBurst();
    if (burst_ == Burst::none)
        beginBurst(kind, point);
    burstPoint_ = point;

    if (kind == Burst::pinch) {
        const QPoint angle = event->angleDelta();
        const int units = angle.y() != 0 ? angle.y() : angle.x();
        // Steps multiply, so opposite turns cancel out: 240 units give 1.21, -120 give about 0.909
        // and 60 about 1.049. The divisor is a double to keep parts of a notch.
        pinchScale_ *= std::pow(wheelNotchScale, units / 120.0);
        sendPinch(CanvasGesturePhase::changed, point);
    } else {
        // Pixel distances are used as they come; otherwise 120 units of angle make 40 points and
        // 30 units make 10.
        const QPointF delta = !event->pixelDelta().isNull()
                                  ? QPointF(event->pixelDelta())
                                  : QPointF(event->angleDelta()) * (wheelNotchDistance / 120.0);
        panTranslation_ += delta;
        if (panRunning_)
            sendPan(CanvasGesturePhase::changed, point);
    }
    // Without phases nothing says when the fingers left: the burst ends
    // when the events stop.
    if (phase == Qt::NoScrollPhase)
        scheduleBurstEnd();
    return true;
}

// ---- pinches -------------------------------------------------------------------------

void CanvasGestureRouter::sendPinch(CanvasGesturePhase phase, const QPointF& location)
{
    // As in sendPan(), the scale is read back, so a handler that sets it to 1 gets only the
    // following steps.
    CanvasPinch pinch{phase, location, pinchScale_};
    target_->canvasPinch(pinch);
    pinchScale_ = pinch.scale;
}

bool CanvasGestureRouter::nativeGesture(QNativeGestureEvent* event)
{
    const QPointF point = event->position();
    switch (event->gestureType()) {
    case Qt::BeginNativeGesture:
        return true;
    case Qt::ZoomNativeGesture:
        // The pinch starts with the first zoom step, because the begin event does not tell a zoom
        // from a rotation.
        if (!nativePinch_) {
            // A wheel burst has to end first, since it shares `pinchScale_` and `burstPoint_` with
            // this pinch.
            if (burst_ != Burst::none)
                endBurst();
            nativePinch_ = true;
            pinchScale_ = 1;
            target_->canvasTouchesBegan(point, host_->hitTest(point));
            sendPinch(CanvasGesturePhase::began, point);
        }
        burstPoint_ = point;
        // The value is the change of this step: two steps of 0.1 bring the scale to 1.21.
        pinchScale_ *= 1.0 + event->value();
        sendPinch(CanvasGesturePhase::changed, point);
        return true;
    case Qt::EndNativeGesture:
        // Without a zoom step no pinch was begun, so there is none to end.
        if (nativePinch_) {
            nativePinch_ = false;
            sendPinch(CanvasGesturePhase::ended, burstPoint_);
            target_->canvasTouchesEnded();
        }
        return true;
    default:
        // Rotation and the other trackpad gestures do nothing on the canvas.
        return true;
    }
}

bool CanvasGestureRouter::gesture(QGestureEvent* event)
{
    auto* pinch = static_cast<QPinchGesture*>(event->gesture(Qt::PinchGesture));
    if (!pinch)
        return false;
    // Qt keeps sending a gesture's later states to the widget that accepted its start.
    event->accept(pinch);
    const QPointF point = host_->viewport()->mapFromGlobal(pinch->centerPoint());
    switch (pinch->state()) {
    case Qt::GestureStarted:
        touchPinch_ = true;
        pinchScale_ = 1;
        target_->canvasTouchesBegan(point, host_->hitTest(point));
        sendPinch(CanvasGesturePhase::began, point);
        break;
    case Qt::GestureUpdated:
        if (!touchPinch_)
            break;
        // The factor is relative to the previous step. The flag keeps it from being multiplied in
        // again when only the centre or the angle changed.
        if (pinch->changeFlags() & QPinchGesture::ScaleFactorChanged)
            pinchScale_ *= pinch->scaleFactor();
        sendPinch(CanvasGesturePhase::changed, point);
        break;
    case Qt::GestureFinished:
    // A cancelled pinch reaches the target as ended, and the scale gathered so far stands.
    case Qt::GestureCanceled:
        if (!touchPinch_)
            break;
        touchPinch_ = false;
        sendPinch(CanvasGesturePhase::ended, point);
        target_->canvasTouchesEnded();
        break;
    default:
        break;
    }
    return true;
}
