// Owns the overlay window of one toast. The controller and its window keep
// each other alive from creation until `detachWindow`; the presenter refers
// to the controller only weakly.
#pragma once

#include "widgets/feedback/toasts/PassthroughView.h"
#include "widgets/feedback/toasts/PassthroughWindow.h"

#include <QObject>
#include <QPointer>

#include <memory>


class WindowViewController : public QObject, public std::enable_shared_from_this<WindowViewController> {
public:
    static std::shared_ptr<WindowViewController> create();
    ~WindowViewController() override;

    PassthroughWindow* window() const { return window_; }
    PassthroughView* view() const { return view_; }

    // Sizes and shows the overlay above the active window (the primary
    // screen when there is none). Keyboard focus stays where it was.
    void attachWindow();
    // Hides and releases the overlay; the controller is released with it.
    void detachWindow();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    WindowViewController();

    QPointer<PassthroughWindow> window_;
    QPointer<PassthroughView> view_;
    QPointer<QWidget> host_;
    std::shared_ptr<WindowViewController> self_;
};
