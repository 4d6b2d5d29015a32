/*
 * Runs one timed animation as a chain of delayed main-thread callbacks. start reports fraction 0,
 * then each frame works out the fraction from the clock and books the next frame until it reaches
 * 1. Each callback carries the generation it was booked under, so one left over from an ended run
 * does nothing.
 */
#include "widgets/feedback/helpers/DispatchTween.h"

#include "platform/dispatch/Dispatch.h"

#include <QPointer>

#include <algorithm>

namespace feedback_anim {

using platform::Dispatch;

DispatchTween::DispatchTween(QObject* parent) : QObject(parent) {}

DispatchTween::~DispatchTween() = default;

void DispatchTween::start(double duration, std::function<void(double)> step, std::function<void(bool)> done)
{
    stop();
    ++generation_;
    startedAt_ = Dispatch::now();
    duration_ = std::max(0.0, duration);
    step_ = std::move(step);
    done_ = std::move(done);
    running_ = true;
    if (step_)
        step_(0.0);
    if (duration_ <= 0.0) {
        // A zero or negative duration finishes inside start: step gets 0 and then 1, and done gets
        // true before start returns.
        frame();
        return;
    }
    scheduleFrame();
}

void DispatchTween::stop()
{
    if (!running_)
        return;
    running_ = false;
    ++generation_;
    auto done = std::move(done_);
    done_ = nullptr;
    step_ = nullptr;
    if (done)
        done(false);
}

void DispatchTween::scheduleFrame()
{
    QPointer<DispatchTween> self(this);
    const unsigned generation = generation_;
    Dispatch::mainAfter(frameInterval, [self, generation] {
        if (self && self->running_ && self->generation_ == generation)
            self->frame();
    });
}

void DispatchTween::frame()
{
    const double elapsed = Dispatch::now() - startedAt_;
    // With a duration of 0.2 s, 0.05 s elapsed gives 0.25; a late frame at 0.3 s is held to 1.
    const double fraction = duration_ <= 0.0 ? 1.0 : std::clamp(elapsed / duration_, 0.0, 1.0);
    if (step_)
        step_(fraction);
    if (fraction < 1.0) {
        scheduleFrame();
        return;
    }
    running_ = false;
    ++generation_;
    // The run's state is cleared before done is called, so done can start this tween again without
    // losing the new run.
    auto done = std::move(done_);
    done_ = nullptr;
    step_ = nullptr;
    if (done)
        done(true);
}

} // namespace feedback_anim
