// A frame-stepped animation that takes its time from the dispatch clock, so
// a test advancing the virtual clock runs it to the end deterministically.
// `step` receives the linear fraction of the elapsed time (0 to 1); the
// caller applies whatever curve it needs. Main thread only.
#pragma once

#include <QObject>

#include <functional>

namespace feedback_anim {

class DispatchTween : public QObject {
public:
    explicit DispatchTween(QObject* parent = nullptr);
    ~DispatchTween() override;

    // Starts a new run, stopping a running one first (its completion gets false).
    // `done` receives true when the run reached its end.
    void start(double duration, std::function<void(double)> step, std::function<void(bool)> done = {});
    // Ends a running tween where it is; its completion gets false.
    void stop();
    bool isRunning() const { return running_; }

    static constexpr double frameInterval = 1.0 / 60.0;

private:
    void scheduleFrame();
    void frame();

    double startedAt_ = 0.0;
    double duration_ = 0.0;
    bool running_ = false;
    unsigned generation_ = 0;
    std::function<void(double)> step_;
    std::function<void(bool)> done_;
};

} // namespace feedback_anim
