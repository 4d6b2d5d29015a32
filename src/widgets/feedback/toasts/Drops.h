// The toast queue: shows toasts one at a time in request order, keeps a
// pause between them, dismisses each after its duration, lets the user
// flick one away, and reports each step through four callbacks.
//
// The queue's state lives on the main thread, where the toast views live
// too; requests from other threads hop there through the dispatch layer,
// and every delay (the pause, the automatic dismissal) runs on the dispatch
// clock. All four callbacks are called on the main thread.
#pragma once

#include "widgets/feedback/toasts/AnimatorDelegate.h"
#include "widgets/feedback/toasts/Drop.h"

#include <QList>
#include <QObject>

#include <functional>
#include <memory>

class Presenter;

class Drops : public QObject, public AnimatorDelegate {
public:
    using Callback = std::function<void(const Drop&)>;

    explicit Drops(double delayBetweenDrops);
    ~Drops() override;

    // The shared queue (a pause of 0.5 s), created on first use.
    static Drops& shared();
    static void resetShared();

    Callback willShowDrop;
    Callback didShowDrop;
    Callback willDismissDrop;
    Callback didDismissDrop;
    const double delayBetweenDrops;

    // Queues the toast; it is shown when its turn comes. Any thread.
    void presentDrop(const Drop& drop);
    // Starts the dismissal of the toast on screen, unless none is or it is already leaving.
    void dismissCurrent();
    // Forgets every waiting toast (without callbacks), then dismisses the one on screen.
    void dismissAll();

    // State, for the owner and tests.
    std::shared_ptr<Presenter> current() const { return current_; }
    const QList<std::shared_ptr<Presenter>>& queue() const { return queue_; }
    std::shared_ptr<Presenter> autohideToken() const { return autohideToken_.lock(); }

    void animatorRequestsDismissal(Animator* animator) override;
    void animatorDragBegan(Animator* animator) override;
    void animatorDragEnded(Animator* animator) override;

private:
    void presentNextIfIdle();
    void handleShowFinished(const std::shared_ptr<Presenter>& presenter, bool finished);
    void scheduleAutoDismiss();
    void dismissPresenter(const std::shared_ptr<Presenter>& presenter);
    std::shared_ptr<Presenter> presenterForAnimator(Animator* animator) const;
    void clearCurrent();
    void call(const Callback& callback, const Drop& drop) const;

    QList<std::shared_ptr<Presenter>> queue_;
    std::shared_ptr<Presenter> current_;
    std::weak_ptr<Presenter> autohideToken_;
};
