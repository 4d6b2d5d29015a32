// Small look helpers shared by the alerts, the share dialog, the progress HUD
// and the view helpers of this folder: the font substitution for the names the
// screens use, colours from hex texts and white levels, and a timer on the
// dispatch clock that can be cancelled.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <functional>
#include <memory>

namespace feedback_detail {

// The design's "Avenir-Light" through the program's font substitution.
QFont avenirLight(double pointSize);

// A grey of the given white level (0 black … 1 white) and alpha.
QColor whiteLevel(double white, double alpha = 1.0);

// The platform's light grey (white level 2/3) at an alpha.
QColor lightGray(double alpha);

// A one-shot timer that runs on the dispatch clock (Dispatch::mainAfter), so
// tests step it with the virtual clock. Cancelling, restarting or destroying it
// drops the pending run.
class DispatchTimer {
public:
    DispatchTimer() = default;
    ~DispatchTimer() { cancel(); }
    DispatchTimer(const DispatchTimer&) = delete;
    DispatchTimer& operator=(const DispatchTimer&) = delete;

    void start(double seconds, std::function<void()> fire);
    void cancel();
    bool isPending() const { return token_ && *token_; }

private:
    std::shared_ptr<bool> token_;
};

} // namespace feedback_detail
