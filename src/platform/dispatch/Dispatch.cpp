#include "platform/dispatch/Dispatch.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMutex>
#include <QPointer>
#include <QRunnable>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <deque>

namespace platform {

namespace {

class EventLoopDispatch final : public DispatchBackend {
public:
    EventLoopDispatch() { timer_.start(); }

    void main(Task task) override { mainAfter(0.0, std::move(task)); }

    void mainAfter(double seconds, Task task) override
    {
        QCoreApplication* app = QCoreApplication::instance();
        if (!app)
            return;
        const int ms = seconds <= 0 ? 0 : int(seconds * 1000.0 + 0.5);
        // Hop to the main thread first: a timer must be started on the thread it belongs to.
        QMetaObject::invokeMethod(
            app,
            [ms, task = std::move(task)]() mutable {
                if (ms == 0)
                    task();
                else
                    QTimer::singleShot(ms, QCoreApplication::instance(), std::move(task));
            },
            Qt::QueuedConnection);
    }

    void global(Task task) override
    {
        QThreadPool::globalInstance()->start(std::move(task));
    }

    double now() const override { return double(timer_.nsecsElapsed()) / 1e9; }

private:
    QElapsedTimer timer_;
};

std::shared_ptr<DispatchBackend>& currentBackend()
{
    static std::shared_ptr<DispatchBackend> backend = makeEventLoopDispatch();
    return backend;
}

} // namespace

std::shared_ptr<DispatchBackend> makeEventLoopDispatch()
{
    return std::make_shared<EventLoopDispatch>();
}

DispatchBackend& Dispatch::backend() { return *currentBackend(); }

void Dispatch::setBackend(std::shared_ptr<DispatchBackend> backend)
{
    currentBackend() = backend ? std::move(backend) : makeEventLoopDispatch();
}

void Dispatch::main(Task task) { backend().main(std::move(task)); }

void Dispatch::main(const QObject* context, Task task)
{
    backend().main([guard = QPointer<const QObject>(context), task = std::move(task)] {
        if (guard)
            task();
    });
}
void Dispatch::mainAfter(double seconds, Task task) { backend().mainAfter(seconds, std::move(task)); }
void Dispatch::global(Task task) { backend().global(std::move(task)); }
double Dispatch::now() { return backend().now(); }

bool Dispatch::isMainThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

struct SerialQueue::State {
    QMutex mutex;
    std::deque<Task> tasks;
    bool running = false;
};

SerialQueue::SerialQueue(QString label)
    : label_(std::move(label)), state_(std::make_shared<State>())
{
}

SerialQueue::~SerialQueue() = default;

namespace {

// Drains the queue on one background thread; the state is shared so that a
// queue destroyed with work in flight finishes that work safely.
void drain(const std::shared_ptr<SerialQueue::State>& state);

} // namespace

void SerialQueue::async(Task task)
{
    bool start = false;
    {
        QMutexLocker lock(&state_->mutex);
        state_->tasks.push_back(std::move(task));
        if (!state_->running) {
            state_->running = true;
            start = true;
        }
    }
    if (start) {
        std::shared_ptr<State> state = state_;
        Dispatch::global([state] { drain(state); });
    }
}

namespace {

void drain(const std::shared_ptr<SerialQueue::State>& state)
{
    for (;;) {
        Task next;
        {
            QMutexLocker lock(&state->mutex);
            if (state->tasks.empty()) {
                state->running = false;
                return;
            }
            next = std::move(state->tasks.front());
            state->tasks.pop_front();
        }
        next();
    }
}

} // namespace

} // namespace platform
