// The step logic of an element store: the latest state of each element (one
// per id), the id the last change touched, and unbounded undo and redo
// stacks of full state copies. The editor's ElementStore and the mask
// editor's own store share it; what a store does after a change (the
// editor's writes its set to the session) goes into `stateChanged`.
#pragma once

#include "model/ElementState.h"
#include "model/ElementStateStore.h"
#include "model/UndoRedoStep.h"

#include <QList>
#include <QUuid>

#include <optional>

class ElementStepLog : public ElementStateStore {
public:
    using Step = UndoRedoStep<ElementState>;

    // Replaces or inserts `newState` by its id; records a step (and empties
    // the redo stack) unless `silent`.
    void update(const ElementState& newState, bool silent, StateChangeType changeType) override;
    // Removes the state with the id of `removed`; records an elementDelete
    // step (and empties the redo stack) unless `silent`. `lastStateID` stays.
    void deleteState(const ElementState& removed, bool silent) override;
    const ElementStateSet& states() const override { return state; }
    // Replays the top undo step and pushes its reverse onto the redo stack.
    void undo();
    // Replays the top redo step and pushes its reverse onto the undo stack.
    void redo();

    // The common body of undo and redo: nothing when `source` is empty.
    void moveStep(QList<Step>& source, QList<Step>& target);
    // Brings the set back to the step's old value.
    void applyStep(const Step& step);

    ElementStateSet state;
    std::optional<QUuid> lastStateID;
    // Last element on top; no depth limit.
    QList<Step> undoStack;
    QList<Step> redoStack;

protected:
    ~ElementStepLog() override = default;
    // The set changed: an update of `changeType`, a deletion (elementDelete)
    // or the removal of a first state by undo or redo (elementData).
    virtual void stateChanged(StateChangeType changeType) { (void)changeType; }
};
