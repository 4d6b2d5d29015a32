/*
 * Drives the loading views by repainting them while they are shown and working out each picture
 * from the dispatch clock. Showing a view calls its appeared() hook and starts a chain of delayed
 * calls, each of which requests a repaint and schedules the next. Flag views turn the time since
 * their flag last changed into a value, while step views run a second chain that advances a
 * counter and blend from the previous look to the new one. Pending calls cannot be withdrawn here,
 * so each carries a number that hiding or showing the view makes stale.
 */
#include "widgets/feedback/loading/LoadingAnimationView.h"
#include "widgets/feedback/loading/LoadingFlagView.h"
#include "widgets/feedback/loading/LoadingStepView.h"

#include "platform/dispatch/Dispatch.h"
#include "widgets/feedback/helpers/DispatchTween.h"

#include <QPainter>
#include <QPointer>

#include <algorithm>

using platform::Dispatch;

// ---- LoadingAnimationView

LoadingAnimationView::LoadingAnimationView(double timing_, int maxCounter_, QSizeF frame_, QColor primaryColor_,
                                           QWidget* parent)
    : QWidget(parent), timing(timing_), maxCounter(maxCounter_), frame(frame_), primaryColor(primaryColor_)
{
    setAttribute(Qt::WA_TranslucentBackground);
    // toSize() rounds to whole pixels, while drawing goes on using the unrounded `frame`.
    setFixedSize(frame.toSize());
}

void LoadingAnimationView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    paintAnimation(painter);
}

void LoadingAnimationView::showEvent(QShowEvent*)
{
    appeared();
    scheduleFrame();
}

void LoadingAnimationView::hideEvent(QHideEvent*)
{
    ++frameGeneration_;
    disappeared();
}

void LoadingAnimationView::scheduleFrame()
{
    // Taking a new number ends any earlier chain, so showing the view again cannot leave two
    // chains running. The call also checks the QPointer first, since the view may be deleted while
    // it waits.
    const unsigned generation = ++frameGeneration_;
    QPointer<LoadingAnimationView> self(this);
    Dispatch::mainAfter(feedback_anim::DispatchTween::frameInterval, [self, generation] {
        if (!self || self->frameGeneration_ != generation)
            return;
        self->update();
        self->scheduleFrame();
    });
}

// ---- LoadingFlagView

LoadingFlagView::LoadingFlagView(Starter starter, double timing, int maxCounter, QSizeF frame, QColor primaryColor,
                                 QWidget* parent)
    : LoadingAnimationView(timing, maxCounter, frame, primaryColor, parent), starter_(starter)
{
}

void LoadingFlagView::appeared()
{
    // A flip starter toggles the flag on each appearance; otherwise it is set and stays set. The
    // start time moves only when the flag changes, so a view shown again without a change
    // continues in phase with its first start.
    const bool next = starter_ == Starter::flip ? !isAnimating_ : true;
    if (next != isAnimating_)
        changedAt_ = Dispatch::now();
    isAnimating_ = next;
}

double LoadingFlagView::elapsed() const { return Dispatch::now() - changedAt_; }

double LoadingFlagView::animated(double rest, double target, const feedback_anim::RepeatingAnimation& animation) const
{
    if (!isAnimating_)
        return rest;
    return feedback_anim::lerp(rest, target, animation.fraction(elapsed()));
}

// ---- LoadingStepView

LoadingStepView::LoadingStepView(double timing, int maxCounter, QSizeF frame, QColor primaryColor, StepAnimation step,
                                 QWidget* parent)
    : LoadingAnimationView(timing, maxCounter, frame, primaryColor, parent), step_(step)
{
}

int LoadingStepView::nextCounter(int c) const { return c + 1 == maxCounter ? 0 : c + 1; }

double LoadingStepView::stepFraction() const
{
    // A negative start time means that no tick has happened yet, so the elements stand at their
    // targets.
    if (stepStartedAt_ < 0)
        return 1.0;
    const double elapsed = Dispatch::now() - stepStartedAt_;
    if (step_.spring)
        return feedback_anim::spring(elapsed, step_.duration, 0.999, 0.0);
    if (step_.duration <= 0)
        return 1.0;
    return feedback_anim::ease(step_.curve, elapsed / step_.duration);
}

LoadingStepView::Appearance LoadingStepView::currentAppearance(int index) const
{
    const Appearance to = appearance(index, counter_);
    // Before the first tick `from_` is empty, and there is nothing to blend from.
    if (index < 0 || index >= from_.size())
        return to;
    const Appearance& from = from_[index];
    const double f = stepFraction();
    return Appearance{feedback_anim::lerp(from.scale, to.scale, f), feedback_anim::lerp(from.offsetY, to.offsetY, f),
                      feedback_anim::lerp(from.height, to.height, f),
                      feedback_anim::lerp(from.opacity, to.opacity, f)};
}

void LoadingStepView::tick()
{
    // The new step starts from wherever the elements are now.
    QList<Appearance> now;
    // The snapshot must be finished before any field changes, because currentAppearance reads
    // `from_`, `counter_` and `stepStartedAt_`. Advancing the counter first would blend towards
    // the wrong targets and make the elements jump.
    for (int i = 0; i < maxCounter; ++i)
        now.append(currentAppearance(i));
    from_ = now;
    counter_ = nextCounter(counter_);
    stepStartedAt_ = Dispatch::now();
    update();
}

void LoadingStepView::appeared()
{
    // The timer fires every `timing` seconds while the view is subscribed.
    ++subscription_;
    scheduleTick();
}

// The first tick comes a full `timing` after the view appears.
void LoadingStepView::scheduleTick()
{
    const unsigned subscription = subscription_;
    QPointer<LoadingStepView> self(this);
    Dispatch::mainAfter(timing, [self, subscription] {
        if (self && self->subscription_ == subscription) {
            self->tick();
            self->scheduleTick();
        }
    });
}

// Makes the waiting tick stale. The counter is kept, so the animation resumes at the same element
// when shown again.
void LoadingStepView::disappeared() { ++subscription_; }
