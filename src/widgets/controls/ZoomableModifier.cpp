/*
 * Wraps a widget so that it can be zoomed and dragged. Mouse, wheel and pinch input all end in a
 * few gesture methods that work on three transforms: the one fixed when the last gesture ended,
 * the target of the current gesture, and the one on screen. Each change during a gesture is
 * computed from the fixed transform, and its end limits the target and fixes it. A tween moves the
 * screen transform towards the target and hands it to a graphics effect that repaints the content.
 * The backdrop and the two free functions put the wrapper in place of an existing view.
 */
#include "widgets/controls/ZoomableModifier.h"

#include "widgets/feedback/helpers/AnimationCurve.h"
#include "widgets/feedback/helpers/DispatchTween.h"

#include <QGestureEvent>
#include <QGraphicsEffect>
#include <QLayout>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double dampingFraction = 0.85;
// Spring responses (the period of the undamped spring) in seconds.
constexpr double followResponse = 0.15;
constexpr double settleResponse = 0.1;
constexpr double doubleTapDuration = 0.15;

// The time a spring of `response` and `dampingFraction` takes to settle
// (its envelope down to e^-4), in the form the shared spring curve takes.
double settlingTime(double response) { return 4.0 * response / (2.0 * std::numbers::pi * dampingFraction); }

// Blends the six affine entries one by one; f is not clamped, so a value above 1 passes the
// target.
QTransform mix(const QTransform& from, const QTransform& to, double f)
{
    auto at = [f](double a, double b) { return a + (b - a) * f; };
    return QTransform(at(from.m11(), to.m11()), at(from.m12(), to.m12()), at(from.m21(), to.m21()),
                      at(from.m22(), to.m22()), at(from.dx(), to.dx()), at(from.dy(), to.dy()));
}

} // namespace

// Draws the content through the shown transform. The content paints itself
// again in its own coordinates under that transform, limited to the part that
// falls inside its frame, so text and pictures stay sharp when zoomed and the
// work does not grow with the zoom.
class ZoomableModifier::ZoomEffect : public QGraphicsEffect {
public:
    ZoomEffect(QWidget* content, QObject* parent) : QGraphicsEffect(parent), content_(content) {}
    QTransform shown;

protected:
    void draw(QPainter* painter) override
    {
        // Rendering the content can lead back into this effect, and `inside_` makes that nested
        // call draw the plain source instead of recursing. A transform without an inverse also
        // falls back to the plain source, since the visible part could not be computed.
        if (shown.isIdentity() || inside_ || !content_ || !shown.isInvertible()) {
            drawSource(painter);
            return;
        }
        const QRectF frame(content_->rect());
        // The inverse maps the frame back to the part of the content seen through it. For a width
        // of 400, scale 2 and dx -100, that is x from 50 to 250.
        const QRect visible = shown.inverted().mapRect(frame).intersected(frame).toAlignedRect();
        if (visible.isEmpty())
            return;
        inside_ = true;
        painter->save();
        painter->setWorldTransform(shown, true);
        // The target offset equals the region's own corner, so the part is drawn where it lies in
        // the content and the world transform alone moves it.
        content_->render(painter, visible.topLeft(), QRegion(visible));
        painter->restore();
        inside_ = false;
    }

private:
    QPointer<QWidget> content_;
    bool inside_ = false;
};

ZoomableModifier::ZoomableModifier(QWidget* content, double minZoomScale, double doubleTapZoomScale, QWidget* parent)
    : QWidget(parent), minZoomScale(minZoomScale), doubleTapZoomScale(doubleTapZoomScale),
      tween_(new feedback_anim::DispatchTween(this))
{
    // A touchscreen pinch comes as a pinch gesture, recognised from the touches.
    setAttribute(Qt::WA_AcceptTouchEvents);
    grabGesture(Qt::PinchGesture);
    // The content may be null, as when zoomable() builds the wrapper first and adopts the view
    // later.
    adopt(content);
}

void ZoomableModifier::adopt(QWidget* content)
{
    if (!content)
        return;
    content_ = content;
    // Makes the wrapper the content's Qt parent and so its owner. Reparenting hides a widget,
    // hence the show() at the end.
    content_->setParent(this);
    content_->setGeometry(rect());
    // The effect belongs to the content and is destroyed with it.
    effect_ = new ZoomEffect(content_, content_);
    content_->setGraphicsEffect(effect_);
    // Ctrl+wheel and pinches zoom even over content that takes wheel events itself.
    content_->installEventFilter(this);
    content_->show();
}

ZoomableModifier::~ZoomableModifier() = default;

