/*
 * Moves a toast in from its edge of the container and out again, and lets the user drag it.
 * attach() must come first: it stores the context, places the view, shifts it off its place and
 * installs this object as event filter on view and container. Mouse events on the view become pan
 * events, which update `panState` and the view's translation; on release that state decides
 * between asking the delegate for dismissal and springing back through animateIn(). The resting
 * place and the translation are kept apart, so the container can be resized in the middle of a
 * movement.
 */
#include "widgets/feedback/toasts/Animator.h"

#include "platform/dispatch/Dispatch.h"
#include "widgets/feedback/helpers/AnimationCurve.h"
#include "widgets/feedback/toasts/AnimatorDelegate.h"
#include "widgets/feedback/helpers/DispatchTween.h"
#include "widgets/feedback/toasts/DropView.h"

#include <QEvent>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>

using platform::Dispatch;

Animator::Animator(Drop::Position position_, AnimatorDelegate* delegate, QObject* delegateLifetime)
    : position(position_),
      delegate_(delegate),
      delegateLifetime_(delegateLifetime),
      tween_(new feedback_anim::DispatchTween(this))
{
}

Animator::~Animator() = default;

// The delegate is a plain pointer that cannot tell when its target is gone, so it is handed out
// only while the lifetime object is set. Callers must check for null.
AnimatorDelegate* Animator::delegate() const { return delegateLifetime_ ? delegate_ : nullptr; }

// Null before attach(), after the view is deleted, and when the view is not a DropView; the
// methods here test for it each time.
DropView* Animator::dropView() const
{
    return context ? qobject_cast<DropView*>(context->view.data()) : nullptr;
}

std::optional<Animator::DragStep> Animator::dragStep(Drop::Position position, double boundsHeight,
                                                     double translationY, double velocityY)
{
    // A view no taller than the bounce offset gives no step, which also keeps the division by h
    // below from meeting zero or a negative height.
    const double h = boundsHeight - bounceOffset;
    if (h <= 0)
        return std::nullopt;
    // Positive means towards the drop's own edge.
    const double sign = position == Drop::Position::top ? -1.0 : 1.0;
    const double v = velocityY * sign;
    const double t = translationY * sign;
    DragStep step;
    // Towards the edge the toast follows the pointer one to one; the other way it resists, so a
    // pull of 100 moves it only about 25. The state keeps the unresisted distance.
    step.offset = t >= 0 ? t : -std::pow(std::fabs(translationY), 0.7);
    step.state = PanState{true, v, t / h, t};
    return step;
}

// One exceeded limit is enough, so a short fast flick dismisses as well as a long slow drag. The
// values are positive towards the edge.
bool Animator::releaseDismisses(const PanState& state)
{
    return state.closeSpeed > closeSpeedThreshold || state.closePercent > closePercentThreshold
        || state.panTranslationY > closeAbsoluteThreshold;
}

double Animator::initialSpringVelocity(double closeSpeed, double translationY)
{
    if (translationY == 0)
        return 0.0;
    // Scales the speed by the distance still to travel and lets only negative values through. A
    // speed of -200 at a translation of 40 gives -5; a speed of 200, towards the edge, gives 0.
    return std::min(closeSpeed / std::fabs(translationY), 0.0);
}

void Animator::attach(const AnimationContext& context_)
{
    context = context_;
    DropView* view = dropView();
    QWidget* container = context->container;
    if (!view || !container)
        return;
    // setParent() hides a widget, which is why show() follows. Placement comes in between, so that
    // the height used for the starting translation is the final one.
    view->setParent(container);
    container->installEventFilter(this);
    placeView();
    view->show();
    // Off its place by its own height, towards its edge.
    view->setTranslationY(position == Drop::Position::top ? -view->height() : view->height());
    // The pan recognizer.
    view->installEventFilter(this);
}

void Animator::placeView()
{
    DropView* view = dropView();
    QWidget* container = context ? context->container.data() : nullptr;
    if (!view || !container)
        return;
    // Centred, at least 20 points inside either side, 5 points from its edge.
    const int maxWidth = std::max(0, container->width() - 40);
    const QSize size = view->sizeForWidth(maxWidth);
    // In a container 400 wide the limit is 360; a toast that comes out 300 wide starts at x = 50.
    const int x = (container->width() - size.width()) / 2;
    const int y = position == Drop::Position::top ? int(bounceOffset)
                                                  : container->height() - int(bounceOffset) - size.height();
    view->setRestGeometry(QRect(QPoint(x, y), size));
}

