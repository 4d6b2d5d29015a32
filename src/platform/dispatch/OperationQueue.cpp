// See OperationQueue.h.
#include "platform/dispatch/OperationQueue.h"

#include <algorithm>

namespace platform {

namespace {
const QString executingKey = QStringLiteral("isExecuting");
const QString finishedKey = QStringLiteral("isFinished");
} // namespace

void Operation::start()
{
    if (finished_ || executing_)
        return;
    if (!cancelled_) {
        willChangeValue(executingKey);
        executing_ = true;
        didChangeValue(executingKey);
        main();
        willChangeValue(executingKey);
        executing_ = false;
        didChangeValue(executingKey);
    }
    willChangeValue(finishedKey);
    finished_ = true;
    didChangeValue(finishedKey);
}

void Operation::cancel() { cancelled_ = true; }

bool Operation::isReady() const
{
    return std::all_of(dependencies_.begin(), dependencies_.end(),
                       [](const std::shared_ptr<Operation>& d) { return d->isFinished(); });
}

void Operation::addDependency(const std::shared_ptr<Operation>& operation)
{
    if (operation && operation.get() != this && !dependencies_.contains(operation))
        dependencies_.append(operation);
}

int Operation::addStateObserver(StateObserver observer)
{
    const int id = nextObserverId_++;
    observers_.append({id, std::move(observer)});
    return id;
}

void Operation::removeStateObserver(int id)
{
    observers_.removeIf([id](const auto& entry) { return entry.first == id; });
}

void Operation::willChangeValue(const QString& key) { announce(key, true); }

void Operation::didChangeValue(const QString& key) { announce(key, false); }

void Operation::announce(const QString& key, bool before)
{
    // Observers may remove themselves while they are told.
    const auto observers = observers_;
    for (const auto& [id, observer] : observers)
        if (observer)
            observer(key, before);
}

struct OperationQueue::State : std::enable_shared_from_this<OperationQueue::State> {
    struct Entry {
        std::shared_ptr<Operation> operation;
        int observerId = 0;
        bool started = false;
    };
    QList<Entry> entries;
    bool pumpScheduled = false;

    void schedulePump()
    {
        if (pumpScheduled)
            return;
        pumpScheduled = true;
        std::weak_ptr<State> weak = weak_from_this();
        Dispatch::main([weak] {
            if (auto state = weak.lock()) {
                state->pumpScheduled = false;
                state->pump();
            }
        });
    }

    void pump()
    {
        // Starting an operation may finish it (and change `entries`) at once.
        const QList<Entry> snapshot = entries;
        for (const Entry& entry : snapshot) {
            auto it = std::find_if(entries.begin(), entries.end(),
                                   [&](const Entry& e) { return e.operation == entry.operation; });
            if (it == entries.end() || it->started)
                continue;
            const std::shared_ptr<Operation> operation = it->operation;
            if (!operation->isCancelled() && !operation->isReady())
                continue;
            it->started = true;
            operation->start();
        }
    }

    void finished(Operation* operation)
    {
        auto it = std::find_if(entries.begin(), entries.end(),
                               [&](const Entry& e) { return e.operation.get() == operation; });
        if (it == entries.end())
            return;
        const Entry entry = *it;
        entries.erase(it);
        entry.operation->removeStateObserver(entry.observerId);
        if (Task block = entry.operation->completionBlock())
            Dispatch::main(std::move(block));
        schedulePump();
    }
};

OperationQueue::OperationQueue(QString name) : name_(std::move(name)), state_(std::make_shared<State>()) {}

OperationQueue::~OperationQueue()
{
    // Nothing that is still queued will ever start; running work is told to stop.
    cancelAllOperations();
    for (const State::Entry& entry : state_->entries)
        entry.operation->removeStateObserver(entry.observerId);
}

void OperationQueue::addOperation(const std::shared_ptr<Operation>& operation)
{
    if (!operation || operation->isFinished() || operation->isExecuting())
        return;
    const bool present = std::any_of(state_->entries.begin(), state_->entries.end(),
                                     [&](const State::Entry& e) { return e.operation == operation; });
    if (present)
        return;
    std::weak_ptr<State> weak = state_;
    Operation* raw = operation.get();
    State::Entry entry;
    entry.operation = operation;
    entry.observerId = operation->addStateObserver([weak, raw](const QString& key, bool before) {
        if (before || key != finishedKey || !raw->isFinished())
            return;
        if (auto state = weak.lock())
            state->finished(raw);
    });
    // A dependency that lives in another queue wakes this one when it finishes.
    for (const std::shared_ptr<Operation>& dependency : operation->dependencies()) {
        if (dependency->isFinished())
            continue;
        dependency->addStateObserver([weak](const QString& key, bool before) {
            if (!before && key == finishedKey)
                if (auto state = weak.lock())
                    state->schedulePump();
        });
    }
    state_->entries.append(entry);
    state_->schedulePump();
}

void OperationQueue::addOperationWithDependencies(const std::shared_ptr<Operation>& operation)
{
    if (!operation)
        return;
    for (const std::shared_ptr<Operation>& dependency : operation->dependencies())
        addOperationWithDependencies(dependency);
    addOperation(operation);
}

void OperationQueue::cancelAllOperations()
{
    const QList<State::Entry> snapshot = state_->entries;
    for (const State::Entry& entry : snapshot)
        entry.operation->cancel();
    state_->schedulePump();
}

QList<std::shared_ptr<Operation>> OperationQueue::operations() const
{
    QList<std::shared_ptr<Operation>> result;
    for (const State::Entry& entry : state_->entries)
        result.append(entry.operation);
    return result;
}

int OperationQueue::operationCount() const { return int(state_->entries.size()); }

} // namespace platform
