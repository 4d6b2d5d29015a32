#include "platform/dispatch/VirtualClock.h"

#include <algorithm>

namespace platform {

void VirtualClock::main(Task task) { mainAfter(0.0, std::move(task)); }

void VirtualClock::mainAfter(double seconds, Task task)
{
    QMutexLocker lock(&mutex_);
    const double due = now_ + std::max(0.0, seconds);
    queue_.emplace(std::make_pair(due, sequence_++), std::move(task));
}

void VirtualClock::global(Task task) { main(std::move(task)); }

double VirtualClock::now() const
{
    QMutexLocker lock(&mutex_);
    return now_;
}

bool VirtualClock::takeDue(double until, Task& task)
{
    QMutexLocker lock(&mutex_);
    if (queue_.empty())
        return false;
    auto first = queue_.begin();
    if (first->first.first > until)
        return false;
    now_ = std::max(now_, first->first.first);
    task = std::move(first->second);
    queue_.erase(first);
    return true;
}

int VirtualClock::runPending()
{
    double until;
    {
        QMutexLocker lock(&mutex_);
        until = now_;
    }
    int count = 0;
    Task task;
    while (takeDue(until, task)) {
        task();
        ++count;
    }
    return count;
}

int VirtualClock::advance(double seconds)
{
    double until;
    {
        QMutexLocker lock(&mutex_);
        until = now_ + std::max(0.0, seconds);
    }
    int count = 0;
    Task task;
    while (takeDue(until, task)) {
        task();
        ++count;
    }
    QMutexLocker lock(&mutex_);
    now_ = until;
    return count;
}

int VirtualClock::runAll(int limit)
{
    int count = 0;
    Task task;
    while (count < limit && takeDue(1e300, task)) {
        task();
        ++count;
    }
    return count;
}

bool VirtualClock::runUntil(const std::function<bool()>& done, double seconds, double step)
{
    for (double t = 0; t < seconds; t += step) {
        while (!done() && runPending() > 0) {
        }
        if (done())
            return true;
        advance(step);
    }
    return done();
}

int VirtualClock::pendingCount() const
{
    QMutexLocker lock(&mutex_);
    return int(queue_.size());
}

double VirtualClock::nextDueTime() const
{
    QMutexLocker lock(&mutex_);
    return queue_.empty() ? -1.0 : queue_.begin()->first.first;
}

} // namespace platform
