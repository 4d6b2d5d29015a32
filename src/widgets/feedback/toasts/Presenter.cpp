/*
 * Shows a toast by placing its masking view in the overlay's root view and starting the entry
 * animation; dismissal plays the exit animation, then takes the masking view out and releases the
 * overlay. The overlay controller is held weakly, so each use locks it first and skips the overlay
 * steps once it is gone.
 */
#include "widgets/feedback/toasts/Presenter.h"

#include "widgets/feedback/toasts/Animator.h"
#include "widgets/feedback/toasts/DropView.h"
#include "widgets/feedback/toasts/PassthroughView.h"
#include "widgets/feedback/toasts/PassthroughWindow.h"
#include "widgets/feedback/toasts/WindowViewController.h"

#include <QAccessible>
#include <QEvent>

Presenter::Presenter(const Drop& drop_, AnimatorDelegate* delegate, QObject* delegateLifetime) : drop(drop_)
{
    maskingView_ = new PassthroughView();
    view_ = new DropView(drop, maskingView_);
    view_->hide();
    // The weak pointer stays valid because the controller holds a shared pointer to itself until
    // detachWindow.
    viewController = WindowViewController::create();
    animator_ = new Animator(drop.position, delegate, delegateLifetime);
    animator_->setParent(this);
    context = AnimationContext{view_.data(), maskingView_.data()};
}

Presenter::~Presenter()
{
    // A presenter dropped before it was dismissed takes its overlay with it.
    if (auto controller = viewController.lock()) {
        if (maskingView_)
            maskingView_->setParent(nullptr);
        controller->detachWindow();
    }
    // After a dismissal the masking view has no parent, so nothing else would free it.
    delete maskingView_;
}

PassthroughView* Presenter::maskingView() const { return maskingView_.data(); }

DropView* Presenter::view() const { return view_.data(); }

void Presenter::present(std::function<void(bool)> completion)
{
    if (auto controller = viewController.lock(); controller && controller->view()) {
        controller->attachWindow();
        maskingView_->setParent(controller->view());
        maskingView_->setGeometry(controller->view()->rect());
        maskingView_->show();
        controller->view()->installEventFilter(this);
        PassthroughWindow* window = controller->window();
        // With the window as context object the connection ends when the window is destroyed, so
        // the captured raw pointer cannot dangle.
        connect(view_, &DropView::appearanceChanged, window, [window] { window->refreshHitRegion(); });
    }
    animator_->attach(context);
    // The animation may end after this presenter is destroyed: the guard then skips the view,
    // while the caller's completion still runs.
    QPointer<Presenter> self(this);
    animator_->animateIn([self, completion = std::move(completion)](bool finished) {
        if (self && self->view_) {
            // The announcement for assistive technology.
            self->view_->setAccessibleName(self->drop.accessibility.message);
            QAccessibleEvent announcement(self->view_.data(), QAccessible::Alert);
            QAccessible::updateAccessibility(&announcement);
        }
        if (completion)
            completion(finished);
    });
}

void Presenter::dismiss(std::function<void(bool)> completion)
{
    isHiding = true;
    QPointer<Presenter> self(this);
    // The animation's own result is ignored, so an exit that was cut short still takes the overlay
    // down.
    animator_->animateOut([self, completion = std::move(completion)](bool) {
        if (self) {
            // The masking view leaves first so the overlay's release cannot take it along.
            if (self->maskingView_) {
                self->maskingView_->hide();
                self->maskingView_->setParent(nullptr);
            }
            if (auto controller = self->viewController.lock())
                controller->detachWindow();
        }
        if (completion)
            completion(true);
    });
}

bool Presenter::eventFilter(QObject* watched, QEvent* event)
{
    // The masking view stays pinned to the overlay's root view.
    if (event->type() == QEvent::Resize && maskingView_) {
        if (auto controller = viewController.lock(); controller && watched == controller->view())
            maskingView_->setGeometry(controller->view()->rect());
    }
    // False lets the root view handle its own resize as well.
    return false;
}
