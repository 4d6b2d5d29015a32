// Operations and operation queues over the dispatch layer.
//
// An `Operation` is one unit of work with a life of not started → executing →
// finished, a cancelled flag, dependencies on other operations and a
// completion block. Its "isExecuting" and "isFinished" states are observable:
// whoever changes them announces the change before and after it, on every
// set, and the queue follows those announcements.
//
// An `OperationQueue` keeps the operations added to it and starts each on a
// later turn of the main queue, once every dependency has finished (a
// cancelled operation starts at once, so it can finish). When an operation
// reports itself finished the queue lets it go and runs its completion block
// on a later main-queue turn. Everything runs on the main thread: the HTTP
// client is main-thread only and asynchronous, so work that elsewhere would
// move to a background thread here simply waits for its reply.
#pragma once

#include "platform/dispatch/Dispatch.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace platform {

class Operation : public std::enable_shared_from_this<Operation> {
public:
    // `key` is "isExecuting" or "isFinished"; `before` is true for the
    // announcement that comes before the value changes.
    using StateObserver = std::function<void(const QString& key, bool before)>;

    Operation() = default;
    virtual ~Operation() = default;
    Operation(const Operation&) = delete;
    Operation& operator=(const Operation&) = delete;

    // Default: a cancelled operation finishes without running `main`;
    // otherwise `main` runs and the operation finishes when it returns.
    virtual void start();
    virtual void main() {}
    virtual void cancel();
    bool isCancelled() const { return cancelled_; }
    virtual bool isExecuting() const { return executing_; }
    virtual bool isFinished() const { return finished_; }
    // True when every dependency has finished.
    bool isReady() const;

    void addDependency(const std::shared_ptr<Operation>& operation);
    const QList<std::shared_ptr<Operation>>& dependencies() const { return dependencies_; }

    void setCompletionBlock(Task block) { completionBlock_ = std::move(block); }
    const Task& completionBlock() const { return completionBlock_; }

    // Returns an identifier for `removeStateObserver`.
    int addStateObserver(StateObserver observer);
    void removeStateObserver(int id);

protected:
    void willChangeValue(const QString& key);
    void didChangeValue(const QString& key);

private:
    void announce(const QString& key, bool before);

    bool cancelled_ = false;
    bool executing_ = false;
    bool finished_ = false;
    QList<std::shared_ptr<Operation>> dependencies_;
    Task completionBlock_;
    QList<std::pair<int, StateObserver>> observers_;
    int nextObserverId_ = 1;
};

class OperationQueue {
public:
    explicit OperationQueue(QString name = {});
    ~OperationQueue();
    OperationQueue(const OperationQueue&) = delete;
    OperationQueue& operator=(const OperationQueue&) = delete;

    const QString& name() const { return name_; }

    // Adds an operation that is not yet in a queue; it starts on a later main-queue turn.
    void addOperation(const std::shared_ptr<Operation>& operation);
    // Adds the operation's dependencies first, each the same way (so
    // dependencies of dependencies come first), then the operation itself.
    // Operations already in this queue are not added twice.
    void addOperationWithDependencies(const std::shared_ptr<Operation>& operation);
    void cancelAllOperations();
    // The operations that have not finished yet, in the order they were added.
    QList<std::shared_ptr<Operation>> operations() const;
    int operationCount() const;

    struct State;

private:
    QString name_;
    std::shared_ptr<State> state_;
};

} // namespace platform
