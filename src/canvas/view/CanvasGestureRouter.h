// Turns the desktop input on the canvas host into the canvas gestures the
// editor answers: touches, tap, double tap, pan and pinch.
//
// Every press, move and release on the host is a touch; so is a wheel burst
// or a trackpad gesture while it lasts. Presses that a canvas item takes
// (one whose accepted mouse buttons include the button, such as a handle or
// an enabled mask drawing view) stay with the item; the router still reports
// them as touches. Otherwise:
//   - left drag beyond the drag distance: one-finger pan;
//   - left click / double click: tap / double tap (the click acts at once);
//   - middle drag, Space + left drag, wheel or two-finger trackpad scroll:
//     two-finger pan;
//   - Ctrl + wheel (each 120 units scale by 1.1), trackpad pinch or a
//     touchscreen pinch: pinch, its scale cumulative from the start;
//   - rotation gestures are ignored.
// A stylus goes to the canvas view under it that takes tablet input (the
// mask drawing view, as a pencil); otherwise it acts as the mouse.
// A wheel burst without scroll phases begins with its first event and ends
// 0.3 s after its last one, on the dispatch clock.
//
// All points are in the host's viewport coordinates, which are the scene's.
#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>

#include <memory>

class CanvasHost;
class CanvasView;
class QGestureEvent;
class QMouseEvent;
class QNativeGestureEvent;
class QTabletEvent;
class QWheelEvent;
class QWidget;

enum class CanvasGesturePhase { began, changed, ended, cancelled };

enum class CanvasGestureKind { tap, doubleTap, pan, pinch, longPress };

// A pan as its handler sees it. The handler may set `translation` back to
// zero; the router keeps accumulating from what the handler left.
struct CanvasPan {
    CanvasGesturePhase phase = CanvasGesturePhase::began;
    QPointF location;
    QPointF translation;
    // 1 for a left drag, 2 for the two-finger forms.
    int touches = 1;
};

// A pinch as its handler sees it. The handler may set `scale` back to 1; the
// router multiplies further steps onto what the handler left.
struct CanvasPinch {
    CanvasGesturePhase phase = CanvasGesturePhase::began;
    QPointF location;
    double scale = 1;
};

class CanvasGestureTarget {
public:
    virtual ~CanvasGestureTarget() = default;
    // `touchedView`: the canvas view under the point, or none.
    virtual void canvasTouchesBegan(const QPointF& point, CanvasView* touchedView) = 0;
    virtual void canvasTouchesMoved(const QPointF& point) = 0;
    virtual void canvasTouchesEnded() = 0;
    virtual void canvasTap(const QPointF& point, CanvasView* tappedView) = 0;
    virtual void canvasDoubleTap(const QPointF& point) = 0;
    virtual void canvasPan(CanvasPan& pan) = 0;
    virtual void canvasPinch(CanvasPinch& pinch) = 0;
    // Whether the pan may run now (a handle drag turns it off).
    virtual bool canvasPanAllowed() const { return true; }
};

class CanvasGestureRouter : public QObject {
    Q_OBJECT
public:
    // Watches `host` and its viewport; the router is a child of the host.
    CanvasGestureRouter(CanvasHost* host, std::unique_ptr<CanvasGestureTarget> target);
    ~CanvasGestureRouter() override;

    // Also watch `source` for the Space key (the widget that has the focus
    // while the canvas is shown). Never consumes its events.
    void watchKeys(QWidget* source);

    // The pan's settings, as the view states give them.
    bool isPanEnabled() const { return panEnabled_; }
    void setPanEnabled(bool enabled);
    int minimumNumberOfTouches() const { return minimumTouches_; }
    void setMinimumNumberOfTouches(int touches) { minimumTouches_ = touches; }

    // Seconds after the last wheel event without phases that end its burst.
    static constexpr double wheelBurstEnd = 0.3;
    // Scale factor of one wheel notch (120 units) with Ctrl held.
    static constexpr double wheelNotchScale = 1.1;

    bool isSpaceHeld() const { return spaceHeld_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // pending: pressed, not yet beyond the drag distance; spent: dragged
    // without a gesture to run.
    enum class Drag { none, pending, pan, spent, item };
    enum class Burst { none, pan, pinch };

    bool mousePress(QMouseEvent* event);
    bool mouseMove(QMouseEvent* event);
    bool mouseRelease(QMouseEvent* event);
    bool mouseDoubleClick(QMouseEvent* event);
    bool wheel(QWheelEvent* event);
    bool nativeGesture(QNativeGestureEvent* event);
    bool gesture(QGestureEvent* event);
    bool tablet(QTabletEvent* event);

    void sendPan(CanvasGesturePhase phase, const QPointF& location);
    void sendPinch(CanvasGesturePhase phase, const QPointF& location);
    void beginBurst(Burst kind, const QPointF& location);
    void endBurst();
    void scheduleBurstEnd();
    bool itemTakes(const QPointF& point, Qt::MouseButton button) const;

    QPointer<CanvasHost> host_;
    std::unique_ptr<CanvasGestureTarget> target_;
    bool panEnabled_ = true;
    int minimumTouches_ = 1;
    bool spaceHeld_ = false;

    Drag drag_ = Drag::none;
    Qt::MouseButton dragButton_ = Qt::NoButton;
    int dragTouches_ = 1;
    QPointF pressPoint_;
    QPointF lastPoint_;
    QPointF panTranslation_;
    bool panRunning_ = false;
    bool doubleClick_ = false;

    Burst burst_ = Burst::none;
    quint64 burstSerial_ = 0;
    QPointF burstPoint_;
    double pinchScale_ = 1;
    bool pinchRunning_ = false;
    bool nativePinch_ = false;
    bool touchPinch_ = false;
    // The view that took the stylus's press, until it lifts.
    QPointer<CanvasView> tabletView_;
};
