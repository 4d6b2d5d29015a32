// The dispatch layer: the main queue, delayed main-queue work, global
// (background) queues and serial queues. Every delay in the program goes
// through here, so tests can swap the real event loop for a virtual clock.
#pragma once

#include <QString>

#include <functional>
#include <memory>

class QObject;

namespace platform {

using Task = std::function<void()>;

// What a dispatch implementation provides. The production one sits on Qt's
// event loop and thread pool; `VirtualClock` runs everything on demand.
class DispatchBackend {
public:
    virtual ~DispatchBackend() = default;
    // Queue `task` on the main thread. Callable from any thread.
    virtual void main(Task task) = 0;
    // Queue `task` on the main thread after `seconds` (negative counts as 0).
    virtual void mainAfter(double seconds, Task task) = 0;
    // Run `task` on a background thread.
    virtual void global(Task task) = 0;
    // Monotonic time in seconds since the backend started.
    virtual double now() const = 0;
};

class Dispatch {
public:
    static void main(Task task);
    // Queue `task` on the main thread for `context` (an object that lives
    // there): the task is dropped when `context` has been destroyed by the
    // time it would run, instead of each caller guarding itself with a
    // QPointer. Callable from any thread while `context` is alive.
    static void main(const QObject* context, Task task);
    static void mainAfter(double seconds, Task task);
    static void global(Task task);
    static double now();
    static bool isMainThread();

    // The backend in force; `Services` installs it.
    static DispatchBackend& backend();
    static void setBackend(std::shared_ptr<DispatchBackend> backend);
};

// Tasks submitted to one serial queue run one at a time, in order, on
// background threads (through `Dispatch::global`).
class SerialQueue {
public:
    explicit SerialQueue(QString label);
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    void async(Task task);
    const QString& label() const { return label_; }

    struct State;

private:
    QString label_;
    std::shared_ptr<State> state_;
};

// Production backend: Qt's event loop for the main queue, the global thread
// pool for background work.
std::shared_ptr<DispatchBackend> makeEventLoopDispatch();

} // namespace platform