void Animator::animateIn(std::function<void(bool)> completion)
{
    DropView* view = dropView();
    if (!view) {
        if (completion)
            completion(false);
        return;
    }
    view->setAlpha(0.0);
    const double fromY = view->translationY();
    // Read before the tween starts, because the release handler clears `panState` right after this
    // call returns.
    const double velocity = initialSpringVelocity(panState.closeSpeed, fromY);
    QPointer<DropView> weakView(view);
    QPointer<Animator> self(this);
    tween_->start(
        showDuration,
        [weakView, self, fromY, velocity](double f) {
            if (!weakView || !self)
                return;
            const double elapsed = f * showDuration;
            // Alpha and transform follow the same spring; the linear-curve option
            // means the spring's own shape is the only easing.
            const double p = feedback_anim::spring(elapsed, showDuration, springDamping, velocity);
            // The spring value may leave the range 0 to 1, which alpha must not. The translation
            // uses it unclamped: from -60, p = 0.25 gives -45.
            weakView->setAlpha(std::clamp(p, 0.0, 1.0));
            // While the user holds the toast, the drag decides where it is.
            if (!self->panState.closing)
                weakView->setTranslationY(fromY * (1.0 - p));
        },
        std::move(completion));
}

void Animator::animateOut(std::function<void(bool)> completion)
{
    DropView* view = dropView();
    QPointer<DropView> weakView(view);
    // Starts from the present alpha and translation, so a toast dismissed in the middle of a drag
    // leaves from where it is. Without a view the tween still runs and receives the completion.
    const double fromAlpha = view ? view->alpha() : 0.0;
    const double fromY = view ? view->translationY() : 0.0;
    const double height = view ? view->height() : 0.0;
    const double toY = position == Drop::Position::top ? -height : height;
    tween_->start(
        hideDuration,
        [weakView, fromAlpha, fromY, toY](double f) {
            if (!weakView)
                return;
            const double p = feedback_anim::ease(feedback_anim::Curve::easeIn, f);
            weakView->setAlpha(feedback_anim::lerp(fromAlpha, 0.0, p));
            weakView->setTranslationY(feedback_anim::lerp(fromY, toY, p));
        },
        std::move(completion));
}

void Animator::handlePanWithGestureRecognizer(const PanEvent& event)
{
    switch (event.state) {
    case PanEvent::State::changed: {
        DropView* view = dropView();
        if (!view)
            return;
        const auto step = dragStep(position, view->height(), event.translationY, event.velocityY);
        if (!step)
            return;
        // `panState` still holds the previous event's state here, so the delegate hears of the
        // drag on its first step only.
        if (!panState.closing) {
            if (AnimatorDelegate* d = delegate())
                d->animatorDragBegan(this);
        }
        // The offset is positive towards the edge, which for a top toast means upwards and so a
        // negative y.
        view->setTranslationY(position == Drop::Position::top ? -step->offset : step->offset);
        panState = step->state;
        return;
    }
    case PanEvent::State::ended:
    case PanEvent::State::cancelled: {
        if (releaseDismisses(panState)) {
            if (AnimatorDelegate* d = delegate())
                d->animatorRequestsDismissal(this);
            return;
        }
        QPointer<Animator> self(this);
        animateIn([self](bool) {
            if (self) {
                if (AnimatorDelegate* d = self->delegate())
                    d->animatorDragEnded(self);
            }
        });
        // Must follow animateIn(), which takes the release speed from this state. Clearing it also
        // lets the spring move the toast again, since the tween leaves the translation alone while
        // `closing` is set.
        panState = PanState{};
        return;
    }
    case PanEvent::State::began:
        return;
    }
}

bool Animator::eventFilter(QObject* watched, QEvent* event)
{
    if (context && watched == context->container.data() && event->type() == QEvent::Resize) {
        DropView* view = dropView();
        // Keeps the translation across the new placement, so a resize does not disturb a drag or a
        // running animation.
        const double ty = view ? view->translationY() : 0.0;
        placeView();
        if (view)
            view->setTranslationY(ty);
        return false;
    }
    if (!context || watched != context->view.data())
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        pressed_ = true;
        // Screen coordinates: the view itself moves while it is dragged.
        pressY_ = lastY_ = mouse->globalPosition().y();
        lastTime_ = Dispatch::now();
        velocityY_ = 0.0;
        return false;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!pressed_)
            return false;
        const double y = mouse->globalPosition().y();
        const double now = Dispatch::now();
        // Two moves at the same clock reading would divide by zero, so the last velocity is kept.
        // Otherwise 12 pixels in 0.016 seconds give 750 per second.
        if (now > lastTime_)
            velocityY_ = (y - lastY_) / (now - lastTime_);
        lastY_ = y;
        lastTime_ = now;
        handlePanWithGestureRecognizer({PanEvent::State::changed, y - pressY_, velocityY_});
        return false;
    }
    case QEvent::MouseButtonRelease: {
        if (!pressed_)
            return false;
        pressed_ = false;
        // A plain click never sets `closing`, so it ends here without starting the spring or
        // asking for dismissal.
        if (panState.closing)
            handlePanWithGestureRecognizer({PanEvent::State::ended, lastY_ - pressY_, velocityY_});
        return false;
    }
    default:
        return false;
    }
}