bool ZoomableModifier::isAnimating() const { return tween_->isRunning(); }

double ZoomableModifier::scaleX(const QTransform& t) { return std::hypot(t.m11(), t.m21()); }

double ZoomableModifier::scaleY(const QTransform& t) { return std::hypot(t.m12(), t.m22()); }

// Returns the identity when either scale is under the minimum, which drops the whole zoom.
// Otherwise the offset is held so that no gap opens at an edge: at scale 2 and width 400, dx stays
// within -400 to 0, so 50 becomes 0 and -500 becomes -400. At a permitted scale below 1 the lower
// bound is positive, and the outer min() then gives 0.
QTransform ZoomableModifier::limitTransform(const QTransform& t, double minZoomScale, const QSizeF& contentSize)
{
    const double sx = scaleX(t);
    const double sy = scaleY(t);
    if (sx < minZoomScale || sy < minZoomScale)
        return QTransform();
    const double tx = std::min(0.0, std::max(t.dx(), -(sx - 1) * contentSize.width()));
    const double ty = std::min(0.0, std::max(t.dy(), -(sy - 1) * contentSize.height()));
    return QTransform(t.m11(), t.m12(), t.m21(), t.m22(), tx, ty);
}

// `translation` is the whole distance since the press, so it is applied to the last fixed
// transform and not added to the current one. The offset is not limited here; dragEnded() brings
// the content back within its bounds.
void ZoomableModifier::dragChanged(const QPointF& translation)
{
    const double sx = scaleX(transform_);
    const double sy = scaleY(transform_);
    if (sx <= 0 || sy <= 0)
        return;
    // Moving in the content's own coordinates by the screen distance over the scale
    // moves the content on screen by exactly the pointer's distance.
    QTransform t = lastTransform_;
    // translate() works before the existing scale: at scale 2 a pointer distance of 30 becomes 15
    // here and moves the content 30 on screen.
    t.translate(translation.x() / sx, translation.y() / sy);
    transform_ = t;
    animateTo(transform_, Motion::followSpring);
}

void ZoomableModifier::dragEnded()
{
    // Both transforms take the limited value, so the next gesture starts from what the animation
    // settles on.
    const QTransform t = limitTransform(transform_);
    transform_ = t;
    lastTransform_ = t;
    animateTo(t, Motion::settleSpring);
}

// `magnification` is the total factor since the gesture began, not the latest step, because it
// multiplies the fixed transform each time. The anchor is a fraction of the view, turned into a
// point with the stored content size.
void ZoomableModifier::magnifyChanged(double magnification, const QPointF& unitAnchor)
{
    const QPointF a(unitAnchor.x() * contentSize_.width(), unitAnchor.y() * contentSize_.height());
    // A scale by `magnification` about the anchor, applied after the last transform.
    const QTransform step = QTransform::fromTranslate(-a.x(), -a.y()) * QTransform::fromScale(magnification, magnification)
        * QTransform::fromTranslate(a.x(), a.y());
    transform_ = lastTransform_ * step;
    animateTo(transform_, Motion::followSpring);
}

void ZoomableModifier::magnifyEnded() { dragEnded(); }

// Any zoom or offset is reset to the identity; only an untouched view zooms in. The tapped point
// stays put: at scale 3 a tap at (100, 50) gives the offset (-200, -100).
void ZoomableModifier::doubleTapEnded(const QPointF& location)
{
    QTransform t;
    if (transform_.isIdentity()) {
        t = QTransform::fromTranslate(-location.x(), -location.y())
            * QTransform::fromScale(doubleTapZoomScale, doubleTapZoomScale)
            * QTransform::fromTranslate(location.x(), location.y());
    }
    transform_ = t;
    lastTransform_ = t;
    animateTo(t, Motion::linear);
}

void ZoomableModifier::animateTo(const QTransform& target, Motion motion)
{
    // Starting from what is on screen, not from the previous target, avoids a jump when a new
    // change arrives during an animation.
    const QTransform from = shown_;
    // With the constants above, following takes about 0.112 s and settling about 0.075 s, against
    // 0.15 s for the double tap.
    const double duration = motion == Motion::linear ? doubleTapDuration
                                                     : settlingTime(motion == Motion::followSpring ? followResponse : settleResponse);
    tween_->start(duration, [this, from, target, motion, duration](double fraction) {
        const double f = motion == Motion::linear ? fraction : feedback_anim::spring(fraction * duration, duration, dampingFraction, 0.0);
        // The last step sets the target itself, since the spring is only close to it by then. An
        // exact identity also lets the effect draw the plain source again.
        setShown(fraction >= 1.0 ? target : mix(from, target, f));
    });
}

