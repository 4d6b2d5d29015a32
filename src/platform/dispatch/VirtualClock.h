// A dispatch backend whose time only moves when told to. Tasks run in time
// order (ties in submission order) on the thread that advances the clock, so
// a 2-second poll runs instantly and deterministically in a test.
#pragma once

#include "platform/dispatch/Dispatch.h"

#include <QMutex>

#include <functional>
#include <map>
#include <utility>

namespace platform {

class VirtualClock final : public DispatchBackend {
public:
    void main(Task task) override;
    void mainAfter(double seconds, Task task) override;
    // Background work runs on the clock's thread too, as if it had finished at once.
    void global(Task task) override;
    double now() const override;

    // Runs every task due at the current time, including ones those tasks queue for now.
    int runPending();
    // Moves time forward by `seconds`, running each task as its time comes.
    // Returns the number of tasks run.
    int advance(double seconds);
    // Runs everything queued, however far ahead; stops after `limit` tasks.
    int runAll(int limit = 100000);
    // Runs what is due and moves time forward in `step`s until `done` holds,
    // for at most `seconds`; answers whether it holds.
    bool runUntil(const std::function<bool()>& done, double seconds, double step = 0.05);
    int pendingCount() const;
    // Time of the earliest queued task, or a negative value when none is queued.
    double nextDueTime() const;

private:
    bool takeDue(double until, Task& task);

    mutable QMutex mutex_;
    double now_ = 0.0;
    quint64 sequence_ = 0;
    std::map<std::pair<double, quint64>, Task> queue_;
};

} // namespace platform
