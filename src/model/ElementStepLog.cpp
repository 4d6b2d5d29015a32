/*
 * Keeps the current states and records changes to them as steps holding an old and a new copy.
 * Undo and redo pop a step, restore its old value and push it swapped onto the other stack, so one
 * routine serves both directions. A subclass hears of changes to the set through `stateChanged`.
 */
#include "model/ElementStepLog.h"

#include "platform/log/Log.h"

namespace {
std::optional<ElementState> stateWithID(const ElementStateSet& states, const QUuid& id)
{
    const auto it = states.constFind(id);
    if (it == states.constEnd())
        return std::nullopt;
    return *it;
}
} // namespace

void ElementStepLog::update(const ElementState& newState, bool silent, StateChangeType changeType)
{
    if (!silent) {
        // The old copy has to be taken before the insert below overwrites it. It is empty for an
        // id not yet held.
        undoStack.append(Step{stateWithID(state, newState.id), newState, changeType});
        redoStack.clear();
    }
    lastStateID = newState.id;
    state.insert(newState.id, newState);
    stateChanged(changeType);
}

void ElementStepLog::deleteState(const ElementState& removed, bool silent)
{
    if (!silent) {
        undoStack.append(Step{stateWithID(state, removed.id), std::nullopt, StateChangeType::elementDelete});
        redoStack.clear();
    }
    state.remove(removed.id);
    stateChanged(StateChangeType::elementDelete);
}

void ElementStepLog::undo()
{
    moveStep(undoStack, redoStack);
}

void ElementStepLog::redo()
{
    moveStep(redoStack, undoStack);
}

void ElementStepLog::moveStep(QList<Step>& source, QList<Step>& target)
{
    if (source.isEmpty())
        return;
    const Step step = source.takeLast();
    applyStep(step);
    // The reverse always replays as a data change, whatever the step was.
    target.append(Step{step.newValue, step.oldValue, StateChangeType::elementData});
}

void ElementStepLog::applyStep(const Step& step)
{
    if (!step.oldValue && !step.newValue) {
        platform::debugLog(QStringLiteral("Undo step with neither old nor new value makes no sense"));
        return;
    }
    // No old value means the step introduced the state, so going back removes it.
    if (!step.oldValue) {
        state.remove(step.newValue->id);
        lastStateID.reset();
        stateChanged(StateChangeType::elementData);
        return;
    }
    // Silent, because a recorded update would push a new step and clear the redo stack in
    // mid-replay.
    update(*step.oldValue, /*silent=*/true, StateChangeType::elementData);
    lastStateID = step.oldValue->id;
}
