// Puts one toast on screen and takes it off again: its overlay window, the
// masking layer the toast view sits in, and the animator that moves it.
// Presenters compare by identity. Main thread only.
#pragma once

#include "widgets/feedback/toasts/AnimationContext.h"
#include "widgets/feedback/toasts/Drop.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class Animator;
class AnimatorDelegate;
class DropView;
class PassthroughView;
class WindowViewController;

class Presenter : public QObject {
public:
    // `delegateLifetime` is the delegate's own object: the animator holds the delegate weakly.
    Presenter(const Drop& drop, AnimatorDelegate* delegate, QObject* delegateLifetime);
    ~Presenter() override;
    Presenter(const Presenter&) = delete;
    Presenter& operator=(const Presenter&) = delete;

    const Drop drop;
    Animator* animator() const { return animator_; }
    bool isHiding = false;
    PassthroughView* maskingView() const;
    DropView* view() const;
    std::weak_ptr<WindowViewController> viewController;
    AnimationContext context;

    // The completion receives whether the show animation ran to its end.
    void present(std::function<void(bool)> completion);
    // The completion always receives true.
    void dismiss(std::function<void(bool)> completion);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Animator* animator_ = nullptr;
    QPointer<PassthroughView> maskingView_;
    QPointer<DropView> view_;
};