void ZoomableModifier::setShown(const QTransform& t)
{
    shown_ = t;
    if (effect_) {
        effect_->shown = t;
        effect_->update();
    }
}

void ZoomableModifier::takeContentSize()
{
    // The first non-empty size is kept for good; later resizes still move the content but leave
    // this size as it is.
    if (sizeTaken_ || size().isEmpty())
        return;
    contentSize_ = size();
    sizeTaken_ = true;
}

bool ZoomableModifier::eventFilter(QObject* watched, QEvent* event)
{
    // The content fills the wrapper, so its positions are the wrapper's.
    if (watched == content_ && event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        // A plain wheel event goes on to the content, so it can still scroll.
        if (!(wheel->modifiers() & Qt::ControlModifier))
            return false;
        wheelEvent(wheel);
        return wheel->isAccepted();
    }
    if (watched == content_ && event->type() == QEvent::NativeGesture)
        return handleGesture(static_cast<QNativeGestureEvent*>(event));
    return QWidget::eventFilter(watched, event);
}

bool ZoomableModifier::event(QEvent* event)
{
    if (event->type() == QEvent::NativeGesture && handleGesture(static_cast<QNativeGestureEvent*>(event)))
        return true;
    if (event->type() == QEvent::Gesture) {
        auto* gestures = static_cast<QGestureEvent*>(event);
        if (auto* pinch = static_cast<QPinchGesture*>(gestures->gesture(Qt::PinchGesture))) {
            gestures->accept(pinch);
            // This gesture reports its total scale, so it can go to magnifyChanged() directly,
            // unlike the native steps that have to be multiplied up.
            handlePinch(pinch->state(), mapFromGlobal(pinch->centerPoint()), pinch->totalScaleFactor());
            return true;
        }
    }
    return QWidget::event(event);
}

void ZoomableModifier::handlePinch(Qt::GestureState state, const QPointF& centre, double totalScale)
{
    switch (state) {
    case Qt::GestureStarted:
    case Qt::GestureUpdated: {
        if (!pinching_) {
            // The anchor is taken once per pinch; fingers that drift afterwards do not move the
            // zoom centre.
            pinching_ = true;
            pinchAnchor_ = centre;
        }
        // The pinch zooms about where the fingers met the screen, as a trackpad pinch does.
        const QPointF unit(width() > 0 ? pinchAnchor_.x() / width() : 0, height() > 0 ? pinchAnchor_.y() / height() : 0);
        if (totalScale > 0)
            magnifyChanged(totalScale, unit);
        return;
    }
    case Qt::GestureFinished:
    case Qt::GestureCanceled:
        // A cancelled pinch settles like a finished one, and an end without a start changes
        // nothing.
        if (pinching_) {
            pinching_ = false;
            magnifyEnded();
        }
        return;
    default: return;
    }
}

bool ZoomableModifier::handleGesture(QNativeGestureEvent* gesture)
{
    switch (gesture->gestureType()) {
    case Qt::BeginNativeGesture:
        // Clearing the flag makes the next zoom step restart its factor at 1, even if the previous
        // pinch got no end event.
        pinching_ = false;
        pinchAnchor_ = gesture->position();
        anchorTaken_ = true;
        return true;
    case Qt::ZoomNativeGesture: {
        if (!pinching_) {
            // The pinch zooms about where it began (its first step when no begin came).
            pinching_ = true;
            magnification_ = 1;
            if (!anchorTaken_)
                pinchAnchor_ = gesture->position();
        }
        // Each event carries only its own increment, so the factors are multiplied: two steps of
        // 0.1 give 1.21.
        magnification_ *= 1.0 + gesture->value();
        const QPointF unit(width() > 0 ? pinchAnchor_.x() / width() : 0, height() > 0 ? pinchAnchor_.y() / height() : 0);
        magnifyChanged(magnification_, unit);
        return true;
    }
    case Qt::EndNativeGesture:
        anchorTaken_ = false;
        if (pinching_) {
            pinching_ = false;
            magnifyEnded();
        }
        return true;
    default:
        return false;
    }
}

void ZoomableModifier::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    takeContentSize();
}

void ZoomableModifier::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (content_)
        content_->setGeometry(rect());
    if (isVisible())
        takeContentSize();
}

void ZoomableModifier::mousePressEvent(QMouseEvent* event)
{
    // Unzoomed, the drag belongs to the enclosing view.
    if (event->button() != Qt::LeftButton || transform_.isIdentity()) {
        event->ignore();
        return;
    }
    pressTracked_ = true;
    dragging_ = false;
    pressPosition_ = event->position();
    event->accept();
}

