#include "model/ElementStore.h"

#include "model/SessionManager.h"
#include "platform/log/Log.h"

#include <memory>

namespace {
std::unique_ptr<ElementStore>& sharedStore()
{
    static std::unique_ptr<ElementStore> store;
    return store;
}
} // namespace

ElementStore& ElementStore::shared()
{
    if (!sharedStore())
        sharedStore() = std::make_unique<ElementStore>(SessionManager::shared());
    return *sharedStore();
}

void ElementStore::resetShared()
{
    sharedStore().reset();
}

ElementStore::ElementStore(SessionManager& session)
    : session_(session)
{
}

void ElementStore::update(const ElementState& newState, bool silent, StateChangeType changeType)
{
    if (!silent) {
        std::optional<ElementState> old;
        const auto it = state.constFind(newState.id);
        if (it != state.constEnd())
            old = *it;
        undoStack.append(Step{old, newState, changeType});
        redoStack.clear();
    }
    lastStateID = newState.id;
    state.insert(newState.id, newState);
    if (changeType != StateChangeType::imageData)
        writeSession();
}

void ElementStore::deleteState(const ElementState& removed, bool silent)
{
    if (!silent) {
        std::optional<ElementState> old;
        const auto it = state.constFind(removed.id);
        if (it != state.constEnd())
            old = *it;
        undoStack.append(Step{old, std::nullopt, StateChangeType::elementDelete});
        redoStack.clear();
    }
    state.remove(removed.id);
    writeSession();
}

void ElementStore::undo()
{
    moveStep(undoStack, redoStack);
}

void ElementStore::redo()
{
    moveStep(redoStack, undoStack);
}

void ElementStore::reset()
{
    undoStack.clear();
    redoStack.clear();
    state.clear();
    writeSession();
}

void ElementStore::moveStep(QList<Step>& source, QList<Step>& target)
{
    if (source.isEmpty())
        return;
    const Step step = source.takeLast();
    applyStep(step);
    target.append(Step{step.newValue, step.oldValue, StateChangeType::elementData});
}

void ElementStore::applyStep(const Step& step)
{
    if (!step.oldValue && !step.newValue) {
        platform::debugLog(QStringLiteral("Undo step with neither old nor new value makes no sense"));
        return;
    }
    if (!step.oldValue) {
        state.remove(step.newValue->id);
        writeSession();
        lastStateID.reset();
        return;
    }
    update(*step.oldValue, /*silent=*/true, StateChangeType::elementData);
    lastStateID = step.oldValue->id;
}

void ElementStore::writeSession()
{
    session_.elements = state;
    session_.save();
}
