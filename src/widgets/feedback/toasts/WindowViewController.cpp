/*
 * Builds the overlay window with its root view, places it over a host window or the primary
 * screen, and follows the host's size through an event filter. The controller holds itself alive
 * from create until detachWindow, after which attaching does nothing.
 */
#include "widgets/feedback/toasts/WindowViewController.h"

#include "widgets/feedback/toasts/PassthroughView.h"
#include "widgets/feedback/toasts/PassthroughWindow.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>

namespace {

// The window the overlay belongs above: the active window, else the first
// visible top-level window that is not itself an overlay.
QWidget* activeHostWindow()
{
    if (QWidget* active = QApplication::activeWindow(); active && !dynamic_cast<PassthroughWindow*>(active))
        return active;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && !dynamic_cast<PassthroughWindow*>(w) && w->windowType() != Qt::Popup
            && w->windowType() != Qt::ToolTip)
            return w;
    }
    return nullptr;
}

} // namespace

std::shared_ptr<WindowViewController> WindowViewController::create()
{
    // The constructor is private, which rules out make_shared.
    std::shared_ptr<WindowViewController> controller(new WindowViewController());
    controller->self_ = controller;
    return controller;
}

WindowViewController::WindowViewController()
{
    view_ = new PassthroughView();
    window_ = new PassthroughWindow(view_);
    view_->setParent(window_);
}

WindowViewController::~WindowViewController()
{
    if (host_)
        host_->removeEventFilter(this);
    delete window_;
}

void WindowViewController::attachWindow()
{
    if (!window_)
        return;
    if (QWidget* host = activeHostWindow()) {
        host_ = host;
        window_->setParent(host);
        // A child is placed in its parent's coordinates, so the host's rect, starting at (0,0),
        // covers it wherever the host is on screen.
        window_->setGeometry(host->rect());
        host->installEventFilter(this);
    } else {
        // No window to sit in: a frameless window over the primary screen.
        window_->setParent(nullptr);
        window_->setWindowFlags(Qt::FramelessWindowHint | Qt::Tool | Qt::WindowStaysOnTopHint
                                | Qt::WindowDoesNotAcceptFocus);
        if (QScreen* screen = QGuiApplication::primaryScreen())
            window_->setGeometry(screen->geometry());
    }
    view_->setGeometry(window_->rect());
    // Changing the parent hides a widget, so it has to be shown again.
    window_->show();
    window_->raise();
    window_->refreshHitRegion();
}

// The controller may be destroyed as this returns, so a caller that still needs it must hold its
// own shared pointer.
void WindowViewController::detachWindow()
{
    if (host_)
        host_->removeEventFilter(this);
    host_ = nullptr;
    if (window_) {
        window_->hide();
        // The root view goes with the window, its parent, once the event loop runs.
        window_->deleteLater();
    }
    window_ = nullptr;
    view_ = nullptr;
    // Ends the mutual hold: whoever still refers to the controller weakly sees it go.
    auto keep = std::move(self_);
}

bool WindowViewController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == host_.data() && event->type() == QEvent::Resize && window_) {
        window_->setGeometry(host_->rect());
        // Resizing the root view also triggers the presenter's filter, which resizes the masking
        // view.
        if (view_)
            view_->setGeometry(window_->rect());
        window_->raise();
    }
    return false;
}
