/*
 * Moves each toast from the waiting list to current_ and back out again. current_ stays set from
 * the moment a toast is picked until its dismissal has finished, and that alone holds back the
 * next one. The steps are separate tasks on the main thread, so each one checks again that the
 * queue object still exists before touching it. The autohide token names the toast a timer may
 * dismiss, and a drag empties it.
 */
#include "widgets/feedback/toasts/Drops.h"

#include "platform/dispatch/Dispatch.h"
#include "widgets/feedback/toasts/Animator.h"
#include "widgets/feedback/toasts/Presenter.h"

#include <QCoreApplication>
#include <QPointer>

using platform::Dispatch;

namespace {

// Holds the one shared instance for both shared() and resetShared(); after a reset the next use of
// shared() builds a new queue.
std::unique_ptr<Drops>& sharedDrops()
{
    static std::unique_ptr<Drops> drops;
    return drops;
}

// Runs `task` now when on the main thread, otherwise queues it there.
void onMain(QPointer<Drops> drops, std::function<void()> task)
{
    if (Dispatch::isMainThread()) {
        task();
        return;
    }
    // The queue can be destroyed before the task gets its turn, so the pointer is tested when the
    // task runs, not when it is posted.
    Dispatch::main([drops, task = std::move(task)] {
        if (drops)
            task();
    });
}

} // namespace

Drops::Drops(double delayBetweenDrops_) : delayBetweenDrops(delayBetweenDrops_) {}

Drops::~Drops() = default;

Drops& Drops::shared()
{
    auto& drops = sharedDrops();
    if (!drops) {
        drops = std::make_unique<Drops>(0.5);
        // Toast widgets must go while the application still exists.
        if (QCoreApplication* app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] { resetShared(); });
    }
    return *drops;
}

void Drops::resetShared() { sharedDrops().reset(); }

void Drops::call(const Callback& callback, const Drop& drop) const
{
    if (callback)
        callback(drop);
}

void Drops::presentDrop(const Drop& drop)
{
    QPointer<Drops> self(this);
    Dispatch::main([self, drop] {
        if (!self)
            return;
        // The presenter is built inside the task, on the main thread, from the copy of the drop
        // that the task carries.
        self->queue_.append(std::make_shared<Presenter>(drop, self.data(), self.data()));
        self->presentNextIfIdle();
    });
}

void Drops::presentNextIfIdle()
{
    if (current_ || queue_.isEmpty())
        return;
    // Claimed before the hop below, so another request arriving in between finds the queue busy
    // and does not start a second toast.
    current_ = queue_.takeFirst();
    autohideToken_ = current_;
    QPointer<Drops> self(this);
    Dispatch::main([self] {
        if (!self || !self->current_)
            return;
        // This strong reference keeps the presenter alive through the callback and the call to
        // present, whatever happens to current_ meanwhile.
        std::shared_ptr<Presenter> presenter = self->current_;
        self->call(self->willShowDrop, presenter->drop);
        // The completion does not own the presenter; if the presenter is gone by then, nothing is
        // reported.
        std::weak_ptr<Presenter> weakPresenter = presenter;
        presenter->present([self, weakPresenter](bool finished) {
            if (auto p = weakPresenter.lock(); p && self)
                self->handleShowFinished(p, finished);
        });
    });
}

void Drops::handleShowFinished(const std::shared_ptr<Presenter>& presenter, bool finished)
{
    call(didShowDrop, presenter->drop);
    // A show that was cut short is still reported as shown, then dismissed without waiting for its
    // duration.
    if (!finished) {
        dismissPresenter(presenter);
        return;
    }
    // A drag that began during the show animation schedules the dismissal when it ends.
    if (autohideToken_.lock() == presenter)
        scheduleAutoDismiss();
}

void Drops::scheduleAutoDismiss()
{
    if (!current_)
        return;
    autohideToken_ = current_;
    // Held weakly, so a pending timer does not keep a dismissed toast alive. The timer also does
    // nothing while a drag has the token emptied.
    std::weak_ptr<Presenter> token = current_;
    QPointer<Drops> self(this);
    // Earlier timers are never cancelled: a token that no longer matches voids them.
    Dispatch::mainAfter(current_->drop.duration.value(), [self, token] {
        if (!self)
            return;
        std::shared_ptr<Presenter> presenter = token.lock();
        if (presenter && self->autohideToken_.lock() == presenter)
            self->dismissPresenter(presenter);
    });
}

// Sets the mark and calls willDismissDrop at once on the main thread, and starts the hiding itself
// one task later. The presenter is captured strongly, so it lasts until its completion has run.
void Drops::dismissCurrent()
{
    QPointer<Drops> self(this);
    onMain(self, [self] {
        if (!self || !self->current_ || self->current_->isHiding)
            return;
        std::shared_ptr<Presenter> presenter = self->current_;
        // Marked at once, so a second request before the hop below is ignored.
        presenter->isHiding = true;
        self->call(self->willDismissDrop, presenter->drop);
        Dispatch::main([self, presenter] {
            presenter->dismiss([self, presenter](bool) {
                if (!self)
                    return;
                self->call(self->didDismissDrop, presenter->drop);
                if (self->current_ == presenter)
                    self->clearCurrent();
            });
        });
    });
}

// After the pause, presentNextIfIdle does its own checks, so the delayed call is harmless when
// nothing waits or another toast is already up.
void Drops::clearCurrent()
{
    current_.reset();
    QPointer<Drops> self(this);
    Dispatch::mainAfter(delayBetweenDrops, [self] {
        if (self)
            self->presentNextIfIdle();
    });
}

void Drops::dismissAll()
{
    QPointer<Drops> self(this);
    onMain(self, [self] {
        // Emptied first, so no waiting toast can follow once the current one has left.
        self->queue_.clear();
        self->dismissCurrent();
    });
}

// Only the toast on screen goes through the animated dismissal and its callbacks; a waiting one is
// just taken off the list, and one found in neither place changes nothing.
void Drops::dismissPresenter(const std::shared_ptr<Presenter>& presenter)
{
    if (current_ && current_ == presenter) {
        dismissCurrent();
        return;
    }
    queue_.removeAll(presenter);
}

// The animator reports with a bare pointer to itself; this finds the presenter that owns it, or
// null when neither current_ nor the list has it.
std::shared_ptr<Presenter> Drops::presenterForAnimator(Animator* animator) const
{
    if (current_ && current_->animator() == animator)
        return current_;
    for (const auto& presenter : queue_) {
        if (presenter->animator() == animator)
            return presenter;
    }
    return nullptr;
}

void Drops::animatorRequestsDismissal(Animator* animator)
{
    if (std::shared_ptr<Presenter> presenter = presenterForAnimator(animator))
        dismissPresenter(presenter);
}

// With the token empty, neither a running timer nor the end of the show animation can start a
// dismissal under the user's finger.
void Drops::animatorDragBegan(Animator*) { autohideToken_.reset(); }

void Drops::animatorDragEnded(Animator*) { scheduleAutoDismiss(); }