void ZoomableModifier::mouseMoveEvent(QMouseEvent* event)
{
    if (!pressTracked_) {
        event->ignore();
        return;
    }
    const QPointF translation = event->position() - pressPosition_;
    // Once the threshold is passed the drag goes on even if the pointer returns to its start. The
    // distance is still measured from the press, so the content catches up with the pointer.
    if (!dragging_ && std::hypot(translation.x(), translation.y()) >= dragMinimumDistance)
        dragging_ = true;
    if (dragging_)
        dragChanged(translation);
    event->accept();
}

void ZoomableModifier::mouseReleaseEvent(QMouseEvent* event)
{
    if (!pressTracked_) {
        event->ignore();
        return;
    }
    pressTracked_ = false;
    // A press that never became a drag leaves the transform untouched.
    if (dragging_) {
        dragging_ = false;
        dragEnded();
    }
    event->accept();
}

void ZoomableModifier::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // The release that follows a double click then finds no tracked press and cannot end a drag.
    pressTracked_ = false;
    dragging_ = false;
    doubleTapEnded(event->position());
    event->accept();
}

void ZoomableModifier::wheelEvent(QWheelEvent* event)
{
    if (!(event->modifiers() & Qt::ControlModifier)) {
        event->ignore();
        return;
    }
    const QPoint delta = event->angleDelta();
    const int notches = delta.y() != 0 ? delta.y() : delta.x();
    if (notches == 0) {
        event->accept();
        return;
    }
    // One wheel notch is 120 units: 240 applies the step factor twice, and -120 divides by it.
    const double magnification = std::pow(wheelStepFactor, double(notches) / 120.0);
    const QPointF p = event->position();
    const QPointF unit(width() > 0 ? p.x() / width() : 0, height() > 0 ? p.y() / height() : 0);
    // Each wheel step is a whole pinch: zoom about the pointer, then settle.
    magnifyChanged(magnification, unit);
    magnifyEnded();
    event->accept();
}

ZoomableModifier* zoomable(QWidget* view, double minZoomScale, double doubleTapZoomScale)
{
    QWidget* parent = view->parentWidget();
    auto* wrapper = new ZoomableModifier(nullptr, minZoomScale, doubleTapZoomScale, parent);
    // The wrapper takes the view's place: its slot in the parent's layout, or its frame.
    if (parent && parent->layout() && parent->layout()->indexOf(view) >= 0)
        delete parent->layout()->replaceWidget(view, wrapper);
    else
        wrapper->setGeometry(view->geometry());
    // Adopting comes last because it changes the view's parent and geometry, which the replacement
    // above still needs.
    wrapper->adopt(view);
    if (parent && !view->isHidden())
        wrapper->show();
    return wrapper;
}

ZoomableBackdrop::ZoomableBackdrop(QWidget* view, double minZoomScale, double doubleTapZoomScale,
                                   const QColor& background, QWidget* parent)
    : QWidget(parent), background_(background)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    zoom_ = new ZoomableModifier(view, minZoomScale, doubleTapZoomScale, this);
    centreZoom();
}

void ZoomableBackdrop::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), background_);
}

void ZoomableBackdrop::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    centreZoom();
}

// The zoomed area takes the whole ground up to the view's maximum size and is centred: on a ground
// of 800 x 600, a maximum of 400 x 400 gives the corner (200, 100).
void ZoomableBackdrop::centreZoom()
{
    QWidget* view = zoom_->content();
    // The view grows to the ground's size as far as its own limits let it.
    const QSize limit = view ? view->maximumSize() : QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    const QSize shown = size().boundedTo(limit);
    zoom_->setGeometry(QRect(QPoint((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown));
}

ZoomableBackdrop* zoomable(QWidget* view, double minZoomScale, double doubleTapZoomScale, const QColor& background)
{
    QWidget* parent = view->parentWidget();
    // Read before adopt(), which shows the view and would hide the answer.
    const bool shown = parent && !view->isHidden();
    auto* ground = new ZoomableBackdrop(nullptr, minZoomScale, doubleTapZoomScale, background, parent);
    // The ground takes the view's place: its slot in the parent's layout, or its frame.
    if (parent && parent->layout() && parent->layout()->indexOf(view) >= 0)
        delete parent->layout()->replaceWidget(view, ground);
    else
        ground->setGeometry(view->geometry());
    ground->zoom()->adopt(view);
    // The constructor centred the zoom without a view, so the view's maximum size counts only from
    // this call on.
    ground->centreZoom();
    if (shown)
        ground->show();
    return ground;
}
